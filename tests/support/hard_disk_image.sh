# A hard-disk image for whole-program tests. Source it after scenario.sh.

# make_hdi FILE CYLINDERS PUT: an HDI of CYLINDERS cylinders of 8 heads x 32 sectors x 512
# bytes whose MS-DOS partition (cylinder 1 on) holds a FAT16 volume with \SUB and \README.TXT
# (a copy of the host file PUT). Prints two file offsets: of the volume (mtools' FILE@@OFFSET)
# and of the volume's fifth cluster, the first one free.
make_hdi() {
    local part=$TEST_DIR/part.img
    rm -f "$part"
    mkfs.fat -F 16 -s 1 -S 512 -C "$part" $((($2 - 1) * 128)) > /dev/null
    mmd -i "$part" ::/SUB
    mcopy -i "$part" "$3" ::/README.TXT
    python3 - "$1" "$2" "$part" <<'PY'
import struct, sys
path, cylinders, part = sys.argv[1], int(sys.argv[2]), sys.argv[3]
cylinder = 8 * 32 * 512
disk = bytearray(cylinders * cylinder)
disk[0x1FE:0x200] = b"\x55\xaa"
disk[512:544] = struct.pack("<BB6xBBHBBH16s", 0xA0, 0xA1, 0, 0, 1, 0, 0, cylinders - 1, b"MS-DOS")
volume = open(part, "rb").read()
disk[cylinder:cylinder + len(volume)] = volume
open(path, "wb").write(struct.pack("<8I", 0, 0, 4096, len(disk), 512, 32, 8, cylinders).ljust(4096, b"\0") + disk)
b = volume
reserved, fats, root, per_fat = struct.unpack_from("<H", b, 14)[0], b[16], struct.unpack_from("<H", b, 17)[0], struct.unpack_from("<H", b, 22)[0]
first_data = reserved + fats * per_fat + root * 32 // 512
print(4096 + cylinder, 4096 + cylinder + (first_data + 3 * b[13]) * 512)
PY
}
