#!/bin/bash
# The command line: --help lists every option, bad options and start places are refused with
# their reason on stderr.
source "$(dirname "$0")/../support/scenario.sh"

help=$TEST_DIR/help.txt
"$QUEN" --help >"$help" || fail "--help exits 0"
for option in --drive --lines --choosedir --help --headless --keys --keys-file --attrs --child-log; do
    grep -q -- "^  $option " "$help" || fail "--help lists $option on a line of its own"
done
[ "$(grep -c -- '^  --' "$help")" -eq 9 ] || fail "--help lists each option once"

err=$TEST_DIR/err.txt
code=0
"$QUEN" --headless --bogus >/dev/null 2>"$err" || code=$?
[ "$code" -eq 2 ] || fail "an unknown option exits 2 (got $code)"
expect_line "$err" 'unknown option --bogus' "the unknown option is named"

finish
