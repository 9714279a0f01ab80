#!/bin/bash
# SIGKILL in the middle of copies into a FAT16 hard-disk image, a new file and one that
# replaces an older one, and of a move between two directories of the image: after each kill
# the next start of QUEN on the image leaves a volume that fsck.fat -n finds sound (no
# clusters that nothing leads to), each file is whole, old or new, and the moved file is
# whole where it is (in its old directory, its new one, or both where the kill came between
# the copy and the source's delete). KILLS kills (12; the benchmarks run 200).
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/hard_disk_image.sh"
export MTOOLS_SKIP_CHECK=1
export XDG_STATE_HOME=$TEST_DIR/state
kills=${KILLS:-12}
host=$TEST_DIR/host
hdi=$TEST_DIR/disk.hdi
mkdir -p "$host" "$TEST_DIR/elsewhere"
echo hello > "$TEST_DIR/h.txt"
read -r volume _ < <(make_hdi "$hdi" 160 "$TEST_DIR/h.txt")
# The older BIG.BIN on the image, replaced by the newer one of B: (Newer Copy, the default).
head -c 6000000 /dev/urandom > "$TEST_DIR/old.bin"
touch -d '2020-01-01 12:00' "$TEST_DIR/old.bin"
mcopy -m -i "$hdi@@$volume" "$TEST_DIR/old.bin" ::/BIG.BIN
# MOVED.BIN in \SUB, moved to \DST.
head -c 3000000 /dev/urandom > "$TEST_DIR/moved.bin"
mmd -i "$hdi@@$volume" ::/DST
mcopy -i "$hdi@@$volume" "$TEST_DIR/moved.bin" ::/SUB/MOVED.BIN
head -c 6000000 /dev/urandom > "$host/big.bin"
head -c 3000000 /dev/urandom > "$host/new.bin"
run() { (cd "$TEST_DIR/elsewhere" && exec "$QUEN" --headless --drive "A=$hdi" --drive "B=$host" --keys "$1") > /dev/null 2>&1; }
# The same in the background; the subshell becomes QUEN itself, so that $! is QUEN's pid.
start() { (cd "$TEST_DIR/elsewhere" && exec "$QUEN" --headless --drive "A=$hdi" --drive "B=$host" --keys "$1") > /dev/null 2>&1 & }
# fsck.fat -n on the volume, taken out of the image.
sound() {
    dd if="$hdi" of="$TEST_DIR/volume.img" bs=512 skip=$((volume / 512)) status=none
    fsck.fat -n "$TEST_DIR/volume.img" > "$TEST_DIR/fsck" 2>&1
}
# Rows of B: sorted: A:, B: (the cursor after the change of drive), BIG.BIN, NEW.BIN. Rows of
# A:\SUB: A:, B:, ".", ".." (the cursor on entering it), MOVED.BIN.
keys=('DOWN RET WAIT:1 s RET WAIT:1 DOWN c "A:\\" RET RET WAIT:1 RET' 'DOWN RET WAIT:1 s RET WAIT:1 DOWN DOWN c "A:\\" RET RET'
    'DOWN DOWN RET WAIT:1 DOWN v "A:\\DST" RET RET')
# The kill comes within this many milliseconds (the move is done in some tens).
within=(200 200 60)
for ((i = 0; i < kills; i++)); do
    start "${keys[i % 3]}"
    pid=$!
    sleep "$(printf '0.%03d' $((RANDOM % within[i % 3])))"
    kill -KILL "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    run ''   # the next start mounts the image
    sound || { fail "kill $i: fsck.fat finds faults"; sed 's/^/    /' "$TEST_DIR/fsck" >&2; break; }
    rm -f "$TEST_DIR/back.bin"
    if mcopy -n -i "$hdi@@$volume" ::/BIG.BIN "$TEST_DIR/back.bin" 2> /dev/null; then
        cmp -s "$TEST_DIR/back.bin" "$TEST_DIR/old.bin" || cmp -s "$TEST_DIR/back.bin" "$host/big.bin" ||
            fail "kill $i: BIG.BIN is neither the old file nor the new one"
    else
        fail "kill $i: BIG.BIN is gone"
    fi
    rm -f "$TEST_DIR/back.bin"
    if mcopy -n -i "$hdi@@$volume" ::/NEW.BIN "$TEST_DIR/back.bin" 2> /dev/null; then
        cmp -s "$TEST_DIR/back.bin" "$host/new.bin" || fail "kill $i: NEW.BIN is there but not whole"
        mdel -i "$hdi@@$volume" ::/NEW.BIN
    fi
    moved=0
    for place in SUB DST; do
        rm -f "$TEST_DIR/back.bin"
        if mcopy -n -i "$hdi@@$volume" "::/$place/MOVED.BIN" "$TEST_DIR/back.bin" 2> /dev/null; then
            moved=$((moved + 1))
            cmp -s "$TEST_DIR/back.bin" "$TEST_DIR/moved.bin" || fail "kill $i: MOVED.BIN in $place is not whole"
        fi
    done
    ((moved > 0)) || fail "kill $i: MOVED.BIN is gone"
    # MOVED.BIN back in \SUB alone, for the next move.
    mdel -i "$hdi@@$volume" ::/DST/MOVED.BIN 2> /dev/null || true
    mdir -i "$hdi@@$volume" ::/SUB/MOVED.BIN > /dev/null 2>&1 || mcopy -i "$hdi@@$volume" "$TEST_DIR/moved.bin" ::/SUB/MOVED.BIN
    # Now and then the old BIG.BIN again, for the next replacement.
    if ((i % 4 == 3)); then
        mdel -i "$hdi@@$volume" ::/BIG.BIN
        mcopy -m -i "$hdi@@$volume" "$TEST_DIR/old.bin" ::/BIG.BIN
    fi
done
[ -z "$(ls -A "$XDG_STATE_HOME/quen" 2> /dev/null | grep chains)" ] || fail "a record of chains in flight is left after the next start"
finish
