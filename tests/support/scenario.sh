# Helpers for whole-program tests. Source it; $QUEN is the program under test.
set -euo pipefail
export LC_ALL=C.UTF-8

TEST_DIR=$(mktemp -d)
trap 'rm -rf "$TEST_DIR"' EXIT
# A copy of the program under test: its history file lands beside the copy, so no run sees
# the history of another.
cp "$(realpath "${1:?usage: test.sh path/to/quen}")" "$TEST_DIR/quen"
QUEN=$TEST_DIR/quen
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect_line FILE REGEX DESCRIPTION
expect_line() {
    grep -Eq -- "$2" "$1" || { fail "$3: no line matching '$2'"; sed 's/^/    /' "$1" >&2; }
}

# screen N FILE: the Nth printed screen (1-based) of a headless run's output.
screen() {
    awk -v n="$1" 'BEGIN { RS = "\f\n" } NR == n { printf "%s", $0 }' "$2"
}

# cells TEXT FROM COUNT: COUNT characters of TEXT from column FROM (0-based).
cells() { local t=$1; printf '%s' "${t:$2:$3}"; }

# commas N: N with thousands commas, as the number fields show it.
commas() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failure(s)" >&2
        exit 1
    fi
    echo "ok"
}
