#!/bin/bash
# Small archives made by the real tools as the first corpus of each fuzz target:
# make_seeds.sh CORPUS_DIR puts them into CORPUS_DIR/NAME_reader_fuzz/.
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
