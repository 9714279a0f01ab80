#!/bin/bash
# Places on the host that MS-DOS never had: a directory the user may not read (run as a user
# other than root), the current directory removed by another program, a directory on a file
# system of its own (a 1 MB tmpfs), whose figures are its own, and directories deeper than a
# DOS path, reached through drives of their own.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
top=$TEST_DIR/top
# The path line and the file line of screen N.
path_line() { screen "$1" "$out" | sed -n 3p; }
file_line() { screen "$1" "$out" | sed -n 4p; }

# as_user COMMAND...: COMMAND as a user other than root (nobody when run as root).
as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
    else
        "$@"
    fi
}

# ---- a directory the user may not read ----
mkdir -p "$top/locked" "$top/open"
chmod 755 "$TEST_DIR" "$top" "$QUEN"
chmod 000 "$top/locked"
# Sorted by the directory: the drive row, LOCKED, OPEN.
as_user "$QUEN" --headless --drive "A=$top" --keys 's RET DOWN SCREEN RET SCREEN RET SCREEN l "A:\\LOCKED" RET RET SCREEN' > "$out"
file_line 1 | matches 'File:  LOCKED ' || fail "the cursor is on LOCKED: $(file_line 1)"
screen 2 "$out" | matches 'Drive or Path Error' || fail "RET on an unreadable directory: Drive or Path Error"
path_line 3 | matches 'Path = A:\\ ' || fail "the list stays at A:\\ after the error: $(path_line 3)"
file_line 3 | matches 'File:  LOCKED ' || fail "the cursor stays on LOCKED: $(file_line 3)"
screen 4 "$out" | matches 'Drive or Path Error' || fail "l to the unreadable directory: Drive or Path Error"
chmod 755 "$top/locked"

# ---- the current directory removed by another program ----
mkdir -p "$top/keep/gone/sub"
"$QUEN" --headless --drive "A=$top" --keys "h \"rm -r '$top/keep/gone'\" RET RET SCREEN RET SCREEN BS SCREEN" \
    'A:\KEEP\GONE\SUB' > "$out"
[ -d "$top/keep/gone" ] && fail "the command removed the directory"
screen 1 "$out" | matches 'Drive or Path Error' || fail "the vanished directory is told"
path_line 1 | matches 'Path = A:\\KEEP ' || fail "the list went to the nearest existing parent: $(path_line 1)"
path_line 2 | matches 'Path = A:\\KEEP ' || fail "after the message the list stays at A:\\KEEP: $(path_line 2)"
file_line 3 | matches 'File:  KEEP ' || fail "BS goes on up to A:\\, the cursor on KEEP: $(file_line 3)"
# ---- deeper than a DOS path ----
# A:\LEVEL001\...\LEVEL007 is 62 characters after A:\; SERVICE1 below it would make 71.
deep=$TEST_DIR/deep
level7=$deep/level001/level002/level003/level004/level005/level006/level007
mkdir -p "$level7/service1/inner" "$level7/other"
echo x > "$level7/service1/inner/x.txt"
LEVEL7='A:\LEVEL001\LEVEL002\LEVEL003\LEVEL004\LEVEL005\LEVEL006\LEVEL007'
# Sorted, in LEVEL007: A:, ., .., OTHER, SERVICE1; at B:\ (SERVICE1): A:, B:, INNER.
"$QUEN" --headless --drive "A=$deep" --keys 's RET DOWN DOWN RET SCREEN DOWN RET SCREEN BS SCREEN BS SCREEN' "$LEVEL7" > "$out"
path_line 1 | matches 'Path = B:\\ ' || fail "RET on SERVICE1 makes it drive B:: $(path_line 1)"
screen 1 "$out" | matches -E '^  B: +' || fail "B: is among the drive rows"
screen 1 "$out" | matches -E '^  INNER +< dir >' || fail "B:\\ lists SERVICE1's directory"
path_line 2 | matches 'Path = B:\\INNER ' || fail "and goes on down: $(path_line 2)"
screen 2 "$out" | matches -E '^  X +\.TXT' || fail "B:\\INNER lists its file"
file_line 3 | matches 'File:  INNER ' || fail "BS goes up to B:\\, the cursor on INNER: $(file_line 3)"
path_line 4 | matches -E 'Path = A:\\\.\.\.\\([A-Z0-9]+\\)+LEVEL007 ' || fail "BS at B:\\ goes back to LEVEL007: $(path_line 4)"
file_line 4 | matches 'File:  SERVICE1 ' || fail "the cursor on SERVICE1: $(file_line 4)"
screen 4 "$out" | matches -E '^  B: ' && fail "B: is given back once left"
for n in 1 2 3 4; do path_line $n | matches '?' && fail "screen $n: no ? on the path line: $(path_line $n)"; done

# The directory a drive of its own stands for removed while it is current (in B:\INNER): the
# list goes back to where it was made, LEVEL007, with the message, and B: is given back.
mkdir -p "$level7/gone/inner"
"$QUEN" --headless --drive "A=$deep" --keys 's RET DOWN RET DOWN RET h "rm -r ../../gone" RET RET SCREEN RET SCREEN' "$LEVEL7" > "$out"
[ -d "$level7/gone" ] && fail "the command removed GONE"
screen 1 "$out" | matches 'Drive or Path Error' || fail "the vanished drive of its own is told"
path_line 2 | matches -E 'Path = A:\\\.\.\.\\([A-Z0-9]+\\)+LEVEL007 ' || fail "the list is back in LEVEL007: $(path_line 2)"
screen 2 "$out" | matches -E '^  B: ' && fail "B: is given back once its directory went"

# Started in the deep directory itself: B: stands for SERVICE1 and BS leads up out of it.
(cd "$level7/service1/inner" && "$QUEN" --headless --drive "A=$deep" --keys 'SCREEN BS BS SCREEN') > "$out"
path_line 1 | matches 'Path = B:\\INNER ' || fail "started deep: B:\\INNER: $(path_line 1)"
file_line 2 | matches 'File:  SERVICE1 ' || fail "started deep: BS BS reach LEVEL007, the cursor on SERVICE1: $(file_line 2)"

# The directory tree lists the deep directories too (depth 8 and 9), and a deep one picked
# there is a path on a drive of its own that the prompt takes. One chain: A:, A:\, LEVEL001 to
# LEVEL007, SERVICE1, INNER.
chain=$TEST_DIR/chain
mkdir -p "$chain/level001/level002/level003/level004/level005/level006/level007/service1/inner"
"$QUEN" --headless --drive "A=$chain" --keys 'l TAB WAIT:100 SCREEN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN RET WAIT:1 SCREEN RET RET SCREEN BS BS BS SCREEN' > "$out"
screen 1 "$out" | matches '─ SERVICE1' || fail "the tree lists SERVICE1 (71 characters deep)"
screen 1 "$out" | matches '─ INNER' || fail "the tree lists INNER below it"
screen 2 "$out" | matches -E 'Input New Drive.*[B-Z]:\\LEVEL007\\SERVICE1\\' ||
    fail "SERVICE1 picked: the prompt holds its path on a drive of its own: $(screen 2 "$out" | grep Input)"
path_line 3 | matches -E 'Path = [B-Z]:\\LEVEL007\\SERVICE1 ' || fail "l goes there: $(path_line 3)"
path_line 4 | matches -E 'Path = A:\\LEVEL001.*LEVEL005 ' || fail "BS leads back up to A:: $(path_line 4)"
file_line 4 | matches 'File:  LEVEL006 ' || fail "the cursor on the directory left: $(file_line 4)"

# The size of a tree deeper than a DOS path (SHIFT+s on LEVEL001): its nine directories
# of one cluster each, the cluster as the host's disk figures give it.
"$QUEN" --headless --drive "A=$chain" --keys 'DOWN S-S SCREEN' > "$out"
screen 1 "$out" | matches 'Drive or Path Error' && fail "SHIFT+s on a deep tree: no error"
cluster=$(stat -f -c %S "$chain")
screen 1 "$out" | matches -E "^  LEVEL001 +< dir > +$(commas $((9 * cluster))) bytes" ||
    fail "SHIFT+s on a deep tree counts all nine directories: $(screen 1 "$out" | grep LEVEL001)"

# ---- the figures of the file system that holds the directory ----
# SMALL is a 1 MB tmpfs in a mount namespace of the run's own, where the host allows one.
fig=$TEST_DIR/figures
mkdir -p "$fig/small"
head -c 2000000 /dev/zero > "$fig/big.dat"
echo tiny > "$fig/tiny.txt"
mounting=()
for way in "unshare -m" "unshare -rm"; do
    if $way sh -c 'mount -t tmpfs -o size=1m tmpfs "$1"' sh "$fig/small" 2> /dev/null; then
        read -ra mounting <<< "$way"
        break
    fi
done
if [ ${#mounting[@]} -eq 0 ]; then
    echo "skipped: no mount namespace here for the tmpfs figures" >&2
else
    # Sorted: A:, BIG.DAT, TINY.TXT, SMALL. TINY.TXT copied to SMALL, then BIG.DAT, then SMALL entered.
    "${mounting[@]}" sh -c 'mount -t tmpfs -o size=1m tmpfs "$1" && shift && exec "$@"' sh "$fig/small" \
        "$QUEN" --headless --drive "A=$fig" --keys 's RET DOWN DOWN c "A:\\SMALL" RET SCREEN RET UP c "A:\\SMALL" RET SCREEN RET SCREEN RET DOWN DOWN RET SCREEN' > "$out"
    screen 1 "$out" | matches 'Destination   1,048,576 bytes Free' ||
        fail "the destination's free space is the tmpfs's: $(screen 1 "$out" | grep Destination)"
    screen 2 "$out" | matches 'Destination   1,044,480 bytes Free' ||
        fail "the destination's free space after one small file: $(screen 2 "$out" | grep Destination)"
    screen 3 "$out" | matches 'Disk Full' || fail "a file larger than the tmpfs is refused with Disk Full"
    screen 4 "$out" | matches 'Path = A:\\SMALL ' || fail "SMALL is entered: $(path_line 4)"
    screen 4 "$out" | matches 'Total:   1,048,576  Free:   1,044,480  Used:       4,096' ||
        fail "the header shows the tmpfs's figures: $(screen 4 "$out" | sed -n 2p)"
fi
finish
