# Headless runs of the archive commands on one drive: source after scenario.sh. The screens
# go to $out and what the tools print to $log.
out=$TEST_DIR/out
log=$TEST_DIR/child
# run DIR KEYS: a headless run on drive A: = DIR. A tool that waits for an answer that never
# comes fails the run instead of holding it.
run() {
    local dir=$1
    shift
    rm -f "$log"
    local status=0
    timeout 30 "$QUEN" --headless --drive "A=$dir" --child-log "$log" --keys "$*" > "$out" || status=$?
    [ "$status" -eq 0 ] || fail "the run on $dir with '$*' ended with $status: $(tail -c 300 "$log" 2>/dev/null)"
}
# down_to DIR ROW: the DOWN keys from the drive row to the row that starts with ROW ("NAME    .EXT"
# as listed, in host order).
down_to() {
    run "$1" ''
    local n
    n=$(grep -n "^  $2" "$out" | head -1 | cut -d: -f1)
    [ -n "$n" ] || { fail "$2 is not listed in $1"; return; }
    printf 'DOWN %.0s' $(seq 1 $((n - 6)))
}
