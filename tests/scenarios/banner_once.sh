#!/bin/bash
# The start-up banner occurs once in the program file, and the configuration block follows its
# NUL: an installer that searches the file for the banner finds the defaults there.
source "$(dirname "$0")/../support/scenario.sh"

banner=' << QUEN Ver 4.30 by Q.Zandoval >> '
count=$( (LC_ALL=C grep -obUaF -- "$banner" "$QUEN" || true) | wc -l)
[ "$count" -eq 1 ] || fail "the banner should occur once in the program, found $count"

# A small extractor: the 0x1A18 bytes after the banner's NUL, checked field by field at the
# installer's offsets.
python3 - "$QUEN" "$banner" > "$TEST_DIR/extract" 2>&1 <<'EOF' || fail "extractor: $(cat "$TEST_DIR/extract")"
import struct, sys
data = open(sys.argv[1], "rb").read()
banner = sys.argv[2].encode() + b"\0"
at = data.find(banner)
assert at >= 0, "banner with its NUL not found"
block = data[at + len(banner):at + len(banner) + 0x1A18]
assert len(block) == 0x1A18, "block cut short"

def word(offset):
    return struct.unpack_from("<h", block, offset)[0]

def text(offset, size):
    field = block[offset:offset + size]
    assert b"\0" in field, "no NUL in field at 0x%X" % offset
    return field.split(b"\0")[0].decode()

checks = [
    ("back_palette_a", [word(0), word(2), word(4)], [1, 0, 5]),
    ("back_palette_b", [word(6), word(8), word(10)], [0, 0, 5]),
    ("color_file", word(0x0C), 4),
    ("editor_command", text(0x34, 9), "edit"),
    ("pager_suffix", text(0x4F, 9), " | more"),
    ("sort_dir_last", word(0x8A), -1),
    ("ish_volume_size", word(0x82), 400),
    ("viewer_count", word(0x188), 44),
    ("mask label 7", text(0x1BD, 7), "*.OBJ "),
    ("GRPH label 0", text(0x25E, 7), "  A:  "),
    ("ext_commands[0]", (text(0x602, 4), text(0x606, 16), word(0x616)), ("UP", "edit", 0x74)),
    ("viewers[31].option", text(0x7BA + 32 * 31 + 13, 10), " -k"),
    ("players[12].release", text(0xF3A + 44 * 12 + 32, 10), "MXDRV -R"),
    ("archivers[2].freeze_cmd", text(0x13B2 + 126 * 2, 20), "LHA a -ao1h0"),
    ("archivers[12].list_cmd", text(0x13B2 + 126 * 12 + 60, 11), "DIET -d"),
    ("archivers[12].print_paged", word(0x1A16), 0),
]
bad = [f"{name}: {got!r}, expected {want!r}" for name, got, want in checks if got != want]
assert not bad, "; ".join(bad)
EOF

finish
