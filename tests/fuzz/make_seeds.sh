#!/bin/bash
# Small archives made by the real tools as the first corpus of each fuzz target, and small
# disk images: make_seeds.sh CORPUS_DIR puts them into CORPUS_DIR/NAME_fuzz/.
set -euo pipefail
corpus=${1:?usage: make_seeds.sh CORPUS_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p DOC/SUB
echo hello > README.TXT
echo a > DOC/A.TXT
echo bb > DOC/SUB/B.TXT
for name in lha arc zip arj zoo; do mkdir -p "$corpus/${name}_reader_fuzz"; done
for level in 0 1 2; do jlha a$level "$corpus/lha_reader_fuzz/seed$level.lzh" README.TXT DOC >/dev/null; done
zip -q -r "$corpus/zip_reader_fuzz/plain.zip" README.TXT DOC
zip -q -r - README.TXT DOC | cat > "$corpus/zip_reader_fuzz/stream.zip"
arj a -r -a1 "$corpus/arj_reader_fuzz/seed.arj" README.TXT DOC DOC/SUB >/dev/null
arc a "$corpus/arc_reader_fuzz/seed.arc" README.TXT DOC/A.TXT >/dev/null 2>&1
python3 - "$corpus/zoo_reader_fuzz/seed.zoo" <<'PYTHON'
import struct, sys
out = bytearray(b"ZOO 2.10 Archive.\x1a".ljust(20, b"\0")) + struct.pack("<IIiBBBIHB", 0xFDC4A7DC, 42, -42, 2, 0, 1, 0, 0, 0)
for name, data, deleted in [(b"A.TXT", b"a\n", 0), (b"GONE.TXT", b"x", 1), (b"B.TXT", b"bb\n", 0)]:
    at = len(out)
    out += struct.pack("<IBBIIHHHIIBBBBIH13sHBH", 0xFDC4A7DC, 2, 0, at + 61 + len(data), at + 61, 0x5264, 0x3000, 0,
                       len(data), len(data), 1, 0, deleted, 0, 0, 0, name, 0, 127, 0) + b"@)#(\0" + data
out += struct.pack("<IB", 0xFDC4A7DC, 2).ljust(56, b"\0")
open(sys.argv[1], "wb").write(out)
PYTHON
# Disk images of a few small tracks, each behind the fuzz target's two choice bytes: an FDI,
# an HDI with a partition table, an NHD and a D88.
mkdir -p "$corpus/disk_image_fuzz"
python3 - "$corpus/disk_image_fuzz" <<'PYTHON'
import struct, sys
out = sys.argv[1]
def fdi_or_hdi(kind, cylinders, heads, sectors, size, body):
    return struct.pack("<8I", 0, kind, 32, len(body), size, sectors, heads, cylinders) + body
floppy = bytes(range(256)) * 8
open(out + "/seed.fdi", "wb").write(b"\0\x05" + fdi_or_hdi(0x90, 2, 2, 2, 128, floppy[:1024]))
table = bytes(512)
table = struct.pack("<BB6xBBHBBH16s", 0xA0, 0xA1, 0, 0, 1, 0, 0, 3, b"MS-DOS") + bytes(480)
disk = bytes(512) + table + bytes(4 * 4 * 2 * 512 - 1024)
open(out + "/seed.hdi", "wb").write(b"\x01\x00" + fdi_or_hdi(0, 4, 4, 2, 512, disk))
nhd = b"T98HDDIMAGE.R0\0".ljust(272, b"\0") + struct.pack("<IIHHH", 512, 4, 4, 2, 512)
open(out + "/seed.nhd", "wb").write(b"\x02\x00" + nhd.ljust(512, b"\0") + disk)
tracks, body = [], b""
for t in range(4):
    tracks.append(0x2B0 + len(body))
    for r in range(2):
        body += struct.pack("<4BHBBB5xH", t // 2, t % 2, r + 1, 0, 2, 0, 0, 0, 128) + floppy[:128]
d88 = bytes(26) + b"\0\x20" + struct.pack("<I", 0x2B0 + len(body)) + struct.pack("<164I", *(tracks + [0] * 160))
open(out + "/seed.d88", "wb").write(b"\x03\x81" + d88 + body)
PYTHON
# Small FAT volumes that mkfs.fat or mformat makes and mtools fills: directories, a long name,
# a label, a file of several clusters. FAT12 of 512- and 1,024-byte sectors, and FAT16 of
# 128-byte ones: its 4,085 clusters and more then take 576 KB, where 512-byte sectors would
# take more than the 1 MB that libFuzzer's inputs hold at most.
mkdir -p "$corpus/fat_volume_fuzz"
head -c 3000 /dev/zero | tr '\0' 'f' > BIG.BIN
export MTOOLS_SKIP_CHECK=1
for sectors in 512 1024 fat16; do
    volume="$corpus/fat_volume_fuzz/seed$sectors.img"
    rm -f "$volume"
    if [ "$sectors" = fat16 ]; then
        mformat -C -i "$volume" -S 0 -t 45 -h 1 -s 100 -c 1 -r 2 -v SEED ::
    else
        mkfs.fat -F 12 -S "$sectors" -s 1 -r 32 -n SEED -C "$volume" 96 >/dev/null
    fi
    mmd -i "$volume" ::/DOC ::/DOC/SUB
    mcopy -i "$volume" README.TXT ::/README.TXT
    mcopy -i "$volume" BIG.BIN "::/A Long Name.bin"
    mcopy -i "$volume" DOC/A.TXT ::/DOC/A.TXT
    mcopy -i "$volume" DOC/SUB/B.TXT ::/DOC/SUB/B.TXT
done
# Shift-JIS text with CR LF (kanji, kana, half-width katakana, the NEC and IBM extensions, a
# byte that is no character) and UTF-8 text, each behind the fuzz target's byte of piece size.
mkdir -p "$corpus/shift_jis_text_fuzz"
python3 - "$corpus/shift_jis_text_fuzz" <<'PYTHON'
import sys
out = sys.argv[1]
text = "日本語のテキスト\r\n半角ｶﾀｶﾅ ①㍉ ∵\r\n纊 ⅰ\r\n".encode("cp932")
open(out + "/shift_jis", "wb").write(b"\x02" + text + b"\x87\x9a\x80\r\r\n\x82")
open(out + "/utf8", "wb").write(b"\x05" + "UTF-8 の日本語\n".encode())
PYTHON
