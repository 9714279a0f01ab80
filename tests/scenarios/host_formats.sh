#!/bin/bash
# Tars (plain and compressed with gzip, xz, bzip2 and zstd), 7z archives, ISO 9660 images,
# cpio and CAB archives and single compressed files, made by the real tools, and RAR archives
# written by tests/support/rar_archives.py: browsed, typed, extracted, listed and unpacked
# through the headless frontend and the HOSTARC adapter, the archives kept as they were, and
# nothing of a hostile archive written outside its destination; a disk image, a binary cpio
# and a RAR inside a program are no such archives.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
[ -x "$TEST_DIR/adapters/hostarc" ] || { fail "no hostarc beside $1"; finish; }

list_of() { screen "$1" "$out" | sed -n '6,22p' | sed '/^$/d'; }
beeps_of() { screen "$1" "$out" | sed -n 's/^beeps //p'; }
# run DIR START KEYS: a headless run on drive A: = DIR, the cursor on DIR/START.
# What the programs it runs write goes to $child.
child=$TEST_DIR/child
run() { "$QUEN" --headless --drive "A=$1" --child-log "$child" --keys "$3" "$1/$2" > "$out"; }

# The tree every archive holds: a.txt, "my notes.txt", sub/b.txt, sub/deeper/c.txt.
src=$TEST_DIR/src
mkdir -p "$src/sub/deeper"
printf 'alpha\n' > "$src/a.txt"
printf 'my notes\n' > "$src/my notes.txt"
printf 'bravo bravo\n' > "$src/sub/b.txt"
printf 'charlie\n' > "$src/sub/deeper/c.txt"
touch -d '2021-03-04  5:06:08' "$src/a.txt" "$src/sub/b.txt"

w=$TEST_DIR/w
mkdir -p "$w"
(cd "$src" && tar -cf "$w/plain.tar" a.txt "my notes.txt" sub)
(cd "$src" && tar -czf "$w/proj-1.0.tar.gz" a.txt "my notes.txt" sub)
(cd "$src" && tar -cJf "$w/proj.tar.xz" a.txt "my notes.txt" sub)
(cd "$src" && tar -cjf "$w/proj.tar.bz2" a.txt "my notes.txt" sub)
(cd "$src" && tar --zstd -cf "$w/proj.tar.zst" a.txt "my notes.txt" sub)
(cd "$src" && tar -czf "$w/proj.tgz" a.txt "my notes.txt" sub)
(cd "$src" && 7zz a -bd -bso0 "$w/proj.7z" a.txt "my notes.txt" sub)
printf 'the notes\n' > "$w/notes.txt"
xz -k "$w/notes.txt"
gzip "$w/notes.txt"
sums_before=$(cd "$w" && sha256sum -- *)

# Type's output goes through the pager of the configuration (" | more"): a stand-in keeps it.
stand_in more "cat > '$TEST_DIR/pager'"

# ---- browsing: levels, sizes and times, Type of a member ----
# downs_to N NAME: the DOWN keys from the first row of screen N to the row whose name is NAME.
downs_to() {
    local n
    n=$(list_of "$1" | cut -c 3-14 | grep -n "^$2 " | head -1 | cut -d: -f1)
    [ -n "$n" ] || return 0
    for ((i = 1; i < n; i++)); do printf 'DOWN '; done
}
for archive in plain.tar proj-1.0.tar.gz proj.tar.xz proj.tar.bz2 proj.tar.zst proj.tgz proj.7z; do
    run "$w" "$archive" 'S-RET SCREEN ESC'
    got=$(list_of 1 | cut -c 3-40 | sed 's/ *$//')
    echo "$got" | matches '^a       \.txt        6  21-03-04  5:06' || fail "$archive: the root row of a.txt with its size and time:
$got"
    echo "$got" | matches '^sub          < dir >' || fail "$archive: the directory row of sub:
$got"
    [ "$(echo "$got" | wc -l)" = 3 ] || fail "$archive: three rows at the root:
$got"
    to_sub=$(downs_to 1 sub)
    run "$w" "$archive" "S-RET ${to_sub}RET SCREEN ESC"
    list_of 1 | matches 'b       \.txt       12' || fail "$archive: RETURN on sub shows b.txt:
$(list_of 1)"
    list_of 1 | matches 'deeper       < dir >' || fail "$archive: RETURN on sub shows deeper"
    to_deeper=$(downs_to 1 deeper)
    to_b=$(downs_to 1 b)
    run "$w" "$archive" "S-RET ${to_sub}RET ${to_deeper}RET SCREEN BS BS SCREEN ESC"
    list_of 1 | matches 'c       \.txt        8' || fail "$archive: RETURN on deeper shows c.txt:
$(list_of 1)"
    list_of 2 | matches 'sub          < dir >' || fail "$archive: BS BS comes back to the root"
    # Type (t) of the member at the cursor: its bytes, exactly, through the pager.
    printf '' > "$TEST_DIR/pager"
    run "$w" "$archive" "S-RET ${to_sub}RET ${to_b}t SPC ESC"
    [ "$(cat "$TEST_DIR/pager")" = "$(cat "$src/sub/b.txt")" ] || fail "$archive: Type of sub/b.txt: '$(cat "$TEST_DIR/pager")'"
done

# Type of a Shift-JIS text member reaches the pager in UTF-8, CR LF as line ends.
mkdir -p "$TEST_DIR/sj"
printf '\x93\xfa\x96\x7b\x8c\xea\r\n' > "$TEST_DIR/sj/readme.doc"
(cd "$TEST_DIR/sj" && tar -cJf "$w/docs.tar.xz" readme.doc)
printf '' > "$TEST_DIR/pager"
run "$w" docs.tar.xz 'S-RET t SPC ESC'
[ "$(cat "$TEST_DIR/pager")" = "日本語" ] || fail "Type of a Shift-JIS member: '$(cat "$TEST_DIR/pager")'"
rm "$w/docs.tar.xz"

# ---- Extract (e) of marked members into a destination; Delete is refused ----
mkdir -p "$w/DST"
run "$w" proj.tar.zst 'S-RET SPC SPC e "DST" RET y ESC'
cmp -s "$w/DST/a.txt" "$src/a.txt" || fail "Extract: a.txt in DST"
cmp -s "$w/DST/my notes.txt" "$src/my notes.txt" || fail "Extract: 'my notes.txt' in DST"
run "$w" proj.tar.zst 'S-RET SCREEN ESC'
to_sub=$(downs_to 1 sub)
run "$w" proj.tar.zst "S-RET ${to_sub}RET SCREEN ESC"
run "$w" proj.tar.zst "S-RET ${to_sub}RET $(downs_to 1 b)e \"DST\" RET y ESC"
cmp -s "$w/DST/b.txt" "$src/sub/b.txt" || fail "Extract: sub/b.txt as b.txt in DST"
[ "$(ls "$w/DST" | wc -l)" = 3 ] || fail "Extract: only the members asked for: $(ls "$w/DST")"
run "$w" proj-1.0.tar.gz 'S-RET SCREEN d SCREEN ESC'
[ "$(beeps_of 2)" -ge 2 ] || fail "Delete in a tar: the double beep (beeps $(beeps_of 2))"

# ---- Unpack (u): the contents into the destination, the archive kept ----
for archive in proj-1.0.tar.gz proj.tar.xz proj.7z; do
    rm -rf "$w/OUT"
    mkdir "$w/OUT"
    run "$w" "$archive" 'u "OUT" RET y SPC ESC'
    diff -r "$src" "$w/OUT" > /dev/null || fail "Unpack of $archive: the tree in OUT
$(cd "$w/OUT" && find . | sort)"
done
# A single compressed file: the one file, the archive kept. notes.txt.xz has no extension of
# the archiver table; notes.txt.gz (NOTEST~1.GZ) is the GZIP row's, unpacked beside itself.
rm -rf "$w/OUT" && mkdir "$w/OUT"
run "$w" notes.txt.xz 'u "OUT" RET y SPC ESC'
[ "$(cat "$w/OUT/notes.txt" 2> /dev/null)" = "the notes" ] || fail "Unpack of notes.txt.xz: notes.txt in OUT"
run "$w" notes.txt.gz 'u RET SPC ESC'
[ "$(cat "$w/notes.txt" 2> /dev/null)" = "the notes" ] || fail "Unpack of notes.txt.gz: notes.txt beside it"
rm -rf "$w/OUT" "$w/DST" "$w/notes.txt"
[ "$(cd "$w" && sha256sum -- *)" = "$sums_before" ] || fail "every archive is kept as it was"

# ---- RETURN lists one whose name no extension table knows ----
run "$w" proj.tar.xz 'RET SCREEN SPC ESC'
grep -q 'sub/deeper/c.txt' "$child" || fail "RETURN on proj.tar.xz lists it:
$(cat "$child")"

# ---- a hostile tar: nothing outside the destination ----
h=$TEST_DIR/h
mkdir -p "$h/DST" "$TEST_DIR/target"
python3 - "$h/evil.tar" "$TEST_DIR" <<'EOF'
import io, sys, tarfile
path, outside = sys.argv[1], sys.argv[2]
with tarfile.open(path, "w") as t:
    def add(name, kind=tarfile.REGTYPE, link=""):
        info = tarfile.TarInfo(name)
        info.type, info.linkname = kind, link
        info.devmajor, info.devminor = 1, 3
        data = b"evil\n" if kind == tarfile.REGTYPE else b""
        info.size = len(data)
        t.addfile(info, io.BytesIO(data))
    add("../ESCAPED")
    add(outside + "/ABSOLUTE")
    add("lnk", tarfile.SYMTYPE, outside + "/target")
    add("lnk/THROUGH")
    add("hard", tarfile.LNKTYPE, "../../ESCAPED")
    add("-x")
    add("dev", tarfile.CHRTYPE)
    add("fifo", tarfile.FIFOTYPE)
    add("good.txt")
    add("twin", tarfile.LNKTYPE, "good.txt")
EOF
# unpack_hostile ARCHIVE: unpacked into a fresh $h/DST; nothing is written outside it, and its
# members named -x and good.txt are unpacked.
unpack_hostile() {
    rm -rf "$h/DST" && mkdir "$h/DST"
    run "$h" "$1" 'u "DST" RET y SPC ESC'
    for f in "$TEST_DIR/ESCAPED" "$TEST_DIR/ABSOLUTE" "$TEST_DIR/target/THROUGH" "$h/ESCAPED"; do
        [ -e "$f" ] && fail "the hostile $1 wrote $f"
    done
    [ -f "$h/DST/good.txt" ] || fail "the hostile $1's good member is unpacked"
    [ -f "$h/DST/-x" ] || fail "$1: a member named -x is a member, not a switch"
}
unpack_hostile evil.tar
# Run as root, a device node from an archive would open the host's devices to whoever may read
# the destination: devices and FIFOs are never made.
[ "$(stat -c %h "$h/DST/good.txt")" = 2 ] && cmp -s "$h/DST/good.txt" "$h/DST/twin" ||
    fail "a hard link to a member made before it is made"
for f in dev fifo; do
    [ -e "$h/DST/$f" ] && fail "the hostile tar made its $f member: $(ls -l "$h/DST/$f")"
done

# ---- ISO 9660 images, cpio, CAB and RAR: the commands on the same tree ----
rar_writer=$(dirname "$0")/../support/rar_archives.py
n=$TEST_DIR/n
mkdir -p "$n"
iso() { (cd "$src" && xorriso -as mkisofs -quiet "${@:2}" -o "$n/$1" . 2> /dev/null); }
iso rockridge.iso -R
iso joliet.iso -J
iso level1.iso -iso-level 1 --norock
(cd "$src" && find a.txt "my notes.txt" sub | cpio -o -H newc --quiet > "$n/newc.cpio")
(cd "$src" && find a.txt "my notes.txt" sub | cpio -o -H odc --quiet > "$n/odc.cpio")
(cd "$src" && gcab -c "$n/proj.cab" a.txt "my notes.txt" sub/b.txt sub/deeper/c.txt)
python3 "$rar_writer" rar5 "$n/proj.rar" "$src"
python3 "$rar_writer" rar4 "$n/oldproj.rar" "$src"
# What unar reads of the RAR writer's archives is the tree too.
for archive in proj.rar oldproj.rar; do
    rm -rf "$n/UNAR"
    unar -o "$n/UNAR" -D "$n/$archive" > /dev/null && diff -r "$src" "$n/UNAR" > /dev/null ||
        fail "unar reads $archive as the tree"
done
rm -rf "$n/UNAR"
sums_before=$(cd "$n" && sha256sum -- *)
# Each archive, and the case its names are stored in: a level-1 ISO 9660 name is in capitals.
stored() { if [ "$names" = upper ]; then printf '%s' "$1" | tr a-z A-Z; else printf '%s' "$1"; fi; }
for entry in "rockridge.iso lower" "joliet.iso lower" "level1.iso upper" "newc.cpio lower" "odc.cpio lower" \
    "proj.cab lower" "proj.rar lower" "oldproj.rar lower"; do
    read -r archive names <<< "$entry"
    a=$(stored a) txt=$(stored txt) sub=$(stored sub) b=$(stored b)
    run "$n" "$archive" 'S-RET SCREEN d SCREEN ESC'
    got=$(list_of 1 | cut -c 3-40 | sed 's/ *$//')
    echo "$got" | matches "^$a       \\.$txt        6  21-03-04  5:06" || fail "$archive: the root row of a.txt:
$got"
    echo "$got" | matches "^$sub          < dir >" || fail "$archive: the directory row of sub:
$got"
    [ "$(echo "$got" | wc -l)" = 3 ] || fail "$archive: three rows at the root:
$got"
    [ "$(beeps_of 2)" -ge 2 ] || fail "Delete in $archive: the double beep (beeps $(beeps_of 2))"
    to_sub=$(downs_to 1 "$sub")
    run "$n" "$archive" "S-RET ${to_sub}RET SCREEN ESC"
    list_of 1 | matches "$b       \\.$txt       12" || fail "$archive: RETURN on sub shows b.txt:
$(list_of 1)"
    to_b=$(downs_to 1 "$b")
    printf '' > "$TEST_DIR/pager"
    run "$n" "$archive" "S-RET ${to_sub}RET ${to_b}t SPC ESC"
    [ "$(cat "$TEST_DIR/pager")" = "$(cat "$src/sub/b.txt")" ] || fail "$archive: Type of sub/b.txt: '$(cat "$TEST_DIR/pager")'"
    rm -rf "$n/DST" && mkdir "$n/DST"
    run "$n" "$archive" "S-RET ${to_sub}RET ${to_b}e \"DST\" RET y ESC"
    cmp -s "$n/DST/$b.$txt" "$src/sub/b.txt" && [ "$(ls "$n/DST" | wc -l)" = 1 ] ||
        fail "Extract of sub/b.txt from $archive: $(ls "$n/DST")"
    rm -rf "$n/OUT" && mkdir "$n/OUT"
    run "$n" "$archive" 'u "OUT" RET y SPC ESC'
    if [ "$names" = upper ]; then
        cmp -s "$n/OUT/SUB/DEEPER/C.TXT" "$src/sub/deeper/c.txt" && cmp -s "$n/OUT/MY_NOTES.TXT" "$src/my notes.txt" ||
            fail "Unpack of $archive: $(cd "$n/OUT" && find . | sort)"
    else
        diff -r "$src" "$n/OUT" > /dev/null || fail "Unpack of $archive: the tree in OUT
$(cd "$n/OUT" && find . | sort)"
    fi
    chmod -R u+w "$n/OUT" "$n/DST"
done
rm -rf "$n/OUT" "$n/DST"
[ "$(cd "$n" && sha256sum -- *)" = "$sums_before" ] || fail "every ISO, cpio, CAB and RAR archive is kept as it was"
run "$n" newc.cpio 'RET SCREEN SPC ESC'
grep -q 'sub/deeper/c.txt' "$child" || fail "RETURN on newc.cpio lists it:
$(cat "$child")"

# Names in the encoding the format states come as UTF-8 (Joliet, Rock Ridge, RAR5, RAR4's
# Unicode names, a CAB name flagged so); a RAR4 name without one is taken as its bytes, shown
# as Shift-JIS.
hostile=$(dirname "$0")/../support/hostile_archives.py
u=$TEST_DIR/u
mkdir -p "$u/tree" "$u/sj"
printf 'nihongo\n' > "$u/tree/日本語.txt"
(cd "$u/tree" && xorriso -as mkisofs -quiet -J -o "$u/joliet.iso" . 2> /dev/null)
(cd "$u/tree" && xorriso -as mkisofs -quiet -R -o "$u/rockridge.iso" . 2> /dev/null)
python3 "$rar_writer" rar5 "$u/names.rar" "$u/tree"
python3 "$rar_writer" rar4 "$u/oldnames.rar" "$u/tree"
python3 "$rar_writer" rar4a "$u/sj.rar" '\x93\xfa\x96\x7b.txt=nihon'
python3 -W ignore "$hostile" cabu "$u/names.cab" $'日本語.txt=nihongo\n'
for archive in joliet.iso rockridge.iso names.rar oldnames.rar names.cab; do
    run "$u" "$archive" 'S-RET SCREEN ESC'
    list_of 1 | matches '日本語  \.txt        8' || fail "$archive: the UTF-8 name:
$(list_of 1)"
    rm -rf "$u/OUT" && mkdir "$u/OUT"
    run "$u" "$archive" 'u "OUT" RET y SPC ESC'
    cmp -s "$u/OUT/日本語.txt" "$u/tree/日本語.txt" || fail "Unpack of $archive: $(ls "$u/OUT")"
done
run "$u" sj.rar 'S-RET SCREEN ESC'
list_of 1 | matches '日本    \.txt        5' || fail "sj.rar: the Shift-JIS name:
$(list_of 1)"
rm -rf "$u/OUT" && mkdir "$u/OUT"
run "$u" sj.rar 'u "OUT" RET y SPC ESC'
[ "$(cat "$u/OUT/$(printf '\x93\xfa\x96\x7b.txt')" 2> /dev/null)" = nihon ] || fail "Unpack of sj.rar: the name's bytes"

# Hostile RARs, a hostile cpio and CAB: nothing outside the destination, -x a member.
evil_members=("../ESCAPED=evil" "$TEST_DIR/ABSOLUTE=evil" "lnk@$TEST_DIR/target" "lnk/THROUGH=evil" "-x=x" "good.txt=good")
python3 "$rar_writer" rar5 "$h/evil.rar" "${evil_members[@]}"
python3 "$rar_writer" rar4 "$h/oldevil.rar" "${evil_members[@]}"
# cpio stores the names as the list gives them, and lnk/THROUGH as the file it reaches then:
# the files outside are there while it writes.
mkdir -p "$h/in"
for f in "$h/ESCAPED" "$TEST_DIR/ABSOLUTE" "$TEST_DIR/target/THROUGH" "$h/in/good.txt" "$h/in/-x"; do
    printf 'file\n' > "$f"
done
ln -s "$TEST_DIR/target" "$h/in/lnk"
(cd "$h/in" && printf '%s\n' ../ESCAPED "$TEST_DIR/ABSOLUTE" lnk lnk/THROUGH -x good.txt |
    cpio -o -H newc --quiet > "$h/evil.cpio")
rm -rf "$h/in" "$h/ESCAPED" "$TEST_DIR/ABSOLUTE" "$TEST_DIR/target/THROUGH"
for archive in evil.rar oldevil.rar evil.cpio; do
    unpack_hostile "$archive"
    [ -L "$h/DST/lnk" ] && [ -z "$(ls "$TEST_DIR/target")" ] || fail "$archive: the link member is a link, nothing went through it"
done
# A CAB separates a path's parts with backslashes, and has no links.
python3 -W ignore "$hostile" cab "$h/evil.cab" '..\\ESCAPED=evil' "$(printf '%s' "$TEST_DIR/ABSOLUTE" | sed 's|/|\\\\|g')=evil" \
    '-x=x' 'good.txt=good'
unpack_hostile evil.cab

# ---- what stays no archive: a disk image, a binary cpio, a RAR inside a program ----
# A FAT floppy whose sectors from 32 KB on are those of an ISO 9660 image is the image
# drives': SHIFT+RETURN on it, as on the others, goes to the viewer, never into members.
o=$TEST_DIR/o
mkdir -p "$o"
mkfs.fat -C "$o/floppy.img" 1440 > /dev/null
dd if="$n/rockridge.iso" of="$o/floppy.img" bs=2048 skip=16 seek=16 conv=notrunc status=none
"$TEST_DIR/adapters/hostarc" l "$o/floppy.img" | grep -q 'sub/b.txt' || fail "the floppy reads as an ISO 9660 image too"
(cd "$src" && find a.txt | cpio -o -H bin --quiet > "$o/bin.cpio")
# A program that unpacks itself holds its RAR 64 KB in, where the library looks for one.
{ printf 'MZ'; head -c 65534 /dev/zero; cat "$n/oldproj.rar"; } > "$o/setup.dat"
for file in floppy.img bin.cpio setup.dat; do
    run "$o" "$file" 'S-RET SCREEN ESC ESC'
    list_of 1 | matches -E '< dir >|\.txt' && fail "$file is no archive: SHIFT+RETURN shows members:
$(list_of 1)"
done

finish
