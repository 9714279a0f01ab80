#!/bin/bash
# The command line: --help lists every option, bad options, write rates and start places are
# refused with their reason on stderr.
source "$(dirname "$0")/../support/scenario.sh"

help=$TEST_DIR/help.txt
"$QUEN" --help >"$help" || fail "--help exits 0"
for option in --drive --lines --choosedir --help --headless --keys --keys-file --attrs --child-log --write-rate; do
    grep -q -- "^  $option " "$help" || fail "--help lists $option on a line of its own"
done
[ "$(grep -c -- '^  --' "$help")" -eq 10 ] || fail "--help lists each option once"

err=$TEST_DIR/err.txt
code=0
"$QUEN" --headless --bogus >/dev/null 2>"$err" || code=$?
[ "$code" -eq 2 ] || fail "an unknown option exits 2 (got $code)"
expect_line "$err" 'unknown option --bogus' "the unknown option is named"

for rate in 0 -5 12k 99999999999999999999999; do
    code=0
    "$QUEN" --headless --write-rate "$rate" >/dev/null 2>"$err" || code=$?
    [ "$code" -eq 2 ] || fail "--write-rate $rate is refused with 2 (got $code)"
    expect_line "$err" '--write-rate needs a number of bytes above 0' "the reason for --write-rate $rate"
done

code=0
"$QUEN" --headless /nonexistent/place >/dev/null 2>"$err" || code=$?
[ "$code" -eq 1 ] || fail "a start directory that does not exist exits 1 (got $code)"
expect_line "$err" 'cannot start in /nonexistent/place: No such file or directory' "the reason is on stderr"

# A start directory whose DOS path passes 64 characters opens on a drive of its own, given as
# the current directory and as the argument (a file in it: the cursor on the file).
deep=$TEST_DIR/drive/aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gggggggg/hhhhhhhh
mkdir -p "$deep"
echo x > "$deep/inner.txt"
out=$TEST_DIR/deep.txt
(cd "$deep" && "$QUEN" --headless --drive A="$TEST_DIR/drive" --keys SCREEN) > "$out" || fail "deep current directory: exit code"
first=$(screen 1 "$out")
echo "$first" | matches 'Path = B:\\ ' || fail "the deep directory is the root of B:"
echo "$first" | matches -E '^  B: ' || fail "B: has a drive row"
echo "$first" | matches -E '^  INNER +\.TXT' || fail "the deep directory is listed"
"$QUEN" --headless --drive A="$TEST_DIR/drive" --keys SCREEN "$deep/inner.txt" > "$out" || fail "deep argument: exit code"
screen 1 "$out" | matches 'File:  INNER   .TXT' || fail "a deep file argument puts the cursor on the file"

finish
