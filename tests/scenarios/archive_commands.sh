#!/bin/bash
# The archive commands through the adapters and the real tools: freeze marked files into LZH
# and ZIP, freeze a tree, unpack into a destination, list, make and undo a self-extracting
# program, and bad archives left as they were. The archives are checked with lsar, unzip
# and the files on disk.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/archive_runs.sh"
# members ARCHIVE: the file names lsar lists, sorted.
members() { lsar "$1" | sed 1d | grep -v '/$' | sort; }
last_screen() { awk 'BEGIN { RS = "\f\n" } { s = $0 } END { printf "%s", s }' "$out"; }

files=$TEST_DIR/files
mkdir -p "$files"
for i in 1 2 3 4 5 6 7 8; do echo "file $i" > "$files/f$i.txt"; done
expected_files=$(cd "$files" && ls f*.txt | sort)

# Eight marked files into PACK.LZH (LHA is the current archiver): six names, then two.
run "$files" '* f "PACK" RET RET SCREEN SPC'
screen 1 "$out" > "$TEST_DIR/s1"
expect_line "$TEST_DIR/s1" '^Hit Any Key !' "the freeze ends with the pause"
[ "$(members "$files/pack.lzh")" = "$expected_files" ] || fail "PACK.LZH holds the eight files: $(members "$files/pack.lzh")"
for i in 1 2 3 4 5 6 7 8; do
    [ "$(lsar "$files/pack.lzh" | sed 1d | grep -cx "f$i.txt")" = 1 ] || fail "PACK.LZH holds f$i.txt once"
done
[ "$(ls -A "$files" | tr "\n" " ")" = "$(printf "%s " $expected_files)pack.lzh " ] ||
    fail "nothing but the files and PACK.LZH is left in the directory: $(ls -A "$files")"
[ "$(cat "$files/f3.txt")" = "file 3" ] || fail "the frozen files stay as they were"

# The same into PACK.ZIP with PKZIP (DEL twice: LHA, PAK, PKZIP), from a copy of the files.
zipped=$TEST_DIR/zipped
mkdir -p "$zipped"
cp "$files"/f*.txt "$zipped/"
run "$zipped" 'DEL DEL * f "PACK" RET RET SPC'
[ "$(unzip -Z1 "$zipped/pack.zip" | sort)" = "$expected_files" ] || fail "PACK.ZIP holds the eight files"
unzip -tq "$zipped/pack.zip" > /dev/null || fail "PACK.ZIP tests whole"

# And into PACK.ZOO with ZOO (DEL four times: LHA, PAK, PKZIP, ARJ, ZOO); then its first
# member deleted through archive browsing (SHIFT+RETURN, d, RETURN).
zooed=$TEST_DIR/zooed
mkdir -p "$zooed"
cp "$files"/f*.txt "$zooed/"
run "$zooed" 'DEL DEL DEL DEL * f "PACK" RET RET SPC'
[ "$(members "$zooed/pack.zoo")" = "$expected_files" ] || fail "PACK.ZOO holds the eight files: $(cat "$log")"
lsar -t "$zooed/pack.zoo" > /dev/null || fail "PACK.ZOO tests whole"
[ "$(ls -A "$zooed" | tr "\n" " ")" = "$(printf "%s " $expected_files)pack.zoo " ] ||
    fail "nothing but the files and PACK.ZOO is left in the directory: $(ls -A "$zooed")"
run "$zooed" "$(down_to "$zooed" 'PACK    .ZOO') S-RET SCREEN D RET SCREEN SPC"
[ "$(members "$zooed/pack.zoo")" = "$(grep -v '^f1.txt$' <<< "$expected_files")" ] ||
    fail "F1.TXT is deleted from PACK.ZOO: $(members "$zooed/pack.zoo"; cat "$log")"

# Unpack PACK.LZH into A:\OUT, a new directory: the files come back whole.
unpack=$TEST_DIR/unpack
mkdir -p "$unpack"
cp "$files/pack.lzh" "$unpack/"
run "$unpack" 'DOWN u "A:\\OUT" RET SCREEN RET SPC'
screen 1 "$out" > "$TEST_DIR/s1"
expect_line "$TEST_DIR/s1" '^   \[Unpack\] to A:\\OUT  OK \(y/n\) \? Y' "unpack asks for the destination and confirms it"
for i in 1 2 3 4 5 6 7 8; do
    [ "$(cat "$unpack/out/f$i.txt" 2>/dev/null)" = "file $i" ] || fail "OUT\\F$i.TXT unpacked"
done

# And PACK.ZIP with PKUNZIP into A:\ZOUT.
rm -f "$unpack/pack.lzh"
cp "$zipped/pack.zip" "$unpack/"
rm -rf "$unpack/out"
run "$unpack" 'DOWN u "A:\\ZOUT" RET RET SPC'
diff -r "$unpack/zout" "$zipped" --exclude='pack.*' > /dev/null || fail "PACK.ZIP unpacked into ZOUT"

# Listing: RETURN on a ZIP file, CTRL+f·4 on an LZH file; the tool's listing is written.
run "$unpack" 'DOWN RET SPC'
grep -q 'f8.txt' "$log" || fail "RETURN on PACK.ZIP lists it: $(cat "$log")"
last_screen | matches 'PACK    .ZIP' || fail "the list comes back after the listing"
run "$files" "$(down_to "$files" 'PACK    .LZH') C-F4 SCREEN SPC"
screen 1 "$out" | matches '^Hit Any Key !' || fail "the listing ends with the pause"
grep -q 'f5.txt' "$log" || fail "CTRL+f4 on PACK.LZH lists it: $(cat "$log")"

# A recursive freeze of a tree (CTRL+f·2) takes every file below it, and a link back up the
# tree is not walked into again.
tree=$TEST_DIR/tree
mkdir -p "$tree/work/sub/deeper"
echo a > "$tree/work/a.txt"
echo b > "$tree/work/sub/b.txt"
echo c > "$tree/work/sub/deeper/c.txt"
ln -s .. "$tree/work/sub/up"
run "$tree" 'DOWN C-F2 "WORK" RET SCREEN RET SPC'
screen 1 "$out" > "$TEST_DIR/s1"
expect_line "$TEST_DIR/s1" '^  \[Freeze\] WORK to A:\\WORK\.LZH  OK' "the tree freeze names the directory and the archive"
[ "$(members "$tree/work.lzh")" = "$(printf 'work/a.txt\nwork/sub/b.txt\nwork/sub/deeper/c.txt')" ] ||
    fail "WORK.LZH holds the tree once: $(members "$tree/work.lzh")"

# A self-extracting program from PACK.LZH (CTRL+f·3, into A:\): the archive goes once the
# program is there; the program unpacks; CTRL+f·7 writes the archive back.
sfx=$TEST_DIR/sfx
mkdir -p "$sfx"
cp "$files/pack.lzh" "$sfx/"
run "$sfx" 'DOWN C-F3 "A:\\" RET SCREEN RET SPC'
screen 1 "$out" > "$TEST_DIR/s1"
expect_line "$TEST_DIR/s1" '^  Make \[Self Extract\] A:\\PACK\.EXE  OK' "the confirmation names the program"
[ -x "$sfx/pack.exe" ] || fail "PACK.EXE made"
[ ! -e "$sfx/pack.lzh" ] || fail "PACK.LZH deleted once PACK.EXE is there"
mkdir -p "$TEST_DIR/run" && (cd "$TEST_DIR/run" && "$sfx/pack.exe" > /dev/null) || fail "PACK.EXE runs"
[ "$(cat "$TEST_DIR/run/f8.txt" 2>/dev/null)" = "file 8" ] || fail "PACK.EXE unpacks its files"
run "$sfx" 'DOWN C-F7 SPC'
[ "$(members "$sfx/pack.lzh")" = "$expected_files" ] || fail "CTRL+f7 writes PACK.LZH back: $(cat "$log")"

# Bad archives: a foreign file, a cut one. Unpacking, listing and freezing into them show the
# adapter's message under the pause and leave every file as it was.
bad=$TEST_DIR/bad
mkdir -p "$bad"
echo "not an archive" > "$bad/foreign.lzh"
head -c 60 "$files/pack.lzh" > "$bad/cut.lzh"
echo new > "$bad/new.txt"
sums=$(cd "$bad" && md5sum foreign.lzh cut.lzh new.txt)
for name in FOREIGN CUT; do
    keys=$(down_to "$bad" "$name ")
    run "$bad" "$keys u \"A:\\\\BOUT\" RET RET SCREEN SPC"
    screen 1 "$out" | matches '^ Hit Any Key !' || fail "unpacking $name.LZH ends with the pause"
    grep -q "not a whole LZH archive" "$log" || fail "unpacking $name.LZH reports it: $(cat "$log")"
    run "$bad" "$keys C-F4 SPC"
    grep -q "not a whole LZH archive" "$log" || fail "listing $name.LZH reports it: $(cat "$log")"
done
keys=$(down_to "$bad" 'NEW ')
run "$bad" "$keys SPC f \"FOREIGN\" RET RET SPC"
grep -q "not a whole LZH archive" "$log" || fail "freezing into FOREIGN.LZH is refused: $(cat "$log")"
[ "$(cd "$bad" && md5sum foreign.lzh cut.lzh new.txt)" = "$sums" ] || fail "the bad archives and the file stay as they were"
[ "$(ls "$bad" | sort | tr '\n' ' ')" = "cut.lzh foreign.lzh new.txt " ] || fail "nothing was unpacked: $(ls "$bad")"

finish
