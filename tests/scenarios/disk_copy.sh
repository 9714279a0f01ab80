#!/bin/bash
# MS-DOS Disk Copy (^B) between floppy images given with --drive: a game disk copied to a new
# image, copies between image formats, a second copy with "y", a disk no format reads, one
# floppy drive only, and image files the drive map refuses.
source "$(dirname "$0")/../support/scenario.sh"
dir=$TEST_DIR/dir
out=$TEST_DIR/out
mkdir -p "$dir"
echo hello > "$dir/readme.txt"
export MTOOLS_SKIP_CHECK=1

# A 1.25 MB game disk with two files on it.
game=$TEST_DIR/game.hdm
mkfs.fat -F 12 -S 1024 -s 1 -f 2 -r 192 -R 1 -M 0xFE -g 2/8 -D 0 -C "$game" 1232 > /dev/null
head -c 300000 /dev/urandom > "$TEST_DIR/data.bin"
mcopy -i "$game" "$dir/readme.txt" ::README.TXT
mcopy -i "$game" "$TEST_DIR/data.bin" ::DATA.BIN

# run KEYS DRIVE...: a headless run started in $dir with the drives given.
run() {
    local keys=$1
    shift
    local drives=(--drive "A=$dir")
    for d in "$@"; do drives+=(--drive "$d"); done
    (cd "$dir" && "$QUEN" --headless "${drives[@]}" --keys "$keys") > "$out"
}

# ---- a game disk to a new image ----
run 'C-b SCREEN RET RET SCREEN SPC SCREEN n' "B=$game" "C=new:$TEST_DIR/copy.hdm"
screen 1 "$out" > "$TEST_DIR/s1"
expect_line "$TEST_DIR/s1" '│     MS-DOS Disk Copy         │' "the dialog's title"
expect_line "$TEST_DIR/s1" '│     From Drive > B           │' "the first floppy drive is offered as the source"
screen 2 "$out" > "$TEST_DIR/s2"
expect_line "$TEST_DIR/s2" '│ MS-DOS Disk Copy From B To C │' "the drives chosen"
expect_line "$TEST_DIR/s2" 'If ready, Hit Any Key !' "the copy waits for the disks"
screen 3 "$out" > "$TEST_DIR/s3"
expect_line "$TEST_DIR/s3" '│ 1\.25MB Disk Copy From B To C │' "the format found replaces MS-DOS in the title"
expect_line "$TEST_DIR/s3" 'Continue \? \(y/n\)' "a good copy offers another"
expect_line "$TEST_DIR/s3" '^beeps 2$' "two beeps after the copy"
cmp -s "$game" "$TEST_DIR/copy.hdm" || fail "the new image is the game disk byte for byte"
mcopy -n -i "$TEST_DIR/copy.hdm" ::DATA.BIN "$TEST_DIR/back.bin" 2> /dev/null
cmp -s "$TEST_DIR/data.bin" "$TEST_DIR/back.bin" || fail "the file on the copy reads back"
screen 4 "$out" > "$TEST_DIR/s4"
expect_line "$TEST_DIR/s4" '^  B:          2HD/1\.44' "the floppy drives are sensed"

# ---- "y" copies again with the same drives; an existing image is written over ----
head -c 1261568 /dev/zero > "$TEST_DIR/zero.hdm"
run 'C-b RET RET SPC y SCREEN n' "B=$game" "C=$TEST_DIR/zero.hdm"
screen 1 "$out" > "$TEST_DIR/s1"
expect_line "$TEST_DIR/s1" 'Continue \? \(y/n\)' "the second copy ends like the first"
cmp -s "$game" "$TEST_DIR/zero.hdm" || fail "an existing image is copied over"

# ---- between image formats: FDI and D88 in, raw and D88 out ----
python3 - "$game" "$TEST_DIR/game.fdi" "$TEST_DIR/game.d88" << 'EOF'
import struct, sys
raw = open(sys.argv[1], 'rb').read()
header = struct.pack('<8I', 0, 0x90, 4096, len(raw), 1024, 8, 2, 77).ljust(4096, b'\0')
open(sys.argv[2], 'wb').write(header + raw)
tracks, body, at = [], b'', 0x2B0
for t in range(154):
    tracks.append(at + len(body))
    for r in range(8):
        body += struct.pack('<4BHBBB5xH', t // 2, t % 2, r + 1, 3, 8, 0, 0, 0, 1024)
        body += raw[(t * 8 + r) * 1024:(t * 8 + r + 1) * 1024]
head = bytes(26) + b'\0\x20' + struct.pack('<I', 0x2B0 + len(body))
table = struct.pack('<164I', *(tracks + [0] * 10))
open(sys.argv[3], 'wb').write(head + table + body)
EOF
run 'C-b RET RET SPC n' "B=$TEST_DIR/game.fdi" "C=new:$TEST_DIR/from_fdi.hdm"
cmp -s "$game" "$TEST_DIR/from_fdi.hdm" || fail "an FDI disk copies to a raw image"
run 'C-b RET RET SPC n' "B=$TEST_DIR/game.d88" "C=new:$TEST_DIR/copy.d88"
run 'C-b RET RET SPC n' "B=$TEST_DIR/copy.d88" "C=new:$TEST_DIR/from_d88.hdm"
cmp -s "$game" "$TEST_DIR/from_d88.hdm" || fail "a D88 disk copies to a new D88 image and back"

# ---- a disk no format reads ----
head -c 655360 /dev/zero > "$TEST_DIR/odd.img"
run 'C-b RET RET SPC SCREEN' "B=$TEST_DIR/odd.img" "C=new:$TEST_DIR/never.hdm"
screen 1 "$out" > "$TEST_DIR/s1"
expect_line "$TEST_DIR/s1" 'Bat Disk or Disk Drive' "a disk of no known format does not suit the copy"
[ ! -e "$TEST_DIR/never.hdm" ] || fail "nothing is made when the source has no format"

# ---- one floppy drive: the source is asked, then there is no destination ----
run 'C-b SCREEN RET SCREEN' "B=$game"
screen 1 "$out" > "$TEST_DIR/s1"
expect_line "$TEST_DIR/s1" 'From Drive > B' "the only floppy drive is offered as the source"
screen 2 "$out" > "$TEST_DIR/s2"
expect_line "$TEST_DIR/s2" 'Drive not Ready' "no destination"

# ---- no floppy drive at all ----
run 'C-b SCREEN'
screen 1 "$out" > "$TEST_DIR/s1"
expect_line "$TEST_DIR/s1" 'Drive not Ready' "no source"
grep -q 'From Drive' "$TEST_DIR/s1" && fail "no prompt without a floppy drive"

# ---- the files of an image drive are listed from its disk ----
run 'DOWN RET SCREEN' "B=$game"
screen 1 "$out" > "$TEST_DIR/s1"
expect_line "$TEST_DIR/s1" 'Path = B:' "an image drive's files"
expect_line "$TEST_DIR/s1" 'README  \.TXT +6 ' "an image drive's files"

# ---- image files the drive map refuses ----
head -c 1000 /dev/zero > "$TEST_DIR/short.hdm"
if "$QUEN" --headless --drive "A=$dir" --drive "B=$TEST_DIR/short.hdm" --keys '' > "$out" 2> "$TEST_DIR/err"; then
    fail "a file of no image size is refused"
fi
expect_line "$TEST_DIR/err" 'drive B: .*short\.hdm is not a disk image QUEN can use: its size \(1000 bytes\) fits no floppy format' \
    "the reason is given"
if QUEN_DRIVES="A=$dir:B=$TEST_DIR/missing.hdm" "$QUEN" --headless --keys '' > "$out" 2> "$TEST_DIR/err"; then
    fail "a missing image without new: is refused"
fi
expect_line "$TEST_DIR/err" 'missing\.hdm does not exist \(new:' "the way to name a new image is told"
finish
