#!/bin/bash
# Commands that walk many files, timed in a real terminal (tmux): the copy of 1,000 marked
# files of 100 bytes to another drive, against `cp` of the same files, the directory tree of
# 20 directories holding 1,000 files, and the size of a directory holding that tree, against
# `du -s`; and one long copy (16 MB onto a drive that takes 8 MB a second): how soon its line
# is on the screen after the RETURN that starts it, and how soon ESC stops it. Each figure is
# the median of RUNS runs (default 3).
# usage: terminal_walks.sh path/to/quen
set -euo pipefail
export LC_ALL=C.UTF-8

runs=${RUNS:-3}
work=$(mktemp -d)
# A copy of the program, with state and settings directories of its own.
cp "$(realpath "${1:?usage: terminal_walks.sh path/to/quen}")" "$work/quen"
export XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
quen=$work/quen
export TMUX_TMPDIR=$work
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

pane() { tmux capture-pane -t walks -p; }
# wait_until COMMAND...: polls every 10 ms, at most 120 s.
wait_until() {
    for _ in $(seq 12000); do
        "$@" && return 0
        sleep 0.01
    done
    echo "timed out waiting for: $*" >&2
    pane >&2
    exit 1
}
pane_shows() { pane | grep -Eq -- "$1"; }
file_count() { find "$1" -type f | wc -l; }

# start DIR DRIVES...: QUEN in a 100x30 terminal, in DIR, with the list on the screen.
start() {
    local dir=$1
    shift
    tmux -f /dev/null new-session -d -s walks -x 100 -y 30 "cd '$dir' && '$quen' $* '$dir'"
    wait_until pane_shows 'Marked Files'
}
stop() { tmux kill-server 2>/dev/null || true; sleep 0.2; }

mkdir -p "$work/src"
for i in $(seq -w 1 1000); do head -c 100 /dev/urandom > "$work/src/f$i.dat"; done
mkdir -p "$work/tree"
for d in $(seq -w 1 20); do
    mkdir "$work/tree/dir$d"
    for f in $(seq -w 1 50); do : > "$work/tree/dir$d/file$f.txt"; done
done
mkdir -p "$work/sized"
cp -R "$work/tree" "$work/sized/tree"
mkdir -p "$work/long"
head -c 16000000 /dev/urandom > "$work/long/big.bin"

copy_times=()
cp_times=()
tree_times=()
size_times=()
du_times=()
line_times=()
stop_times=()
for _ in $(seq "$runs"); do
    rm -rf "$work/dst" "$work/cp"
    mkdir "$work/dst" "$work/cp"
    t0=$(now)
    cp "$work"/src/* "$work/cp/"
    cp_times+=("$(elapsed "$t0" "$(now)")")

    start "$work/src" --drive "A=$work/src" --drive "B=$work/dst"
    tmux send-keys -t walks Home c 'B:\' Enter
    wait_until pane_shows 'OK \(y/n\)'
    t0=$(now)
    tmux send-keys -t walks Enter
    # The files arrive in the order of the list, each only once complete.
    wait_until test -e "$work/dst/f1000.dat"
    copy_times+=("$(elapsed "$t0" "$(now)")")
    [ "$(file_count "$work/dst")" -eq 1000 ] || { echo "the copy is not complete" >&2; exit 1; }
    stop

    start "$work/tree" --drive "A=$work/tree"
    tmux send-keys -t walks l
    wait_until pane_shows 'Input New Drive'
    t0=$(now)
    tmux send-keys -t walks Tab
    wait_until pane_shows '─ DIR01'
    tree_times+=("$(elapsed "$t0" "$(now)")")
    stop

    t0=$(now)
    du -s "$work/sized/tree" > /dev/null
    du_times+=("$(elapsed "$t0" "$(now)")")

    # SHIFT+S on the row of the directory that holds the tree: its size in the row.
    start "$work/sized" --drive "A=$work/sized"
    tmux send-keys -t walks Down
    wait_until pane_shows 'File:  TREE '
    t0=$(now)
    tmux send-keys -t walks S
    wait_until pane_shows 'TREE +< dir > +[0-9,]+ bytes'
    size_times+=("$(elapsed "$t0" "$(now)")")
    stop

    # The long copy: its line, then ESC once the figure shows.
    rm -rf "$work/longdst"
    mkdir "$work/longdst"
    start "$work/long" --write-rate 8000000 --drive "A=$work/long" --drive "B=$work/longdst"
    tmux send-keys -t walks Down Down c 'B:\' Enter
    wait_until pane_shows 'OK \(y/n\)'
    t0=$(now)
    tmux send-keys -t walks Enter
    wait_until pane_shows 'Copying BIG\.BIN to B:'
    line_times+=("$(elapsed "$t0" "$(now)")")
    wait_until pane_shows 'Copying BIG\.BIN to B:\\  [0-9]+%'
    t0=$(now)
    tmux send-keys -t walks Escape
    wait_until pane_shows 'User Break'
    stop_times+=("$(elapsed "$t0" "$(now)")")
    [ -z "$(ls -A "$work/longdst")" ] || { echo "the stopped copy left a file" >&2; exit 1; }
    stop
done

copy=$(printf '%s\n' "${copy_times[@]}" | median)
cp=$(printf '%s\n' "${cp_times[@]}" | median)
tree=$(printf '%s\n' "${tree_times[@]}" | median)
size=$(printf '%s\n' "${size_times[@]}" | median)
du=$(printf '%s\n' "${du_times[@]}" | median)
line=$(printf '%s\n' "${line_times[@]}" | median)
stopped=$(printf '%s\n' "${stop_times[@]}" | median)
echo "copy of 1,000 marked files of 100 bytes: QUEN ${copy} s (goal at most 1.0 s), cp ${cp} s," \
     "ratio to cp $(awk -v a="$cp" -v b="$copy" 'BEGIN { printf "%.2f", a / b }')"
echo "directory tree of 20 directories, 1,000 files: QUEN ${tree} s (goal at most 0.5 s)"
echo "size of a directory of 20 directories, 1,000 files: QUEN ${size} s, du -s ${du} s"
echo "long copy: its line on the screen ${line} s after RETURN, ESC stops it in ${stopped} s (goal at most 0.2 s)"
