#!/bin/bash
# Walks of whole trees (directory copy, the directory tree, directory sizes, delete) where
# symbolic links and mounts lead back up, and directory copies that could only stop part way:
# they are refused before anything is written.
source "$(dirname "$0")/../support/scenario.sh"
a=$TEST_DIR/a
b=$TEST_DIR/b
out=$TEST_DIR/out
# A walk that goes round never ends: each run gets 20 seconds.
run() {
    local code=0
    timeout 20 "$QUEN" --headless --drive "A=$a" --drive "B=$b" --keys "$1" "$a" > "$out" || code=$?
    [ "$code" = 0 ] || fail "the run of '$1' ended with $code"
}
fresh() {
    rm -rf "$a" "$b"
    mkdir -p "$a" "$b"
}
# Rows at the root of A: A:, B:, then the entries; the cursor starts on A:.
FIRST_ENTRY='DOWN DOWN'
# The entries below a directory, one a line, sorted, with what each link holds.
listing() { (cd "$1" && find . -mindepth 1 -printf '%p %l\n' | sort); }

# ---- directory copy: links are copied as links ----
fresh
mkdir -p "$a/src/sub"
echo f > "$a/src/f.txt"
echo s > "$a/src/sub/s.txt"
ln -s . "$a/src/self"
ln -s f.txt "$a/src/to_file"
ln -s ../src "$a/src/sub/up"
ln -s nowhere "$a/src/gone"
run "$FIRST_ENTRY S-F3 \"B:\\\\T\" RET RET WAIT:10 SCREEN"
expected=$(listing "$a/src")
[ "$(listing "$b/t")" = "$expected" ] ||
    fail "the copy holds the links as links: $(listing "$b/t" | tr '\n' ';') not $(tr '\n' ';' <<< "$expected")"
[ -L "$b/t/to_file" ] && [ ! -L "$b/t/f.txt" ] || fail "a link to a file stays a link, a file a file"
grep -q 'Drive or Path Error' "$out" && fail "a tree holding links back up copies without an error"

# ---- the directory tree and directory sizes do not go round ----
fresh
mkdir -p "$a/d/sub"
ln -s . "$a/d/self"
ln -s .. "$a/d/sub/up"
run 'm TAB WAIT:100 SCREEN ESC ESC'
lines=$(screen 1 "$out" | sed -n '6,20p' | cut -c1-62 | sed 's/ *$//' | sed '/^$/d' | tr '\n' '|')
[ "$lines" = '   A:\|   B:\|   A:\|     └─ D|          ├─ SELF|          └─ SUB|               └─ UP|' ] ||
    fail "the tree lists each link back up once: $lines"

# A link back up counts as one directory, as an empty directory in its place does.
fresh
mkdir -p "$a/d/sub" "$a/e/sub/up" "$a/e/self"
for d in d e; do echo x > "$a/$d/f.txt"; echo y > "$a/$d/sub/g.txt"; done
ln -s . "$a/d/self"
ln -s .. "$a/d/sub/up"
run "$FIRST_ENTRY S WAIT:5 DOWN S WAIT:5 SCREEN"
size_d=$(screen 1 "$out" | sed -n 's/^  D  .* \([0-9,]* bytes\).*/\1/p')
size_e=$(screen 1 "$out" | sed -n 's/^  E  .* \([0-9,]* bytes\).*/\1/p')
[ -n "$size_d" ] && [ "$size_d" = "$size_e" ] || fail "the size of a tree with links back up: '$size_d', not '$size_e'"
grep -q 'Drive or Path Error' "$out" && fail "no error for the size of a tree with links back up"

# ---- delete removes a link, never what it leads to ----
fresh
mkdir -p "$a/full"
echo keep > "$a/full/keep.txt"
ln -s full "$a/link"
run "$FIRST_ENTRY DOWN d RET WAIT:5 SCREEN"
[ ! -e "$a/link" ] && [ ! -L "$a/link" ] || fail "delete on a link to a directory removes the link"
[ "$(cat "$a/full/keep.txt" 2>/dev/null)" = keep ] || fail "and keeps what it led to"
grep -q 'Non empty Subdirectory' "$out" && fail "a link is no non-empty directory"

# ---- directory copies refused before anything is written ----
# Onto an existing file.
fresh
mkdir -p "$a/src"
echo s > "$a/src/s.txt"
echo file > "$b/tgt"
run "$FIRST_ENTRY S-F3 \"B:\\\\TGT\" RET RET WAIT:10 SCREEN"
grep -q 'Drive or Path Error' "$out" || fail "a directory copy onto a file says Drive or Path Error"
[ "$(cat "$b/tgt")" = file ] && [ "$(ls "$b")" = tgt ] || fail "and leaves the file as it was"

# Six levels of DIRNAME1 below the source: a target of 9 characters after B:\ makes directory
# paths of 63 characters at most, one of 10 characters needs 64, and goes on through a drive
# of its own (as does a source deeper than 63 characters, below).
for target in 'T234567\\T' 'T2345678\\T'; do
    fresh
    deep=$a/src
    for _ in 1 2 3 4 5 6; do deep=$deep/dirname1; done
    mkdir -p "$deep"
    echo deep > "$deep/deep.txt"
    run "$FIRST_ENTRY S-F3 \"B:\\\\$target\" RET RET WAIT:10 SCREEN"
    # The target's names as the copy spells them (t234567\t, or as typed).
    copied=$(cd "$b" && find . -ipath "./${target%%\\*}/t/dirname1/dirname1/dirname1/dirname1/dirname1/dirname1/deep.txt")
    [ -n "$copied" ] && [ "$(cat "$b/$copied")" = deep ] || fail "${target//\\\\/\\}: the whole tree is copied"
    grep -q 'Drive or Path Error' "$out" && fail "${target//\\\\/\\}: no error"
    [ -z "$(screen 1 "$out" | grep -E '^  [C-Z]:')" ] || fail "${target//\\\\/\\}: the drives of the copy's own are given back"
done

# A source ten levels below A:\SRC (98 characters), copied as a whole.
fresh
deep=$a/src
for i in 1 2 3 4 5 6 7 8 9 10; do deep=$deep/dirname$i; done
mkdir -p "$deep"
echo deep > "$deep/deep.txt"
run "$FIRST_ENTRY S-F3 \"B:\\\\T\" RET RET WAIT:10 SCREEN"
[ "$(cat "$b/t/${deep#"$a/src/"}/deep.txt" 2>/dev/null)" = deep ] || fail "a source deeper than a DOS path is copied whole"
grep -q 'Drive or Path Error' "$out" && fail "no error for a source deeper than a DOS path"

# ---- a mount that leads back up ----
# Needs a mount namespace of our own (unshare); where the host allows none, this part is left out.
fresh
mkdir -p "$a/src/inner"
echo s > "$a/src/s.txt"
if unshare -rm true 2>/dev/null; then
    unshare -rm sh -c 'mount --bind "$1/src" "$1/src/inner" && shift && "$@"' sh "$a" \
        timeout 20 "$QUEN" --headless --drive "A=$a" --drive "B=$b" \
        --keys "$FIRST_ENTRY S-F3 \"B:\\\\T\" RET RET WAIT:10 SCREEN" "$a" > "$out"
    [ "$(cat "$b/t/s.txt" 2>/dev/null)" = s ] && [ -d "$b/t/inner" ] || fail "the copy of a tree with a mount back up"
    [ ! -e "$b/t/inner/inner" ] && [ -z "$(ls "$b/t/inner")" ] || fail "the mount back up is not copied into itself"
    grep -q 'Drive or Path Error' "$out" && fail "no error for a tree with a mount back up"
else
    echo "no mount namespace here: the mount back up is not tried"
fi

finish
