#!/bin/bash
# Host names on the DOS side: the cursor row's host name on the message line, dot-files as
# ordinary files, on temporary directories checked afterwards.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
n=0
# fresh: a new empty directory in $dir for the next run.
fresh() {
    n=$((n + 1))
    dir=$TEST_DIR/case$n
    mkdir -p "$dir"
}
run() { "$QUEN" --headless --drive "A=$dir" "$@" > "$out"; }
# message_line N: the message line (the 24th of 25 lines) of the Nth screen of the last run.
message_line() { screen "$1" "$out" | sed -n 24p | sed 's/ *$//'; }
last_screen() { grep -c $'^\f$' "$out"; }
final_shows() { screen "$(last_screen)" "$out" | matches -F -- "$1" || { fail "$2: no '$1' on the final screen"; sed 's/^/    /' "$out" | tail -n 32 >&2; }; }

# ---- the host name of the cursor row ----

# Rows sorted by name: A:, PHOTO_~1.JPG, PHOTO_~2.JPG, PLAIN.TXT, README.TXT, DOCS~1.
fresh
touch "$dir/photo_2024_01_holiday.jpg" "$dir/photo_2024_02_holiday.jpg" "$dir/plain.txt" "$dir/ReadMe.txt"
mkdir "$dir/Docs.d"
run --keys 's RET WAIT:1 SCREEN DOWN SCREEN DOWN SCREEN DOWN SCREEN DOWN SCREEN DOWN SCREEN'
while IFS='|' read -r shot row expected; do
    [ "$(message_line "$shot")" = "$expected" ] ||
        fail "the message line on $row shows '$expected' (it shows '$(message_line "$shot")')"
done <<'EOF'
1|the drive row|
2|PHOTO_~1.JPG|  photo_2024_01_holiday.jpg
3|PHOTO_~2.JPG|  photo_2024_02_holiday.jpg
4|PLAIN.TXT, a name that is its 8.3 name in lower case|
5|README.TXT, a name that differs in case|  ReadMe.txt
6|a directory under an alias|  Docs.d
EOF
screen 2 "$out" | matches -F 'PHOTO_~1.JPG' || fail "the list keeps the 8.3 names"

# A command's message stays on the message line: the name comes back on the next move.
run --keys 's RET WAIT:1 DOWN d y SCREEN'
[ ! -e "$dir/photo_2024_01_holiday.jpg" ] || fail "d y deletes the file under the cursor"
[ "$(message_line 1)" = "  photo_2024_02_holiday.jpg" ] ||
    fail "after the delete the next row's host name shows (message line: '$(message_line 1)')"

# A member's whole stored name while browsing an archive.
fresh
mkdir -p "$TEST_DIR/zipped"
echo one > "$TEST_DIR/zipped/a member with a long name.txt"
echo two > "$TEST_DIR/zipped/short.txt"
(cd "$TEST_DIR/zipped" && zip -q "$dir/pack.zip" "a member with a long name.txt" short.txt)
run --keys 'DOWN S-RET WAIT:1 SCREEN DOWN SCREEN ESC'
[ "$(message_line 1)" = "  a member with a long name.txt" ] ||
    fail "the cursor member's stored name shows while browsing (message line: '$(message_line 1)')"
[ "$(message_line 2)" = "" ] || fail "a member whose name is its 8.3 name shows nothing more"

# ---- aliases stay with their files from run to run ----

# README.TXT and ReadMe.txt: ReadMe.txt is README~1.TXT. In the next run READMe.txt comes,
# which sorts before it: README~1.TXT still names ReadMe.txt, a command line recalled from the
# history reaches it, and the newcomer takes the next number. Each run ends with ESC RET.
fresh
echo upper > "$dir/README.TXT"
echo mixed > "$dir/ReadMe.txt"
# shows N NAME: the message line of the Nth screen of the last run shows NAME.
shows() { screen "$1" "$out" | sed -n 24p | matches -F -- "$2"; }
run --keys 's RET WAIT:1 DOWN DOWN SCREEN h "cat README~1.TXT > first.out" RET x ESC RET'
shows 1 "ReadMe.txt" || fail "run 1: README~1.TXT is ReadMe.txt"
[ "$(cat "$dir/first.out" 2>/dev/null)" = mixed ] || fail "run 1: the command reaches ReadMe.txt"
echo newer > "$dir/READMe.txt"
rm -f "$dir/first.out"
run --keys 'h UP RET RET x ESC RET'
[ "$(cat "$dir/first.out" 2>/dev/null)" = mixed ] || fail "run 2: the recalled command line still reaches ReadMe.txt"
rm -f "$dir/first.out"
run --keys 's RET WAIT:1 DOWN DOWN SCREEN DOWN SCREEN ESC RET'
shows 1 "ReadMe.txt" && screen 1 "$out" | matches -F 'File:  README~1.TXT' || fail "run 3: README~1.TXT is still ReadMe.txt"
shows 2 "READMe.txt" && screen 2 "$out" | matches -F 'File:  README~2.TXT' || fail "run 3: the newcomer READMe.txt is README~2.TXT"
# A file that goes frees its alias for good; the others keep theirs.
rm "$dir/ReadMe.txt"
run --keys 'ESC RET'
echo later > "$dir/Readme.txt"
run --keys 's RET WAIT:1 DOWN DOWN SCREEN DOWN SCREEN ESC RET'
shows 1 "Readme.txt" && screen 1 "$out" | matches -F 'File:  README~1.TXT' || fail "run 5: Readme.txt takes the free README~1.TXT"
shows 2 "READMe.txt" && screen 2 "$out" | matches -F 'File:  README~2.TXT' || fail "run 5: READMe.txt keeps README~2.TXT"
# A file shown under its own name in capitals keeps it when a name that sorts first comes.
fresh
echo mine > "$dir/Notes.txt"
run --keys 'ESC RET'
echo theirs > "$dir/NOTES.TXT"
run --keys 'h "cat NOTES.TXT > which.out" RET x ESC RET'
[ "$(cat "$dir/which.out" 2>/dev/null)" = mine ] || fail "NOTES.TXT still names Notes.txt after NOTES.TXT came"
[ "$(stat -c %a "$XDG_STATE_HOME/quen/aliases")" = 600 ] || fail "the kept aliases are the user's alone"

# ---- dot-files are ordinary files ----

# Rows sorted by name: A:, BASHRC~1, PROFIL~1, CACHE~1, SUB.
fresh
echo rc > "$dir/.bashrc"
echo profile > "$dir/.profile"
mkdir -p "$dir/.cache" "$dir/sub"
echo cached > "$dir/.cache/entry"
run --keys 's RET WAIT:1 DOWN SCREEN'
[ "$(message_line 1)" = "  .bashrc" ] || fail "a dot-file's host name shows"
screen 1 "$out" | matches 'File:  BASHRC~1 .* _ _ _ A' || fail "a dot-file shows no hidden bit of its own"

# Delete, a marked run through a dot-file, move, rename.
run --keys 's RET WAIT:1 DOWN d y'
[ ! -e "$dir/.bashrc" ] || fail "d deletes a dot-file"
screen "$(last_screen)" "$out" | matches "Abnormal Attribute" && fail "no Abnormal Attribute for a dot-file"
echo rc > "$dir/.bashrc"
echo plain > "$dir/plain.txt"
run --keys 's RET WAIT:1 DOWN SPC SPC SPC d y'
[ ! -e "$dir/.bashrc" ] && [ ! -e "$dir/.profile" ] && [ ! -e "$dir/plain.txt" ] ||
    fail "a marked run deletes the dot-files with the others"
echo profile > "$dir/.profile"
run --keys 's RET WAIT:1 DOWN v "A:\\sub" RET y'
[ "$(cat "$dir/sub/.profile" 2>/dev/null)" = profile ] && [ ! -e "$dir/.profile" ] || fail "v moves a dot-file"
echo rc > "$dir/.bashrc"
run --keys 's RET WAIT:1 DOWN r DEL DEL DEL DEL DEL DEL DEL DEL "rc.txt" RET y'
[ "$(cat "$dir/rc.txt" 2>/dev/null)" = rc ] && [ ! -e "$dir/.bashrc" ] || fail "r renames a dot-file"
# A directory whose name begins with a dot is removed as any other.
rm "$dir/.cache/entry"
run --keys 's RET WAIT:1 DOWN DOWN d y'
[ ! -e "$dir/.cache" ] || fail "d removes an empty dot-directory"

# The editor takes a dot-file.
echo rc > "$dir/.bashrc"
printf '#!/bin/sh\necho "edit $*" >> "%s"\n' "$TEST_DIR/calls" > "$TEST_DIR/edit"
chmod +x "$TEST_DIR/edit"
VISUAL=$TEST_DIR/edit run --child-log "$TEST_DIR/child" --keys 's RET WAIT:1 DOWN e'
[ "$(cat "$TEST_DIR/calls" 2>/dev/null)" = "edit .bashrc" ] || fail "e edits a dot-file"

# Hidden set and cleared with a, kept in user.DOSATTRIB where the file system keeps it.
if python3 -c 'import os, sys; os.setxattr(sys.argv[1], "user.probe", b"1")' "$dir/.bashrc" 2> /dev/null; then
    run --keys 's RET WAIT:1 DOWN a RET DOWN LEFT RET'
    run --keys 's RET WAIT:1 DOWN SCREEN'
    screen 1 "$out" | matches 'File:  BASHRC~1 .* _ H _ A' || fail "a sets hidden on a dot-file"
    run --keys 's RET WAIT:1 DOWN d y'
    [ -e "$dir/.bashrc" ] || fail "hidden set by the user keeps its refusal"
    run --keys 's RET WAIT:1 DOWN a RET DOWN RIGHT RET'
    run --keys 's RET WAIT:1 DOWN SCREEN'
    screen 1 "$out" | matches 'File:  BASHRC~1 .* _ _ _ A' || fail "a clears hidden on a dot-file"
fi

# ---- names are written as typed ----

# Rename, one file at a time (rows A:, then the file). Each row: the name typed, what the host
# then holds.
erase='DEL DEL DEL DEL DEL DEL DEL DEL DEL DEL DEL DEL'
while IFS='|' read -r typed expected; do
    fresh
    echo data > "$dir/old.txt"
    run --keys "s RET WAIT:1 DOWN r $erase \"${typed//\"/\\\"}\" RET y"
    [ "$(ls "$dir")" = "$expected" ] ||
        fail "rename to $typed leaves '$expected' (the directory holds '$(ls "$dir" | tr '\n' '|')')"
done <<'CASES'
Readme.md|Readme.md
"my long report 2024.txt"|my long report 2024.txt
"a.b.c.tar.gz"|a.b.c.tar.gz
"NEWS"|NEWS
NEW.DOC|new.doc
ninechars.txt|old.txt
"bad/name"|old.txt
"wild*"|old.txt
CASES
# A new spelling of the file's own name: its host name takes it.
fresh
echo data > "$dir/readme.txt"
run --keys "s RET WAIT:1 DOWN r $erase \"Readme.txt\" RET y"
[ "$(ls "$dir")" = "Readme.txt" ] || fail "rename readme.txt to Readme.txt: $(ls "$dir" | tr '\n' '|')"
run --keys "s RET WAIT:1 DOWN r $erase \"README.TXT\" RET y SCREEN"
[ "$(ls "$dir")" = "Readme.txt" ] || fail "README.TXT, the name as the list shows it, is no new spelling of Readme.txt"
final_shows "Drive or Path Error" "a rename to the name the file has"
# The cursor is on the renamed file's alias, and its host name shows.
fresh
echo data > "$dir/old.txt"
run --keys "s RET WAIT:1 DOWN r $erase \"\\\"my long report 2024.txt\\\"\" RET y SCREEN"
screen 1 "$out" | matches -F 'File:  MYLONG~1.TXT' || fail "the cursor is on the renamed file's alias"
[ "$(message_line 1)" = "  my long report 2024.txt" ] || fail "the renamed file's host name shows"

# Make directory: a quoted long name, a path of new levels as typed, an existing one refused.
fresh
run --keys 'm "\"My Projects\"" RET RET'
[ -d "$dir/My Projects" ] || fail "make directory \"My Projects\" makes My Projects: $(ls "$dir" | tr '\n' '|')"
run --keys 'm "\"My Projects\"\\Src\\lib" RET RET'
[ -d "$dir/My Projects/Src/lib" ] || fail "make directory keeps the case of each new level: $(find "$dir" | tr '\n' '|')"
run --keys 'm "\"my projects\"" RET RET'
final_shows "Drive or Path Error" "a directory of that name in another case is there already"
[ "$(ls "$dir")" = "My Projects" ] || fail "nothing more is made: $(ls "$dir" | tr '\n' '|')"

# Rename Copy, and a new target name typed at the copy prompt.
fresh
mkdir -p "$dir/to"
echo new > "$dir/report.txt"
echo old > "$dir/to/report.txt"
run --keys "s RET WAIT:1 DOWN c \"A:\\\\to\" RET RET WAIT:1 DOWN RET ${erase//DEL/BS} \"\\\"Report (copy).txt\\\"\" RET y"
[ "$(cat "$dir/to/Report (copy).txt" 2>/dev/null)" = new ] && [ "$(cat "$dir/to/report.txt")" = old ] ||
    fail "Rename Copy writes the quoted name as typed: $(ls "$dir/to" | tr '\n' '|')"
run --keys 's RET WAIT:1 DOWN c "A:\\to\\Copy.Txt" RET RET RET'
[ "$(cat "$dir/to/Copy.Txt" 2>/dev/null)" = new ] || fail "a new target name keeps its case: $(ls "$dir/to" | tr '\n' '|')"

# On a disk image names stay MS-DOS names: a quoted long name is refused, a short one is
# upper-cased.
image=$TEST_DIR/names.hdm
mkfs.fat -F 12 -S 1024 -s 1 -f 2 -r 192 -R 1 -M 0xFE -g 2/8 -D 0 -C "$image" 1232 > /dev/null
echo data > "$TEST_DIR/old.txt"
mcopy -i "$image" "$TEST_DIR/old.txt" ::/OLD.TXT
"$QUEN" --headless --drive "A=$image" --keys "s RET WAIT:1 DOWN r $erase \"\\\"long name.txt\\\"\" RET y" > "$out"
[ "$(mdir -i "$image" -b ::/)" = "::/OLD.TXT" ] || fail "an image refuses a quoted long name: $(mdir -i "$image" -b ::/)"
"$QUEN" --headless --drive "A=$image" --keys "s RET WAIT:1 DOWN r $erase \"Readme.md\" RET y" > "$out"
[ "$(mdir -i "$image" -b ::/)" = "::/README.MD" ] || fail "an image's new name is its MS-DOS name: $(mdir -i "$image" -b ::/)"

# ---- host paths at the prompts ----

# Rows: A:, B:, then the file. A host path outside every drive gets a drive of its own; one under a
# drive's root is a path on that drive; ~ is the home directory, never a file named "~".
fresh
echo report > "$dir/report.txt"
srv=$TEST_DIR/srv/work/dst
other=$TEST_DIR/other
home=$TEST_DIR/home
mkdir -p "$srv" "$other/sub" "$home"
hrun() { HOME=$home "$QUEN" --headless --drive "A=$dir" --drive "B=$other" "$@" > "$out"; }
hrun --keys "s RET WAIT:1 DOWN DOWN c \"$srv\" RET RET"
[ "$(cat "$srv/report.txt" 2>/dev/null)" = report ] || fail "c to a host path outside the drives copies there"
hrun --keys "s RET WAIT:1 DOWN DOWN c \"$other/sub/\" RET RET"
[ "$(cat "$other/sub/report.txt" 2>/dev/null)" = report ] || fail "c to a host path under B:'s root copies there"
hrun --keys 's RET WAIT:1 DOWN DOWN c "~" RET RET'
[ "$(cat "$home/report.txt" 2>/dev/null)" = report ] || fail "c to ~ copies to the home directory"
[ ! -e "$dir/~" ] && [ ! -e "$home/~" ] || fail "~ never becomes a file name"
hrun --keys 's RET WAIT:1 DOWN DOWN c "~/Report Copy.txt" RET RET RET'
[ "$(cat "$home/Report Copy.txt" 2>/dev/null)" = report ] || fail "a new name at the end of a host path is written as typed: $(ls "$home" | tr '\n' '|')"
hrun --keys 'm "~/Made Here/Inner" RET RET'
[ -d "$home/Made Here/Inner" ] || fail "make directory at a host path: $(find "$home" | tr '\n' '|')"
hrun --keys 'm "~/\"Made Here\"/Deeper" RET RET'
[ -d "$home/Made Here/Deeper" ] || fail "a quoted name in a host path is the name between the quotes: $(find "$home" | tr '\n' '|')"
hrun --keys 'l "~" RET RET WAIT:1 SCREEN'
screen 1 "$out" | matches 'Path = [C-Z]:\\ ' || fail "l to ~ changes to a drive of its own for the home directory"
screen 1 "$out" | matches -F 'REPORT  .TXT' || fail "the home directory is listed"
HOME= "$QUEN" --headless --drive "A=$dir" --keys 's RET WAIT:1 DOWN c "~" RET SCREEN RET' > "$out"
grep -qF "Drive or Path Error" "$out" || fail "~ without a home directory is refused"
[ ! -e "$dir/~" ] || fail "~ without a home directory makes no file"
finish
