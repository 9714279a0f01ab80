# Helpers for whole-program tests. Source it; $QUEN is the program under test.
set -euo pipefail
export LC_ALL=C.UTF-8

TEST_DIR=$(mktemp -d)
trap 'rm -rf "$TEST_DIR"' EXIT
# The user's state (the history file) and configuration directories are the test's own, so no
# run sees the history or the settings of another, nor the user's.
export XDG_STATE_HOME=$TEST_DIR/state XDG_CONFIG_HOME=$TEST_DIR/config
# A copy of the program under test.
cp "$(realpath "${1:?usage: test.sh path/to/quen}")" "$TEST_DIR/quen"
QUEN=$TEST_DIR/quen
# The archiver adapters go with it, as an installation has them beside the program.
adapters=$(dirname "$(realpath "$1")")/adapters
[ -d "$adapters" ] && cp -R "$adapters" "$TEST_DIR/adapters"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect_line FILE REGEX DESCRIPTION
expect_line() {
    grep -Eq -- "$2" "$1" || { fail "$3: no line matching '$2'"; sed 's/^/    /' "$1" >&2; }
}

# matches [GREP OPTION...] PATTERN: true when a line of the standard input matches, as
# grep -q, with the input read to its end: grep -q stops at the first match, and a writer
# still writing then dies of SIGPIPE, which pipefail makes the pipeline's failure.
matches() {
    local status=0
    grep -q "$@" || status=$?
    cat > /dev/null
    return "$status"
}

# screen N FILE: the Nth printed screen (1-based) of a headless run's output.
screen() {
    awk -v n="$1" 'BEGIN { RS = "\f\n" } NR == n { printf "%s", $0 }' "$2"
}

# cells TEXT FROM COUNT: COUNT characters of TEXT from column FROM (0-based).
cells() { local t=$1; printf '%s' "${t:$2:$3}"; }

# commas N: N with thousands commas, as the number fields show it.
commas() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }

# pid_of ARGS...: the pid of a live process with this command line (trailing blanks aside:
# the command lines QUEN composes end in two); false when there is none.
pid_of() {
    local f args line
    for f in /proc/[0-9]*/cmdline; do
        mapfile -d '' args 2> /dev/null < "$f" || continue
        line="${args[*]}"
        if [ "${line%"${line##*[! ]}"}" = "$*" ]; then
            f=${f#/proc/}
            echo "${f%/cmdline}"
            return 0
        fi
    done
    return 1
}
running() { pid_of "$@" > /dev/null; }
gone() { ! pid_of "$@" > /dev/null; }
# stopped ARGS...: the process with this command line is stopped (state T).
stopped() {
    local pid stat fields
    pid=$(pid_of "$@") && read -r stat < "/proc/$pid/stat" || return 1
    read -ra fields <<< "${stat##*) }"   # the fields after the program's name
    [ "${fields[0]}" = T ]
}

# wait_until SECONDS COMMAND...: true once COMMAND succeeds within SECONDS.
wait_until() {
    local tries=$(($1 * 10))
    shift
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# stand_in NAME [BODY]: a program in $TEST_DIR/bin, which goes first on PATH. It adds a line
# to $runs (its name, then each argument in brackets), then runs BODY (sh).
runs=$TEST_DIR/runs
stand_in() {
    mkdir -p "$TEST_DIR/bin"
    case ":$PATH:" in *":$TEST_DIR/bin:"*) ;; *) export PATH=$TEST_DIR/bin:$PATH ;; esac
    cat > "$TEST_DIR/bin/$1" <<EOF
#!/bin/sh
{ printf '%s' '$1'; for a in "\$@"; do printf ' [%s]' "\$a"; done; echo; } >> '$runs'
${2:-}
EOF
    chmod +x "$TEST_DIR/bin/$1"
}

# expect_runs DESCRIPTION LINE...: what the stand-ins recorded, in order; the record is emptied.
expect_runs() {
    local what=$1
    shift
    local expected=""
    [ $# -eq 0 ] || expected=$(printf '%s\n' "$@")
    local got=""
    [ -f "$runs" ] && got=$(cat "$runs")
    [ "$got" = "$expected" ] || fail "$what: ran
$got
  expected
$expected"
    rm -f "$runs"
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failure(s)" >&2
        exit 1
    fi
    echo "ok"
}
