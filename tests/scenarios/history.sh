#!/bin/bash
# The history file carried from one run to the next, a damaged history file, and the
# directory written for the shell at quit (--choosedir).
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
dir=$TEST_DIR/files
mkdir -p "$dir/SUB" "$dir/Long Name"
# The history file is in the user's state directory, named after the program.
history=$XDG_STATE_HOME/quen/quenHIST.DAT
# Rows at the root: A:, LONGNA~1, SUB.
run() { (cd "$dir" && "$QUEN" --headless --drive "A=$dir" "$@"); }
path_line() { screen "$1" "$out" | sed -n 3p | sed 's/^│ Path = \([^ ]*\).*/\1/'; }
slot() { dd if="$history" bs=1 skip=$((600 + 68 * $1)) count=68 2>/dev/null | tr '\0' ' ' | sed 's/ *$//'; }

# ---- run 1 saves, run 2 goes there ----
run --keys 'ESC n' > "$out" || fail "answering no to the quit question"
[ ! -e "$history" ] || fail "a run that did not quit writes no history file"
run --keys 'DOWN DOWN RET WAIT:1 S-1 S-3 BS WAIT:1 @ ESC RET' > "$out" || fail "run 1 ends with exit code 0"
[ -f "$history" ] && [ "$(stat -c %s "$history")" -eq 940 ] || fail "the history file has 940 bytes"
[ "$(stat -c %a "$history")" = 600 ] || fail "the history file is the user's alone: mode $(stat -c %a "$history")"
[ "$(ls "$TEST_DIR")" = "$(printf '%s\n' adapters files out quen state)" ] || fail "nothing is written beside the program: $(ls "$TEST_DIR")"
[ "$(slot 2)" = 'A: \SUB' ] || fail "SHIFT+3 saved A:\\SUB in slot 2: '$(slot 2)'"
[ "$(slot 1)" = 'A: \' ] || fail "@ (SHIFT+2 of a US keyboard) saved A:\\ in slot 1: '$(slot 1)'"
run --keys '3 WAIT:1 SCREEN 1 WAIT:1 SCREEN 5' > "$out"
[ "$(path_line 1)" = 'A:\SUB' ] || fail "3 in the next run goes to the saved directory: $(path_line 1)"
[ "$(path_line 2)" = 'A:\' ] || fail "slot 0 is the start directory of this run: $(path_line 2)"
[ "$(screen 3 "$out" | grep -c '^beeps 2$')" -eq 1 ] || fail "an empty slot double-beeps"

# ---- a portable copy keeps its history beside it ----
portable=$TEST_DIR/quenHIST.DAT
mv "$history" "$portable"
run --keys '3 WAIT:1 SCREEN 2 WAIT:1 S-4 ESC RET' > "$out"
[ "$(path_line 1)" = 'A:\SUB' ] || fail "a history file beside the program is read there: $(path_line 1)"
[ "$(history=$portable slot 3)" = 'A: \' ] || fail "and written there: '$(history=$portable slot 3)'"
[ ! -e "$history" ] || fail "a portable copy writes nothing into the state directory"
rm "$portable"

# ---- a damaged history file ----
for fill in random ff short; do
    case $fill in
    random) head -c 940 /dev/urandom > "$history" ;;
    ff) head -c 940 /dev/zero | tr '\0' '\377' > "$history" ;;
    short) printf 'A:' > "$history" ;;
    esac
    run --keys '2 RET 3 RET 4 RET 5 RET UP RET ESC RET' > "$out" ||
        fail "a $fill history file: the slots are refused or used, QUEN quits normally"
done

# ---- the directory for the shell ----
chosen=$TEST_DIR/chosen
for case in "ESC|$dir" "S-ESC|$dir/SUB" "q|$dir" "Q|$dir/SUB"; do
    keys=${case%%|*} expected=${case#*|}
    rm -f "$chosen"
    run --choosedir "$chosen" --keys "DOWN DOWN RET WAIT:1 $keys RET" > "$out" || fail "$keys: exit code"
    [ "$(cat "$chosen" 2>/dev/null)" = "$expected" ] || fail "$keys leaves '$(cat "$chosen" 2>/dev/null)', not '$expected'"
done
rm -f "$chosen"
run --choosedir "$chosen" --keys 'DOWN RET WAIT:1 S-ESC RET' > "$out"
[ "$(cat "$chosen" 2>/dev/null)" = "$dir/Long Name" ] || fail "the host name of a long directory: '$(cat "$chosen")'"
rm -f "$chosen"
run --choosedir "$chosen" --keys 'DOWN DOWN RET WAIT:1 S-ESC n' > "$out"
[ ! -e "$chosen" ] || fail "no directory is written when the quit is refused"

finish
