#!/bin/bash
# The attribute and time-stamp change (plain a) on marked files, a directory, and ESC.
source "$(dirname "$0")/../support/scenario.sh"
dir=$TEST_DIR/files
mkdir -p "$dir/sub"
echo a > "$dir/a.txt"
echo b > "$dir/b.txt"
chmod 444 "$dir/b.txt"
touch -d '2020-06-15 12:34:56 UTC' "$dir/a.txt" "$dir/b.txt" "$dir/sub"
run() { TZ=UTC "$QUEN" --headless --drive "A=$dir" --keys "$1" > "$TEST_DIR/out"; }
mtime() { TZ=UTC date -d "@$(stat -c %Y "$dir/$1")" '+%Y-%m-%d %H:%M:%S'; }
writable() { [ $(( 0$(stat -c %a "$dir/$1") & 0200 )) -ne 0 ]; }

# Rows at the root: A:, A.TXT, B.TXT, SUB.
run 'a'
expect_line "$TEST_DIR/out" '^beeps 2$' "a on the drive row double-beeps"

run 'DOWN a ESC'
expect_line "$TEST_DIR/out" '^beeps 1$' "ESC in the dialog beeps once"
[ "$(mtime a.txt)" = "2020-06-15 12:34:56" ] || fail "ESC changes no time stamp"

# A.TXT (writable) is marked first and supplies the values; Read Only YES goes to both.
run 'DOWN SPC SPC a RET LEFT RET'
writable a.txt && fail "A.TXT read-only"
writable b.txt && fail "B.TXT stays read-only"
expect_line "$TEST_DIR/out" 'Marked Files:    0' "the marks are cleared afterwards"

# Then Read Only NO on B.TXT alone.
run 'DOWN DOWN a RET RIGHT RET'
writable b.txt || fail "B.TXT writable again"
writable a.txt && fail "A.TXT untouched"

# The date and time of a directory; 7 at the last seconds column stores 6.
run 'DOWN DOWN DOWN a RIGHT RET "991231235957" RET'
[ "$(mtime sub)" = "1999-12-31 23:59:56" ] || fail "SUB's time stamp: $(mtime sub)"
[ "$(mtime a.txt)" = "2020-06-15 12:34:56" ] || fail "A.TXT's time stamp untouched"

# 05-01-31 and an hour typed as 0 9 on both marked files.
run 'DOWN SPC SPC a RIGHT RET "050131093026" RET'
[ "$(mtime a.txt)" = "2005-01-31 09:30:26" ] || fail "A.TXT's time stamp: $(mtime a.txt)"
[ "$(mtime b.txt)" = "2005-01-31 09:30:26" ] || fail "B.TXT's time stamp: $(mtime b.txt)"

# Bits kept in user.DOSATTRIB (hidden, archive) where the file system keeps them: a row that is
# drawn shows them, and a command sees them on rows never drawn (F300 is on the last page).
many=$TEST_DIR/many
mkdir -p "$many"
for i in $(seq -w 1 300); do echo x > "$many/f$i.txt"; done
if python3 -c 'import os, sys; [os.setxattr(f, "user.DOSATTRIB", b"0x22\0") for f in sys.argv[1:]]' \
    "$many/f001.txt" "$many/f300.txt" 2> /dev/null; then
    "$QUEN" --headless --drive "A=$many" --keys 'DOWN SCREEN' > "$TEST_DIR/out"
    expect_line "$TEST_DIR/out" 'File:  F001    .TXT .* _ H _ A' "a drawn row shows its stored hidden bit"
    # Every file marked but F001, then deleted: the hidden F300 is refused.
    "$QUEN" --headless --drive "A=$many" --keys '* DOWN SPC d y RET' > "$TEST_DIR/out"
    [ -e "$many/f300.txt" ] || fail "the hidden F300, never drawn, is refused by the delete"
    [ -e "$many/f299.txt" ] && fail "the marked F299 is deleted"
    [ -e "$many/f001.txt" ] || fail "the unmarked F001 stays"
fi
finish
