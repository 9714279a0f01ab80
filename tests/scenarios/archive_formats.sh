#!/bin/bash
# The archive commands with ARJ, PAK (arc), TAR and GZIP through the adapters and the real
# tools: freeze marked files (two batches into one archive), list, unpack into a new
# directory, extract a member while browsing, make and undo self-extracting programs, freeze
# into a TAR archive that is there, and arc's questions without a terminal. The archives are
# tested by the tools themselves (arj t, lsar -t, tar tf, gzip -t) and every file is compared
# byte for byte.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/archive_runs.sh"
screen_line() { screen "$1" "$out" | sed -n "$(($2 + 1))p"; }
beeps_of() { screen "$1" "$out" | sed -n 's/^beeps //p'; }
# fresh NAME FILE...: an empty directory NAME holding copies of the FILEs.
fresh() {
    local dir=$TEST_DIR/$1
    shift
    rm -rf "$dir" && mkdir -p "$dir"
    [ $# -eq 0 ] || cp "$@" "$dir/"
    echo "$dir"
}
# same_files WHAT DIR NAME...: each NAME in DIR is byte for byte the one in $files.
same_files() {
    local what=$1 dir=$2
    shift 2
    for name do
        cmp -s "$files/$name" "$dir/$name" || fail "$what: $name is not the file it was"
    done
}

# Nine files of random bytes: the freeze runs six names, then three.
files=$TEST_DIR/files
mkdir -p "$files"
for i in 1 2 3 4 5 6 7 8; do head -c $((i * 997)) /dev/urandom > "$files/f$i.bin"; done
head -c 5000 /dev/urandom > "$files/memo.txt"
names=(f1.bin f2.bin f3.bin f4.bin f5.bin f6.bin f7.bin f8.bin memo.txt)
paths=("${names[@]/#/$files/}")
expected=$(printf '%s\n' "${names[@]}")

# The archivers after LHA (DEL steps to the next), their extension, the title of the freeze,
# and how each tool lists the members of an archive it has tested whole.
arj_members() { arj t "$1" > /dev/null && arj l "$1" | sed -n '/^------/,/^------/p' | sed '1d;$d' | awk '{ print $1 }'; }
arc_members() { lsar -t "$1" > /dev/null && lsar "$1" | sed 1d; }
tar_members() { tar tf "$1"; }
for row in 'ARJ:3:ARJ:Freeze File:arj_members' 'PAK:1:PAK:Freeze File:arc_members' \
    'TAR:5:TAR:Compress File:tar_members'; do
    IFS=: read -r archiver steps ext title members <<< "$row"
    lower=$(tr 'A-Z' 'a-z' <<< "$ext")
    dels=$(printf 'DEL %.0s' $(seq "$steps"))

    # Freeze: the nine marked files into A:\PACK.
    dir=$(fresh "$archiver-freeze" "${paths[@]}")
    run "$dir" "$dels SCREEN * f \"PACK\" RET SCREEN RET SCREEN SPC"
    screen_line 1 4 | matches "ARCHIVER = $archiver " || fail "$archiver: the banner names it: $(screen_line 1 4)"
    screen_line 2 23 | matches -F "[$title] to A:\\PACK.$ext  OK (y/n) ? Y" ||
        fail "$archiver: the freeze confirms the archive: '$(screen_line 2 23)'"
    screen 3 "$out" | matches '^Hit Any Key !' || fail "$archiver: the freeze ends with the pause"
    archive=$dir/pack.$lower
    got=$($members "$archive" | sort)
    [ "$got" = "$expected" ] || fail "$archiver: PACK.$ext holds the nine files, tested whole: $got"
    same_files "$archiver: after the freeze" "$dir" "${names[@]}"

    # List (CTRL+f·4): the tool's listing under the pause.
    dir=$(fresh "$archiver-list" "$archive")
    run "$dir" 'DOWN C-F4 SCREEN SPC'
    screen 1 "$out" | matches '^Hit Any Key !' || fail "$archiver: the listing ends with the pause"
    for name in f1.bin memo.txt; do
        grep -q "$name" "$log" || fail "$archiver: the listing names $name: $(tail -c 300 "$log")"
    done

    # Unpack into A:\OUT, a new directory.
    run "$dir" 'DOWN u "A:\\OUT" RET SCREEN RET SPC'
    screen_line 1 23 | matches -F '[Unpack] to A:\OUT  OK (y/n) ? Y' ||
        fail "$archiver: the unpack confirms the destination: '$(screen_line 1 23)'"
    same_files "$archiver: unpacked into OUT" "$dir/out" "${names[@]}"
    [ "$(ls "$dir/out" | wc -l)" = 9 ] || fail "$archiver: OUT holds the nine files: $(ls "$dir/out")"
done

# Browsing ARJ and ARC archives: Extract F3.BIN (the third member) into A:\X, a new
# directory; then Delete it.
for row in 'ARJ:arj:arj_members' 'PAK:pak:arc_members'; do
    IFS=: read -r archiver lower members <<< "$row"
    dir=$(fresh "$archiver-browse" "$TEST_DIR/$archiver-freeze/pack.$lower")
    run "$dir" 'DOWN S-RET DOWN DOWN SCREEN E "A:\\X" RET SCREEN RET SCREEN ESC'
    screen 1 "$out" | matches -i '^  F3      \.BIN  *2,991' || fail "$archiver: browsing lists F3.BIN: $(screen 1 "$out")"
    screen_line 2 23 | matches -F "[Extract] from PACK.${lower^^} to A:\\X  OK (y/n) ? Y" ||
        fail "$archiver: Extract confirms: '$(screen_line 2 23)'"
    same_files "$archiver: F3.BIN extracted into X" "$dir/x" f3.bin
    [ "$(ls "$dir/x")" = f3.bin ] || fail "$archiver: only F3.BIN extracted: $(ls "$dir/x")"
    run "$dir" "$(down_to "$dir" 'PACK    \.') S-RET DOWN DOWN D SCREEN RET SCREEN ESC"
    screen_line 1 23 | matches -F "[Delete] from PACK.${lower^^}  OK (y/n) ? Y" || fail "$archiver: Delete asks: '$(screen_line 1 23)'"
    screen 2 "$out" | matches -i '^  F3  ' && fail "$archiver: F3.BIN no longer listed"
    got=$($members "$dir/pack.$lower" | sort)
    [ "$got" = "$(grep -v f3.bin <<< "$expected")" ] || fail "$archiver: F3.BIN deleted, the rest whole: $got"
done

# A self-extracting program from an ARJ and an ARC archive (CTRL+f·3, beside the archive,
# which goes once the program is there); the program unpacks; CTRL+f·7 writes the archive back.
for row in 'ARJ:arj:3:arj_members' 'PAK:pak:1:arc_members'; do
    IFS=: read -r archiver lower steps members <<< "$row"
    dels=$(printf 'DEL %.0s' $(seq "$steps"))
    dir=$(fresh "$archiver-sfx" "$TEST_DIR/$archiver-freeze/pack.$lower")
    run "$dir" "$dels DOWN C-F3 SCREEN RET SPC"
    screen_line 1 23 | matches -F 'Make [Self Extract] A:\PACK.EXE  OK (y/n) ? Y' ||
        fail "$archiver: the confirmation names the program: '$(screen_line 1 23)'"
    [ "$(ls "$dir")" = pack.exe ] || fail "$archiver: PACK.EXE made, the archive gone: $(ls "$dir")"
    mkdir "$dir/run"
    (cd "$dir/run" && ../pack.exe > /dev/null 2>&1) || fail "$archiver: PACK.EXE runs"
    same_files "$archiver: PACK.EXE unpacked" "$dir/run" "${names[@]}"
    rm -rf "$dir/run"
    run "$dir" 'DOWN C-F7 SPC'
    got=$($members "$dir/pack.$lower" | sort)
    [ "$got" = "$expected" ] || fail "$archiver: CTRL+f7 writes PACK.${lower^^} back, whole: $got"
done

# arc asks before it replaces a file and before it cuts a name longer than 12 characters;
# with no terminal to answer, it is told no: the run ends, the files stay as they were.
dir=$(fresh PAK-questions "$TEST_DIR/PAK-freeze/pack.pak")
mkdir "$dir/out"
echo "kept" > "$dir/out/f1.bin"
run "$dir" 'DOWN DOWN u "A:\\OUT" RET RET SPC'
[ "$(cat "$dir/out/f1.bin")" = kept ] || fail "PAK: an unpack over a file leaves it"
grep -q 'f1.bin not extracted' "$log" || fail "PAK: arc says it kept F1.BIN: $(tail -c 300 "$log")"
same_files "PAK: the others unpacked beside it" "$dir/out" f2.bin memo.txt
dir=$(fresh PAK-long-name "$files/f1.bin")
cp "$files/memo.txt" "$dir/A Long Name.txt"
run "$dir" 'DEL * f "PACK" RET RET SPC'
[ "$(arc_members "$dir/pack.pak")" = f1.bin ] || fail "PAK: the long name is left out: $(arc_members "$dir/pack.pak")"
grep -q 'too long' "$log" || fail "PAK: arc says why: $(tail -c 300 "$log")"

# TAR freezes into an archive that is there by appending to it, a file or a tree.
dir=$(fresh TAR-append "$TEST_DIR/TAR-freeze/pack.tar" "$files/memo.txt")
mv "$dir/memo.txt" "$dir/zz.txt"
run "$dir" "DEL DEL DEL DEL DEL $(down_to "$dir" 'ZZ      .TXT') f \"PACK\" RET RET SPC"
[ "$(tar tf "$dir/pack.tar" | tr '\n' ' ')" = "$(printf '%s ' "${names[@]}" zz.txt)" ] ||
    fail "TAR: ZZ.TXT appended to PACK.TAR: $(tar tf "$dir/pack.tar" | tr '\n' ' ')"
mkdir -p "$dir/work/sub"
cp "$files/f1.bin" "$dir/work/sub/"
run "$dir" "DEL DEL DEL DEL DEL $(down_to "$dir" 'WORK ') C-F2 SCREEN \"PACK\" RET SCREEN RET SPC"
screen_line 2 23 | matches -F '[Compress] WORK to A:\PACK.TAR  OK (y/n) ? Y' || fail "TAR: the tree freeze confirms: '$(screen_line 2 23)'"
[ "$(tar tf "$dir/pack.tar" | tr '\n' ' ')" = "$(printf '%s ' "${names[@]}" zz.txt work/sub/f1.bin)" ] ||
    fail "TAR: the tree of WORK appended to PACK.TAR: $(tar tf "$dir/pack.tar" | tr '\n' ' ')"
tar xOf "$dir/pack.tar" work/sub/f1.bin | cmp -s - "$files/f1.bin" || fail "TAR: WORK\SUB\F1.BIN whole in PACK.TAR"

# GZIP compresses the cursor file (DATA.BIN becomes DATA.Z, tested whole), lists it, and
# unpacks it under the name kept inside, keeping DATA.Z; marked files it does not take.
head -c 7000 /dev/urandom > "$files/data.bin"
dir=$(fresh GZIP "$files/data.bin")
gz='DEL DEL DEL DEL DEL DEL'
run "$dir" "$gz DOWN f SCREEN RET SCREEN SPC SCREEN"
screen_line 1 4 | matches 'ARCHIVER = GZIP ' || fail "GZIP: the banner names it: $(screen_line 1 4)"
screen_line 1 23 | matches -F 'By GZIP [Freeze] to A:\  OK (y/n) ? Y' || fail "GZIP: the freeze confirms: '$(screen_line 1 23)'"
screen 2 "$out" | matches '^Hit Any Key !' || fail "GZIP: the freeze ends with the pause"
screen 3 "$out" | matches '^  DATA    \.Z  ' || fail "GZIP: DATA.Z listed: $(screen 3 "$out")"
[ "$(ls "$dir")" = data.z ] || fail "GZIP: DATA.BIN became DATA.Z: $(ls "$dir")"
gzip -t "$dir/data.z" || fail "GZIP: DATA.Z tests whole"
gzip -dc "$dir/data.z" | cmp -s - "$files/data.bin" || fail "GZIP: DATA.Z holds DATA.BIN"
run "$dir" 'DOWN C-F4 SCREEN SPC'
screen 1 "$out" | matches '^Hit Any Key !' || fail "GZIP: the listing ends with the pause"
grep -q '7000' "$log" || fail "GZIP: the listing gives the size: $(tail -c 300 "$log")"
run "$dir" 'DOWN u SCREEN RET SPC'
screen_line 1 23 | matches -F '[Unpack] to A:\  OK (y/n) ? Y' || fail "GZIP: the unpack asks no destination: '$(screen_line 1 23)'"
[ "$(ls "$dir" | tr '\n' ' ')" = "data.bin data.z " ] || fail "GZIP: DATA.Z unpacked under its own name, and kept: $(ls "$dir")"
same_files "GZIP: unpacked" "$dir" data.bin
dir=$(fresh GZIP-marked "$files/data.bin" "$files/memo.txt")
run "$dir" "$gz * f SCREEN"
[ "$(beeps_of 1)" = 8 ] || fail "GZIP: marked files double-beep ($(beeps_of 1))"
[ "$(ls "$dir" | tr '\n' ' ')" = "data.bin memo.txt " ] || fail "GZIP: marked files are left as they were: $(ls "$dir")"

# The tools no host program stands in for (ISH: INS twice from LHA, then the store menu;
# DIET: three times) say so in one line under the pause, and leave the file as it was.
while IFS='|' read -r name keys answers; do
    dir=$(fresh "$name-none" "$files/memo.txt")
    run "$dir" "$keys DOWN f $answers SCREEN SPC"
    screen 1 "$out" | matches '^Hit Any Key !' || fail "$name: the line stays under the pause"
    grep -q "^$name: no program on this host stands in for $name" "$log" || fail "$name: its one line: $(cat "$log")"
    [ "$(ls "$dir")" = memo.txt ] && cmp -s "$dir/memo.txt" "$files/memo.txt" || fail "$name: the file is left as it was"
done <<'TOOLS'
ISH|INS INS|RET RET
DIET|INS INS INS|RET
TOOLS

finish
