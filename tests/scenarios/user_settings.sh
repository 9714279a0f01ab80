#!/bin/bash
# The user's own QUEN.CNF: read at start-up from $XDG_CONFIG_HOME/quen, used for the run, the
# program file never written; a file that cannot be used is reported with its line.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
err=$TEST_DIR/err
dir=$TEST_DIR/files
settings=$XDG_CONFIG_HOME/quen/QUEN.CNF
shipped=$(dirname "$0")/../../cnf/QUEN.CNF
mkdir -p "$dir" "$XDG_CONFIG_HOME/quen"
cp "$QUEN" "$TEST_DIR/program.before"
run() { "$QUEN" --headless --drive "A=$dir" --keys 'SCREEN' "$dir" > "$out" 2> "$err"; }

run
expect_line "$out" '\*\.OBJ +\*\.BAK' "without the file, the program's own mask labels"
[ ! -s "$err" ] || fail "without the file nothing is reported: $(cat "$err")"

# The mask rows of the shipped text, with the first mask renamed.
sed 's/^\*\.O   ,O,OBJ,A,SO\r$/*.LOG ,LOG\r/' "$shipped" > "$settings"
grep -q '^\*\.LOG ,LOG' "$settings" || fail "the test's text has its new mask line"
run
expect_line "$out" '\*\.LOG +\*\.BAK' "the file's mask labels show"
cmp -s "$QUEN" "$TEST_DIR/program.before" || fail "the program file is never written"
[ ! -s "$err" ] || fail "a usable file is not reported: $(cat "$err")"

# A flag of 2 in the first user key row: refused with its line, the program's own values used.
line=$(grep -n '^  A:  ,A:,0,0,0,0,0,0,0,0' "$settings" | cut -d: -f1)
sed -i "${line}s/^  A:  ,A:,0/  A:  ,A:,2/" "$settings"
run || fail "a file that cannot be used does not stop QUEN"
grep -q "^quen: $settings line $line: a flag is neither 0 nor 1; QUEN runs with its own settings\$" "$err" ||
    fail "the refused file is reported with its line: $(cat "$err")"
expect_line "$out" '\*\.OBJ +\*\.BAK' "a refused file leaves the program's own values"

# A settings path that is no file to read (a FIFO no one writes) is refused at once: the start
# never waits on it.
rm "$settings"
mkfifo "$settings"
status=0
timeout 20 "$QUEN" --headless --drive "A=$dir" --keys 'SCREEN' "$dir" > "$out" 2> "$err" || status=$?
[ "$status" -ne 124 ] || fail "a FIFO as QUEN.CNF holds the start"
grep -q "^quen: $settings: the file cannot be read; QUEN runs with its own settings\$" "$err" ||
    fail "a FIFO as QUEN.CNF is reported: $(cat "$err")"
expect_line "$out" '\*\.OBJ +\*\.BAK' "a FIFO as QUEN.CNF leaves the program's own values"

"$QUEN" --help | matches 'XDG_CONFIG_HOME/quen/QUEN.CNF' || fail "--help tells where the settings are read"
finish
