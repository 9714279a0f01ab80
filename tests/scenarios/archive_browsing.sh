#!/bin/bash
# Archive browsing through the headless frontend, on archives that zip, jlha, arj and arc
# make at test time: the levels, marks, the way out, damaged and foreign files, and Delete,
# Extract and Type through the archiver adapters and the real tools.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
# The adapters are moved from beside the program (where they would come first on the
# children's PATH) behind stand-ins of their names, which record their arguments and hand
# over to them.
[ -d "$TEST_DIR/adapters" ] || { fail "no adapters beside $1"; finish; }
dos_adapters=$TEST_DIR/dos-adapters
mv "$TEST_DIR/adapters" "$dos_adapters"
for name in PKUNZIP PKZIP LHA ARJ PAK; do stand_in "$name" "exec '$dos_adapters/$name' \"\$@\""; done
stand_in team

screen_line() { screen "$1" "$out" | sed -n "$(($2 + 1))p"; }
# The list rows of screen N (blank rows left out), the file line, the label row.
list_of() { screen "$1" "$out" | sed -n '6,22p' | sed '/^$/d'; }
file_line() { screen_line "$1" 3 | sed 's/^│ File:  //' | cut -c 1-12 | sed 's/ *$//'; }
beeps_of() { screen "$1" "$out" | sed -n 's/^beeps //p'; }

# expect_list N DESCRIPTION ROW...: the list rows of screen N, without their mark columns,
# begin with these texts (name, extension and size), in order.
expect_list() {
    local n=$1 what=$2
    shift 2
    local got expected
    got=$(list_of "$n" | cut -c 3-23 | sed 's/ *$//')
    expected=$(printf '%s\n' "$@")
    [ "$got" = "$expected" ] || fail "$what: the list is
$got
  expected
$expected"
}

# browse DIR KEYS [ARCHIVE]: a headless run on drive A: = DIR, starting on DIR/ARCHIVE.
browse() {
    local dir=$1 keys=$2 start=${3:+$1/$3}
    "$QUEN" --headless --drive "A=$dir" --child-log "$TEST_DIR/child" --keys "$keys" "${start:-$dir}" > "$out"
}

# The files every archive holds, with DOS names: README.TXT, NOTES.TXT, DOC\A.TXT,
# DOC\MAN\B.TXT and the empty directory EMPTY.
files=$TEST_DIR/files
mkdir -p "$files/DOC/MAN" "$files/EMPTY"
echo hello > "$files/README.TXT"
echo notes > "$files/NOTES.TXT"
echo a > "$files/DOC/A.TXT"
echo bb > "$files/DOC/MAN/B.TXT"

# archive_dir NAME COMMAND: a directory NAME holding the archive that COMMAND makes from the
# files (run among them, $dir being the new directory).
archive_dir() {
    local dir=$TEST_DIR/$1
    mkdir -p "$dir"
    (cd "$files" && dir=$dir && eval "$2") > /dev/null
    echo "$dir"
}
zip_dir() { archive_dir "${1:-zip}" 'zip -q -r "$dir/TEST.ZIP" README.TXT NOTES.TXT DOC EMPTY'; }
ZIP_ROOT=("README  .TXT        6" "NOTES   .TXT        6" "DOC          < dir >" "EMPTY        < dir >")
labels='    Delete        Extrct  Type   Quit'

# ---- the levels and the way out ----
z=$(zip_dir)
browse "$z" 'S-RET SCREEN DOWN DOWN RET SCREEN DOWN RET SCREEN BS SCREEN \ SCREEN BS SCREEN ESC' TEST.ZIP
expect_list 1 "SHIFT+RETURN: the archive's root" "${ZIP_ROOT[@]}"
[ "$(file_line 1)" = 'TEST    .ZIP' ] || fail "the file line shows the archive ($(file_line 1))"
[ "$(screen_line 1 24)" = "$labels" ] || fail "the bank-4 labels: '$(screen_line 1 24)'"
screen_line 1 4 | matches "^└── \\[\\[ ARCHIVER = LHA  *\\]\\] ─" || fail "the archiver banner while browsing: '$(screen_line 1 4)'"
expect_list 2 "RETURN on DOC" "A       .TXT        2" "MAN          < dir >"
expect_list 3 "RETURN on MAN" "B       .TXT        3"
expect_list 4 "BS: one level up" "A       .TXT        2" "MAN          < dir >"
expect_list 5 "\\: the root" "${ZIP_ROOT[@]}"
expect_list 6 "BS at the root: the root again" "${ZIP_ROOT[@]}"
[ "$(file_line 7)" = 'TEST    .ZIP' ] || fail "leaving lands on the archive's row ($(file_line 7))"
screen 7 "$out" | matches 'ARCHIVER = LHA' || fail "after leaving, the archiver banner"
list_of 7 | matches '^  A:  ' || fail "after leaving, the drive row"
expect_runs "moving through the levels"

for keys in 'C-RET SCREEN Q' 'C-F6 SCREEN F5' 'S-RET SCREEN ESC'; do
    browse "$z" "$keys" TEST.ZIP
    expect_list 1 "entered with ${keys%% *}" "${ZIP_ROOT[@]}"
    [ "$(file_line 2)" = 'TEST    .ZIP' ] || fail "left with ${keys##* }: on the archive ($(file_line 2))"
    list_of 2 | matches '^  A:  ' || fail "left with ${keys##* }: the real directory"
    [ -z "$(screen_line 2 23)" ] || fail "left with ${keys##* }: the key does nothing more ($(screen_line 2 23))"
done

# ---- marks ----
browse "$z" 'S-RET SPC SCREEN HOMECLR SCREEN HOMECLR SCREEN \ SCREEN T SCREEN / SCREEN * SCREEN * SCREEN DOWN RET SCREEN' \
    TEST.ZIP
screen_line 1 1 | matches 'Marked Files:    1' || fail "SPACE marks a member"
list_of 1 | sed -n 1p | matches '^ \*README' || fail "the mark column: $(list_of 1 | sed -n 1p)"
screen_line 2 1 | matches 'Marked Files:    0' || fail "HOME/CLR clears the marks"
screen_line 3 1 | matches 'Marked Files:    2' || fail "HOME/CLR again marks the two files, not the directories"
expect_list 4 "\\ with marks stays" "${ZIP_ROOT[@]}"
[ "$(list_of 4 | cut -c 1-2 | tr -d '\n')" = ' * *    ' ] || fail "\\ with marks: the marks stay"
[ "$(beeps_of 4)" = 2 ] || fail "\\ with marks: a double beep ($(beeps_of 4))"
[ "$(beeps_of 5)" = 2 ] || fail "Type with marks: a double beep ($(beeps_of 5))"
screen_line 5 1 | matches 'Marked Files:    0' || fail "Type with marks: the level drawn again, unmarked"
screen_line 6 1 | matches 'Marked Files:    2' || fail "/ inverts the marks"
screen_line 7 1 | matches 'Marked Files:    0' || fail "* clears the marks"
screen_line 8 1 | matches 'Marked Files:    2' || fail "* again marks the files"
expect_list 9 "a marked level left for DOC" "A       .TXT        2" "MAN          < dir >"
screen_line 9 1 | matches 'Marked Files:    0' || fail "a new level starts without marks"
expect_runs "marks run nothing"

# ---- Type ----
: > "$TEST_DIR/child"
browse "$z" 'S-RET T SCREEN SPC SCREEN DOWN DOWN T SCREEN RET RET SCREEN SPC' TEST.ZIP
screen 1 "$out" | matches 'Hit Any Key' || fail "Type waits for a key"
expect_list 2 "after Type, the level again" "${ZIP_ROOT[@]}"
[ "$(beeps_of 3)" = 2 ] || fail "Type on a directory: a double beep ($(beeps_of 3))"
screen 4 "$out" | matches 'Hit Any Key' || fail "RETURN on a member views it"
expect_runs "Type" "PKUNZIP [-cm] [TEST.ZIP] [README.TXT]" "PKUNZIP [-cm] [TEST.ZIP] [DOC/A.TXT]"
[ "$(cat "$TEST_DIR/child")" = "$(printf 'hello\na')" ] || fail "Type prints the members: $(cat "$TEST_DIR/child")"

# ---- Extract ----
mkdir -p "$z/OUT"
browse "$z" 'S-RET E SCREEN "A:\\OUT" RET SCREEN RET SCREEN DOWN DOWN RET E "A:\\OUT" RET RET' TEST.ZIP
screen_line 1 23 | matches '\[Extract\] Input Drive >' || fail "Extract asks for the drive: '$(screen_line 1 23)'"
screen_line 2 23 | matches -F '[Extract] from TEST.ZIP to A:\OUT  OK (y/n) ? Y' ||
    fail "Extract asks to go on: '$(screen_line 2 23)'"
screen_line 2 22 | matches 'Destination' || fail "the question shows the destination's free space"
expect_list 3 "after Extract, the level again" "${ZIP_ROOT[@]}"
expect_runs "Extract" "PKUNZIP [-Jhsr] [TEST.ZIP] [$z/OUT/] [README.TXT]" "PKUNZIP [-Jhsr] [TEST.ZIP] [$z/OUT/] [DOC/A.TXT]"
[ "$(cat "$z/OUT/README.TXT" 2>/dev/null)" = hello ] || fail "README.TXT extracted into OUT"
[ "$(cat "$z/OUT/A.TXT" 2>/dev/null)" = a ] || fail "DOC/A.TXT extracted into OUT"

rm -rf "$z/OUT" && mkdir "$z/OUT"
browse "$z" 'S-RET HOMECLR E "A:\\OUT" RET RET SCREEN' TEST.ZIP
expect_runs "Extract of the marked members, in table order" "PKUNZIP [-Jhsr] [TEST.ZIP] [$z/OUT/] [README.TXT]" \
    "PKUNZIP [-Jhsr] [TEST.ZIP] [$z/OUT/] [NOTES.TXT]"
screen_line 1 1 | matches 'Marked Files:    2' || fail "the marks stay after Extract"
[ -f "$z/OUT/NOTES.TXT" ] && [ -f "$z/OUT/README.TXT" ] || fail "both marked members extracted"

browse "$z" 'S-RET E ESC SCREEN E "A:\\OUT" RET N SCREEN' TEST.ZIP
expect_runs "Extract refused at the prompt or the question"
browse "$z" 'S-RET E "Q:\\X" RET SCREEN SPC SCREEN' TEST.ZIP
screen 1 "$out" | matches 'No Media or Media Err' || fail "Extract to a drive that is not there: its error"
expect_list 2 "then the level again" "${ZIP_ROOT[@]}"
expect_runs "Extract to a drive that is not there"

# The directory tree at the prompt lists the drives, not the members' first letters.
browse "$z" 'S-RET E TAB SCREEN ESC ESC' TEST.ZIP
screen 1 "$out" | matches -F '  A:\' || fail "TAB at the Extract prompt: the tree of drive A:"
screen 1 "$out" | matches -E '  [RNDE]:\\' && fail "TAB at the Extract prompt: no drive lines of members"

# With the PKZIP row's destination switch off (as the ZOO row has it), no destination is
# asked for: the current directory is the one in the question, and the command has none.
banner=' << QUEN Ver 4.30 by Q.Zandoval >> '
no_destination=$TEST_DIR/quen-no-destination
cp "$QUEN" "$no_destination"
at=$(($(LC_ALL=C grep -obUaF -- "$banner" "$no_destination" | cut -d: -f1) + ${#banner} + 1 + 0x13B2 + 126 * 4 + 122))
printf '\0\0' | dd of="$no_destination" bs=1 seek="$at" conv=notrunc status=none
"$no_destination" --headless --drive "A=$z" --child-log "$TEST_DIR/child" --keys 'S-RET E SCREEN RET' "$z/TEST.ZIP" > "$out"
screen_line 1 23 | matches -F '[Extract] from TEST.ZIP to A:\  OK (y/n) ? Y' ||
    fail "Extract without a destination asks for none: '$(screen_line 1 23)'"
expect_runs "Extract without a destination" "PKUNZIP [-Jhsr] [TEST.ZIP] [README.TXT]"

# ---- Delete ----
browse "$z" 'S-RET DOWN DOWN RET DOWN RET D SCREEN RET SCREEN SPC SCREEN ESC' TEST.ZIP
screen_line 1 23 | matches -F '[Delete] from TEST.ZIP  OK (y/n) ? Y' || fail "Delete asks: '$(screen_line 1 23)'"
screen 2 "$out" | matches 'No Archived Files' || fail "deleting the only member of MAN: No Archived Files"
expect_list 3 "then the parent level" "A       .TXT        2" "MAN          < dir >"
expect_runs "Delete" "PKZIP [-d] [TEST.ZIP] [DOC/MAN/B.TXT]"
members=$(unzip -l "$z/TEST.ZIP")
grep -q 'B.TXT' <<< "$members" && fail "DOC/MAN/B.TXT is deleted from the archive"
grep -q 'DOC/A.TXT' <<< "$members" || fail "DOC/A.TXT is still in the archive"

# The last member of the archive, in a directory: the level and the root are empty, and
# "No Archived Files" is said once; the list comes back on the archive.
one=$(archive_dir one 'zip -q "$dir/ONE.ZIP" DOC/A.TXT')
browse "$one" 'S-RET RET D Y SCREEN SPC SCREEN' ONE.ZIP
screen 1 "$out" | matches 'No Archived Files' || fail "deleting the archive's last member: No Archived Files"
screen 2 "$out" | matches 'No Archived Files' && fail "No Archived Files is said once, not again for the empty root"
[ "$(file_line 2)" = 'ONE     .ZIP' ] || fail "the list comes back on the archive ($(file_line 2))"
expect_runs "the last member deleted" "PKZIP [-d] [ONE.ZIP] [DOC/A.TXT]"

browse "$z" 'S-RET D N SCREEN DOWN DOWN D SCREEN' TEST.ZIP
[ "$(beeps_of 2)" = 2 ] || fail "Delete on a directory row: a double beep ($(beeps_of 2))"
expect_runs "Delete refused"

# ---- an empty level ----
browse "$z" 'S-RET DOWN DOWN DOWN RET SCREEN SPC SCREEN' TEST.ZIP
screen 1 "$out" | matches 'No Archived Files' || fail "the empty level: No Archived Files"
expect_list 2 "then the root again" "README  .TXT        6" "NOTES   .TXT        6" "DOC          < dir >" \
    "EMPTY        < dir >"

# ---- LZH (jlha, header levels 1 and 2): the DOC and MAN levels, "\" in member paths ----
for level in 1 2; do
    l=$(archive_dir "lzh$level" "jlha a${level}q \"\$dir/TEST.LZH\" README.TXT NOTES.TXT DOC")
    mkdir "$l/OUT"
    : > "$TEST_DIR/child"
    browse "$l" 'S-RET SCREEN DOWN DOWN RET SCREEN DOWN RET SCREEN T SPC E "A:\\OUT" RET RET D RET SCREEN SPC SCREEN BS SCREEN ESC' \
        TEST.LZH
    expect_list 1 "LZH level $level: the root" "README  .TXT        6" "NOTES   .TXT        6" "DOC          < dir >"
    expect_list 2 "LZH level $level: DOC" "A       .TXT        2" "MAN          < dir >"
    expect_list 3 "LZH level $level: DOC\\MAN" "B       .TXT        3"
    screen 4 "$out" | matches 'No Archived Files' || fail "LZH level $level: MAN emptied"
    expect_list 5 "LZH level $level: then DOC" "A       .TXT        2" "MAN          < dir >"
    expect_list 6 "LZH level $level: BS" "README  .TXT        6" "NOTES   .TXT        6" "DOC          < dir >"
    [ "$(file_line 7)" = 'TEST    .LZH' ] || fail "LZH level $level: back on the archive"
    expect_runs "LZH level $level: Type, Extract and Delete" 'LHA [p] [TEST.LZH] [DOC\MAN\B.TXT]' \
        "LHA [e] [-a1c1] [TEST.LZH] [$l/OUT/] [DOC\\MAN\\B.TXT]" 'LHA [d] [TEST.LZH] [DOC\MAN\B.TXT]'
    grep -q "^bb$" "$TEST_DIR/child" || fail "LZH level $level: Type through the pager printed B.TXT: $(cat "$TEST_DIR/child")"
    [ "$(cat "$l/OUT/"[Bb].[Tt][Xx][Tt] 2>/dev/null)" = bb ] || fail "LZH level $level: B.TXT extracted: $(ls "$l/OUT")"
    members=$(jlha l "$l/TEST.LZH")
    grep -q 'B.TXT' <<< "$members" && fail "LZH level $level: B.TXT deleted"
done

# ---- ARJ ----
a=$(archive_dir arj 'arj a -r "$dir/TEST.ARJ" "*.*"')
browse "$a" 'S-RET SCREEN RET SCREEN DOWN D RET SCREEN BS SCREEN' TEST.ARJ
expect_list 1 "ARJ: the root" "DOC          < dir >" "README  .TXT        6" "NOTES   .TXT        6"
expect_list 2 "ARJ: DOC" "MAN          < dir >" "A       .TXT        2"
expect_list 3 "ARJ: A.TXT deleted" "MAN          < dir >"
expect_list 4 "ARJ: BS" "DOC          < dir >" "README  .TXT        6" "NOTES   .TXT        6"
expect_runs "ARJ: Delete" "ARJ [d] [TEST.ARJ] [DOC/A.TXT]"

# ---- PAK (arc): no levels ----
p=$(archive_dir arc 'arc a "$dir/TEST.ARC" README.TXT NOTES.TXT')
browse "$p" 'S-RET SCREEN \ SCREEN BS SCREEN' TEST.ARC
expect_list 1 "ARC: the members" "NOTES   .TXT        6" "README  .TXT        6"
expect_list 2 "ARC: \\ does nothing" "NOTES   .TXT        6" "README  .TXT        6"
[ "$(beeps_of 2)" = 0 ] || fail "ARC: \\ does not beep ($(beeps_of 2))"
expect_list 3 "ARC: BS reads the members again" "NOTES   .TXT        6" "README  .TXT        6"
expect_runs "ARC: browsing"
# Extract joins the destination to the member: one path, which names the member's new file.
browse "$p" 'S-RET E "A:\\NEW" RET RET SCREEN' TEST.ARC
expect_runs "ARC: Extract, the destination joined to the member" "PAK [e] [TEST.ARC] [$p/new/NOTES.TXT]"
[ "$(cat "$p/new/NOTES.TXT" 2>/dev/null)" = notes ] || fail "ARC: NOTES.TXT extracted into NEW: $(ls "$p/new" 2>&1)"
# A member whose name holds a path cannot have the destination joined to it: refused.
python3 - "$p/SLASH.ARC" <<'PY'
import struct, sys
data = b"x\n"
header = b"\x1a\x02" + b"../X.TXT".ljust(13, b"\0") + struct.pack("<IHHHI", len(data), 0x5264, 0x3000, 0, len(data))
open(sys.argv[1], "wb").write(header + data + b"\x1a\x00")
PY
browse "$p" 'S-RET E "A:\\NEW" RET RET SCREEN' SLASH.ARC
expect_runs "ARC: a member with a path is not extracted by a joined path"
[ "$(beeps_of 1)" = 2 ] || fail "ARC: a member with a path: the double beep ($(beeps_of 1))"
[ -e "$TEST_DIR/X.TXT" ] && fail "ARC: nothing is written above the destination"

# ---- MAG pictures: the picture program in an LHA archive, the text view in a ZIP ----
mag_files=$TEST_DIR/mag-files && mkdir -p "$mag_files" && echo picture > "$mag_files/PIC.MAG"
m=$(archive_dir mag 'cd "'"$mag_files"'" && jlha a1q "$dir/PIC.LZH" PIC.MAG && zip -q "$dir/PIC.ZIP" PIC.MAG')
browse "$m" 'S-RET RET SCREEN G SCREEN Z SCREEN' PIC.LZH
expect_runs "RETURN and G on a MAG member of an LZH" "team [-k] [-u] [PIC.LZH]" "team [-k] [-u] [PIC.LZH]"
list_of 3 | matches '^  PIC     MAG$' || fail "Z: the brief listing ($(list_of 3))"
browse "$m" 'S-RET RET SPC G SCREEN' PIC.ZIP
expect_runs "RETURN and G on a MAG member of a ZIP" "PKUNZIP [-cm] [PIC.ZIP] [PIC.MAG]"

# ---- names that are no DOS names ----
odd=$TEST_DIR/odd-files
mkdir -p "$odd"
echo x > "$odd/\$(touch PWNED) a;b.txt"
(cd "$odd" && zip -q "$TEST_DIR/odd.zip" '$(touch PWNED) a;b.txt')
o=$TEST_DIR/odd && mkdir -p "$o" && mv "$TEST_DIR/odd.zip" "$o/ODD.ZIP"
browse "$o" 'S-RET T SPC' ODD.ZIP
expect_runs "a member name with shell text" 'PKUNZIP [-cm] [ODD.ZIP] [$(touch PWNED) a;b.txt]'
[ -e "$o/PWNED" ] || [ -e "$TEST_DIR/PWNED" ] && fail "the member name ran as a command"

# Names that differ only in a character Shift-JIS lacks: three rows, each its own member.
cafe=$TEST_DIR/cafe && mkdir -p "$cafe"
python3 - "$cafe/CAFE.ZIP" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name in ["caf\u00e9.txt", "cafe.txt", "caf\u00e8.txt"]:
        z.writestr(name, "this is " + name + "\n")
PY
: > "$TEST_DIR/child"
browse "$cafe" 'S-RET SCREEN T SPC DOWN T SPC DOWN T SPC' CAFE.ZIP
[ "$(list_of 1 | cut -c 3-14)" = "caf?    .txt
cafe    .txt
caf?    .txt" ] || fail "three names alike in Shift-JIS: three rows ($(list_of 1))"
expect_runs "Type on each of them" "PKUNZIP [-cm] [CAFE.ZIP] [café.txt]" "PKUNZIP [-cm] [CAFE.ZIP] [cafe.txt]" \
    "PKUNZIP [-cm] [CAFE.ZIP] [cafè.txt]"
[ "$(cat "$TEST_DIR/child")" = "this is café.txt
this is cafe.txt
this is cafè.txt" ] || fail "Type on each types its own member: $(cat "$TEST_DIR/child")"
# Delete takes exactly its member (zip is given the name as it spells it: caf#U00e8.txt where
# it does not take the locale for UTF-8).
browse "$cafe" 'S-RET DOWN DOWN D Y' CAFE.ZIP
expect_runs "Delete on the third" "PKZIP [-d] [CAFE.ZIP] [cafè.txt]"
[ "$(unzip -Z1 "$cafe/CAFE.ZIP" | tr '\n' ' ')" = "café.txt cafe.txt " ] ||
    fail "Delete on cafè.txt takes it alone: $(unzip -Z1 "$cafe/CAFE.ZIP" | tr '\n' ' ')"

# A directory whose path is longer than a DOS path is entered like any other.
deep=$TEST_DIR/deep-files
# DDD... (40 characters) holds EEE... (30).
long=$(printf 'D%.0s' $(seq 1 40))
inner=$(printf 'E%.0s' $(seq 1 30))
mkdir -p "$deep/$long/$inner"
echo x > "$deep/$long/$inner/X.TXT"
d=$TEST_DIR/deep && mkdir -p "$d"
(cd "$deep" && zip -q -r "$d/DEEP.ZIP" "$long")
browse "$d" 'S-RET RET SCREEN RET SCREEN BS SCREEN' DEEP.ZIP
list_of 1 | matches '^  EEEEEEEE     < dir >' || fail "the long directory's level: $(list_of 1)"
[ "$(beeps_of 2)" = 0 ] || fail "a long path's level: no beep ($(beeps_of 2))"
list_of 2 | matches '^  X       .TXT        2' || fail "the long path's level: $(list_of 2)"
[ "$(list_of 3)" = "$(list_of 1)" ] || fail "BS from a long path: the level above"

# ---- damaged, truncated and foreign files ----
# dos_name NAME.EXT: as the file line shows it.
dos_name() { printf '%-8s.%s' "${1%.*}" "${1##*.}"; }
bad=$TEST_DIR/bad && mkdir -p "$bad"
echo 'not an archive' > "$bad/TEXT.ZIP"
: > "$bad/EMPTY.LZH"
head -c 200 "$z/TEST.ZIP" > "$bad/CUT.ZIP"
head -c 40 "$p/TEST.ARC" > "$bad/CUT.ARC"
{ printf 'X'; tail -c +2 "$p/TEST.ARC"; } > "$bad/WRONG.ARC"
cp "$z/TEST.ZIP" "$bad/ZIP.ARJ"
cp "$a/TEST.ARJ" "$bad/ARJ.LZH"
echo memo > "$bad/MEMO.TXT"
for case in 'TEXT.ZIP:No Archived Files' 'EMPTY.LZH:No Archived Files' 'WRONG.ARC:Drive or Path Error' \
    'ZIP.ARJ:No Archived Files' 'ARJ.LZH:No Archived Files'; do
    name=${case%%:*} message=${case#*:}
    browse "$bad" 'S-RET SCREEN SPC' "$name"
    screen 1 "$out" | matches "$message" || fail "$name: '$message'"
    [ "$(beeps_of 1)" = 4 ] || fail "$name: a double beep and the box's ($(beeps_of 1))"
    [ "$(file_line 2)" = "$(dos_name "$name")" ] || fail "$name: the cursor stays on the file ($(file_line 2))"
done
browse "$bad" 'S-RET SCREEN ESC SCREEN' CUT.ZIP || fail "a truncated ZIP: the run ends well"
screen 1 "$out" | matches -E 'README  \.TXT|No Archived Files' || fail "a truncated ZIP: a shorter listing or the error"
[ "$(file_line 2)" = 'CUT     .ZIP' ] || fail "a truncated ZIP: back on the file ($(file_line 2))"
browse "$bad" 'S-RET SCREEN' CUT.ARC
expect_list 1 "a truncated ARC: the members before the cut" "NOTES   .TXT        6"
browse "$bad" 'C-F6 SCREEN' MEMO.TXT
[ "$(beeps_of 1)" = 2 ] || fail "CTRL f6 on a text file: a double beep ($(beeps_of 1))"
[ "$(file_line 1)" = 'MEMO    .TXT' ] || fail "CTRL f6 on a text file: the cursor stays ($(file_line 1))"
dz=$TEST_DIR/dirzip && mkdir -p "$dz/DIR.ZIP"
browse "$dz" 'DOWN C-F6 SCREEN SPC S-RET SCREEN'
screen 1 "$out" | matches 'Drive or Path Error' || fail "CTRL f6 on a directory named .ZIP: the error"
[ "$(screen_line 2 2 | grep -o 'Path = [^ ]*')" = 'Path = A:\DIR.ZIP' ] || fail "SHIFT+RETURN on a directory enters it"
browse "$z" 'SPC UP S-RET SCREEN' TEST.ZIP
[ "$(beeps_of 1)" = 2 ] || fail "entering with a file marked: a double beep ($(beeps_of 1))"
list_of 1 | matches '^  A:  ' || fail "entering with a file marked: the real directory stays"

finish
