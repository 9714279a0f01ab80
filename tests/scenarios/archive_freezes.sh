#!/bin/bash
# A freeze is only done when its archive tests whole: a PAK freeze of packable files makes a
# sound archive; a tool that leaves a damaged archive leaves the old one as it was (a new one
# is not made); a freeze stopped by SIGTERM, or whose adapter is killed, leaves nothing
# behind: no work directory, no temporary file, no tool running on to replace the archive.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/archive_runs.sh"
set -m   # QUEN in a job of its own, so that a signal reaches it as from a terminal
export TMPDIR=$TEST_DIR/tmp   # where the adapters' temporary files go
mkdir -p "$TMPDIR"

# A text that packs well, a line repeated: arc's own packing of it fails its CRC here.
dir=$TEST_DIR/pak
mkdir -p "$dir"
for i in $(seq 1 400); do echo "the same line over and over again $((i % 3))"; done > "$dir/repeat.txt"
seq 1 20000 > "$dir/numbers.txt"
run "$dir" 'DEL * f "PACK" RET RET SPC'
lsar -t "$dir/pack.pak" 2> /dev/null | tail -1 | matches ' passed, 0 failed' ||
    fail "the PAK freeze makes a whole archive: $(lsar -t "$dir/pack.pak" 2>&1 | tail -3; cat "$log")"
[ "$(unar -q -o - "$dir/pack.pak" repeat.txt 2> /dev/null)" = "$(cat "$dir/repeat.txt")" ] ||
    fail "REPEAT.TXT comes back out of PACK.PAK as it went in"

# A zip that damages what it writes: the old PACK.ZIP stays byte for byte, a new one is not
# made, and the screen says why.
dir=$TEST_DIR/damaged
mkdir -p "$dir"
echo one > "$dir/one.txt"
echo two > "$dir/two.txt"
(cd "$dir" && zip -q pack.zip one.txt)
sum=$(md5sum < "$dir/pack.zip")
stand_in zip 'for a do case $a in *.zip) archive=$a ;; esac; done; printf "PK\003\004damaged" > "$archive"'
run "$dir" "$(down_to "$dir" 'TWO     \.TXT') DEL DEL f \"PACK\" RET RET SPC"
[ "$(md5sum < "$dir/pack.zip")" = "$sum" ] || fail "a damaged freeze leaves PACK.ZIP as it was"
grep -q 'did not leave a whole Zip archive; .*pack.zip is left as it was' "$log" || fail "and says so: $(cat "$log")"
run "$dir" "$(down_to "$dir" 'TWO     \.TXT') DEL DEL f \"NEW\" RET RET SPC"
[ ! -e "$dir/new.zip" ] || fail "a damaged freeze into a new archive makes none"
grep -q 'did not make a whole Zip archive; none was made' "$log" || fail "and says so: $(cat "$log")"
[ -z "$(find "$dir" -name '.quen-*')" ] && [ -z "$(ls -A "$TMPDIR")" ] ||
    fail "the damaged freezes leave nothing behind: $(ls -A "$dir" "$TMPDIR")"
rm -f "$TEST_DIR/bin/zip"

# freeze_stopped HOW: a freeze into PACK.ZIP whose zip writes half an archive and then waits;
# HOW is "quen" (SIGTERM to QUEN) or "adapter" (SIGKILL to the adapter's shell). Afterwards
# PACK.ZIP is as it was and the zip is gone.
freeze_stopped() {
    local how=$1 seconds="30.$$$RANDOM"
    rm -rf "$dir" "$TEST_DIR/bin/zip" && mkdir -p "$dir"
    echo one > "$dir/one.txt"
    echo two > "$dir/two.txt"
    (cd "$dir" && zip -q pack.zip one.txt)
    local sum
    sum=$(md5sum < "$dir/pack.zip")
    stand_in zip "for a do case \$a in *.zip) archive=\$a ;; esac; done
head -c 100000 /dev/zero > \"\$archive\"
exec sleep $seconds"
    local keys
    keys="$(down_to "$dir" 'TWO     \.TXT') DEL DEL f \"PACK\" RET RET SPC"
    (cd "$dir" && exec "$QUEN" --headless --drive "A=$dir" --child-log "$log" --keys "$keys" > "$out") &
    local quen=$!
    wait_until 10 running sleep "$seconds" || { fail "$how: the zip never started"; kill -KILL $quen; return; }
    if [ "$how" = quen ]; then
        kill -TERM $quen
    else
        local adapter
        adapter=$(pgrep -f "$TEST_DIR/adapters/PKZIP" | head -1)
        kill -KILL "$adapter"
    fi
    wait $quen 2> /dev/null || true
    wait_until 5 gone sleep "$seconds" || fail "$how: the zip ran on after QUEN ended the freeze"
    [ "$(md5sum < "$dir/pack.zip")" = "$sum" ] || fail "$how: PACK.ZIP is left as it was"
}
dir=$TEST_DIR/stopped
freeze_stopped quen
[ "$(ls -A "$dir" | tr '\n' ' ')" = "one.txt pack.zip two.txt " ] || fail "SIGTERM: the folder holds $(ls -A "$dir")"
[ -z "$(ls -A "$TMPDIR")" ] || fail "SIGTERM: the adapter's temporary file is left: $(ls -A "$TMPDIR")"
# A killed adapter cannot clear up after itself; its tool is ended all the same.
freeze_stopped adapter

finish
