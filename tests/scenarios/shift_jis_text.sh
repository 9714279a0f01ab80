#!/bin/bash
# Shift-JIS text with CR LF (kanji, kana, half-width katakana, the NEC row 13 and IBM
# extensions), UTF-8 text and binary files through the viewer, Type in LZH and ZIP
# archives, the editor and the search, with the shipped QUEN.CNF installed and stand-ins for
# the user's pager and editor that keep what they were given. Python's cp932 codec makes and
# reads the Shift-JIS.
source "$(dirname "$0")/../support/scenario.sh"
INSTQUEN=$(dirname "$(realpath "$1")")/instquen
SHIPPED_CNF=$(realpath "$(dirname "$0")/../../cnf/QUEN.CNF")
(cd "$TEST_DIR" && cp "$SHIPPED_CNF" QUEN.CNF && "$INSTQUEN" > /dev/null) || fail "the shipped QUEN.CNF installs"
dir=$TEST_DIR/files
mkdir -p "$dir"
out=$TEST_DIR/out
unset EDITOR QUEN_SHIFT_JIS
export TMPDIR=$TEST_DIR   # where the editor's copies go

# to_shift_jis < UTF-8 > CP932 with CR LF; from_shift_jis FILE: its text in UTF-8 as it is.
to_shift_jis() { python3 -c 'import sys; sys.stdout.buffer.write(sys.stdin.read().replace("\n", "\r\n").encode("cp932"))'; }
from_shift_jis() { python3 -c 'import sys; sys.stdout.write(open(sys.argv[1], "rb").read().decode("cp932"))' "$1"; }

hello_text='日本語のテキスト、かなとカナ
半角ｶﾀｶﾅ ｱｲｳｴｵ
NEC: ①⑳ ㍉㌔ №℡ ∮∑
IBM: 纊褜 ⅰⅱ
'
printf '%s' "$hello_text" | to_shift_jis > "$dir/HELLO.DOC"
# The NEC form of ∵ (879Ah) where CP932 writes the JIS one (81E6h): a line left alone keeps it.
printf 'NEC \x87\x9a\r\n' >> "$dir/HELLO.DOC"
hello_shown="${hello_text}NEC ∵"$'\n'
printf 'UTF-8 の日本語\n' > "$dir/UTF8.TXT"
printf 'BIN\0\x82\xa0\xff\x80\r\n' > "$dir/BIN.DAT"
# Shift-JIS in the first 4 KiB that tell the kind; a byte that converts to nothing after them.
for _ in $(seq 400); do printf 'ぎょうです\n'; done | to_shift_jis > "$dir/LATE.DOC"
printf 'X\x80Y\r\n' >> "$dir/LATE.DOC"

# ---- the kind of a text, from its first 4 KiB ----
sjis=$TEST_DIR/adapters/sjis
kinds=$TEST_DIR/kinds
mkdir -p "$kinds"
while IFS='|' read -r bytes kind what; do
    printf "$bytes" > "$kinds/text"
    [ "$("$sjis" kind "$kinds/text")" = "$kind" ] || fail "$what: $("$sjis" kind "$kinds/text"), expected $kind"
done <<'CASES'
|utf-8|an empty file
plain ASCII\r\n|utf-8|ASCII
\xe6\x97\xa5\xe6\x9c\xac|utf-8|UTF-8
\x93\xfa\x96\x7b\r\n|shift-jis|kanji
\xb6\xc0\xb6\xc5|shift-jis|half-width katakana alone
\x87\x40\x87\x5f\x87\x9a|shift-jis|the NEC row 13
\xfa\x5c\xed\x40|shift-jis|the IBM extensions and their NEC-selected forms
\xc0\xaf|shift-jis|an overlong UTF-8 slash: half-width katakana
\xed\xa0\x80|other|a UTF-8 surrogate, no CP932 either
caf\xe9 au lait|other|Latin-1
\x82\xa0\x00\x82\xa2|other|a NUL byte
\x82\xa0\x80|other|a byte that is no CP932
\x82|other|a lead byte cut off at the end of the file
CASES
# A character cut off at the end of the 4 KiB is taken whole.
{ head -c 4095 /dev/zero | tr '\0' a; printf '\x82\xa0'; } > "$kinds/text"
[ "$("$sjis" kind "$kinds/text")" = shift-jis ] || fail "a Shift-JIS character across the sample's end"
{ head -c 4094 /dev/zero | tr '\0' a; printf '\xe6\x97\xa5'; } > "$kinds/text"
[ "$("$sjis" kind "$kinds/text")" = utf-8 ] || fail "a UTF-8 character across the sample's end"

# The stand-ins: the pager keeps what it shows (the file named, else its input); the editor
# keeps the file it was given and applies the sed script $TEST_DIR/change when there is one.
stand_in pager "if [ \$# -gt 0 ]; then cat -- \"\$@\"; else cat; fi > '$TEST_DIR/paged'"
stand_in editor "cp -- \"\$1\" '$TEST_DIR/given'; [ ! -f '$TEST_DIR/change' ] || sed -i -f '$TEST_DIR/change' \"\$1\""
export PAGER=$TEST_DIR/bin/pager VISUAL=$TEST_DIR/bin/editor

# run KEYS FILE: a headless run starting on FILE.
run() {
    rm -f "$TEST_DIR/paged" "$TEST_DIR/given" "$TEST_DIR/child"
    "$QUEN" --headless --drive "A=$dir" --child-log "$TEST_DIR/child" --keys "$1" "$2" > "$out"
}
same_text() { [ "$1" = "$2" ] || fail "$3: got
$(printf '%s' "$1" | od -c | head -8)
  expected
$(printf '%s' "$2" | od -c | head -8)"; }

# ---- the viewer ----
run 't' "$dir/HELLO.DOC"
same_text "$(cat "$TEST_DIR/paged")"$'\n' "$hello_shown" "t on Shift-JIS text: UTF-8, CR LF as LF"
expect_runs "t on Shift-JIS text: the pager reads the text" "pager"
run 't' "$dir/LATE.DOC"
[ "$(tail -n 1 "$TEST_DIR/paged")" = 'X�Y' ] || fail "a byte that does not convert shows as a mark: $(tail -n 1 "$TEST_DIR/paged" | od -c)"
[ "$(sed -n 400p "$TEST_DIR/paged")" = 'ぎょうです' ] || fail "the lines before it are converted"
expect_runs "t on LATE.DOC" "pager"
for name in UTF8.TXT BIN.DAT; do
    run 't' "$dir/$name"
    cmp -s "$TEST_DIR/paged" "$dir/$name" || fail "t on $name: shown as it is"
    expect_runs "t on $name: the pager gets the file" "pager [$name]"
done
QUEN_SHIFT_JIS=off run 't' "$dir/HELLO.DOC"
expect_runs "QUEN_SHIFT_JIS=off: the pager gets the file" "pager [HELLO.DOC]"

# ---- Type in archives: made by jlha and zip, printed by lhasa and unzip, paged by miel ----
(cd "$dir" && jlha a1q "$TEST_DIR/TEST.LZH" HELLO.DOC UTF8.TXT BIN.DAT > /dev/null &&
    zip -q "$TEST_DIR/TEST.ZIP" HELLO.DOC UTF8.TXT BIN.DAT)
mv "$TEST_DIR/TEST.LZH" "$TEST_DIR/TEST.ZIP" "$dir"
for archive in TEST.LZH TEST.ZIP; do
    for row in 0 1 2; do
        keys='S-RET'
        for _ in $(seq "$row"); do keys="$keys DOWN"; done
        run "$keys T x ESC" "$dir/$archive"
        member=$(sed -n "$((row + 1))p" <<< $'HELLO.DOC\nUTF8.TXT\nBIN.DAT')
        case $member in
            HELLO.DOC) same_text "$(cat "$TEST_DIR/paged")"$'\n' "$hello_shown" "Type of $member in $archive" ;;
            *) cmp -s "$TEST_DIR/paged" "$dir/$member" || fail "Type of $member in $archive: as it is" ;;
        esac
        expect_runs "Type of $member in $archive: the pager reads it" "pager"
    done
done

# ---- the editor ----
mv "$dir/HELLO.DOC" "$dir/Hello Japan.doc"
chmod 640 "$dir/Hello Japan.doc"
cp "$dir/Hello Japan.doc" "$TEST_DIR/before"
inode() { stat -c %i "$dir/Hello Japan.doc"; }

# Unchanged: the file is not written at all.
rm -f "$TEST_DIR/change"
old_inode=$(inode)
run 'e' "$dir/Hello Japan.doc"
same_text "$(cat "$TEST_DIR/given")"$'\n' "$hello_shown" "e: the editor gets a UTF-8 copy"
[ "$(sed -n 's/^editor \[\(.*\)\]$/\1/p' "$runs")" != "$dir/Hello Japan.doc" ] || fail "e: the editor gets a copy, not the file"
grep -q '/Hello Japan.doc\]$' "$runs" || fail "e: the copy has the file's name: $(cat "$runs")"
rm -f "$runs"
cmp -s "$TEST_DIR/before" "$dir/Hello Japan.doc" && [ "$(inode)" = "$old_inode" ] || fail "e, no change: the file is not written"

# Changed: written back in Shift-JIS with CR LF, the mode and the name kept; the untouched
# lines keep their bytes.
printf 's/かなとカナ/ひらがなとカタカナ ｶﾅ ②/\n' > "$TEST_DIR/change"
run 'e' "$dir/Hello Japan.doc"
rm -f "$runs"
{ printf '%s' "$hello_text" | sed 's/かなとカナ/ひらがなとカタカナ ｶﾅ ②/' | to_shift_jis; printf 'NEC \x87\x9a\r\n'; } > "$TEST_DIR/expected"
cmp -s "$TEST_DIR/expected" "$dir/Hello Japan.doc" ||
    fail "e, changed: Shift-JIS with CR LF, untouched lines as they were: $(from_shift_jis "$dir/Hello Japan.doc" | od -c)"
[ "$(stat -c %a "$dir/Hello Japan.doc")" = 640 ] || fail "e, changed: the mode is kept"
[ "$(ls -A "$dir" | grep -c -i hello)" = 1 ] || fail "e, changed: one file, no leftovers: $(ls -A "$dir")"
compgen -G "$TMPDIR/quen-edit.*" > /dev/null && fail "e: the copies are removed once written back"
cp "$dir/Hello Japan.doc" "$TEST_DIR/before"

# expect_kept WHAT TEXT: the file is as it was, and the message names the edited copy,
# which holds TEXT (and is removed then).
expect_kept() {
    cmp -s "$TEST_DIR/before" "$dir/Hello Japan.doc" || fail "$1: the file is left as it was"
    local kept
    kept=$(sed -n 's/.*the edited copy is \(.*\)$/\1/p' "$TEST_DIR/child")
    [ -n "$kept" ] && grep -q "$2" "$kept" || fail "$1: the edited copy is kept at '$kept'"
    case $kept in
        "$TMPDIR"/quen-edit.*/copy/*) rm -rf "${kept%/copy/*}" ;;
        *) fail "$1: the edited copy is kept in its own directory: '$kept'" ;;
    esac
}

# A character with no Shift-JIS form: the file stays, the copy is kept and named.
printf 's/IBM/€ IBM/\n' > "$TEST_DIR/change"
run 'e' "$dir/Hello Japan.doc"
rm -f "$runs"
expect_line "$TEST_DIR/child" 'line 4 holds "€" \(U\+20AC\), which has no Shift-JIS form' "e, no Shift-JIS form: the message"
expect_kept "e, no Shift-JIS form" '€ IBM'

# An editor that ends with an error: the changes are not written back.
stand_in failing_editor "sed -i s/IBM/ibm/ \"\$1\"; exit 3"
VISUAL=$TEST_DIR/bin/failing_editor run 'e' "$dir/Hello Japan.doc"
rm -f "$runs"
expect_line "$TEST_DIR/child" 'the editor ended with status 3; ' "e, the editor fails: the message"
expect_kept "e, the editor fails" 'ibm'

# UTF-8 text and QUEN_SHIFT_JIS=off: the editor gets the file itself.
rm -f "$TEST_DIR/change"
run 'e' "$dir/UTF8.TXT"
expect_runs "e on UTF-8 text" "editor [UTF8.TXT]"
QUEN_SHIFT_JIS=off run 'e' "$dir/Hello Japan.doc"
expect_runs "e with QUEN_SHIFT_JIS=off" "editor [Hello Japan.doc]"

# A pager or editor that crashes or is not found keeps its messages on the screen with the
# pause, as for any other text; the file stays as it was.
stand_in crashing 'kill -SEGV $$'
while IFS='|' read -r key variable program what; do
    env "$variable=$program" "$QUEN" --headless --drive "A=$dir" --child-log /dev/null --keys "$key SCREEN x" \
        "$dir/Hello Japan.doc" > "$out"
    screen 1 "$out" | matches '^Hit Any Key !' || fail "$what: the pause"
    cmp -s "$TEST_DIR/before" "$dir/Hello Japan.doc" || fail "$what: the file is left as it was"
done <<CASES
t|PAGER|$TEST_DIR/bin/crashing|a pager that crashes on Shift-JIS text
e|VISUAL|$TEST_DIR/bin/crashing|an editor that crashes on Shift-JIS text
e|VISUAL|$TEST_DIR/no-such-editor|an editor that is not found
CASES
rm -f "$runs"

# ---- the search: a typed word in both encodings, the lines in UTF-8 ----
rm "$dir"/{BIN.DAT,LATE.DOC,TEST.LZH,TEST.ZIP}
run 'HOMECLR g "日本語" RET x x' "$dir/UTF8.TXT"
expect_line "$TEST_DIR/child" '^日本語のテキスト、ひらがなとカタカナ ｶﾅ ②$' "g finds the word in Shift-JIS text"
expect_line "$TEST_DIR/child" '^UTF-8 の日本語$' "g finds the word in UTF-8 text"
run 'g "ｱｲｳ" RET x' "$dir/Hello Japan.doc"
[ "$(cat "$TEST_DIR/child")" = '半角ｶﾀｶﾅ ｱｲｳｴｵ' ] || fail "g finds half-width katakana: $(cat "$TEST_DIR/child")"
QUEN_SHIFT_JIS=off run 'g "ｱｲｳ" RET x' "$dir/Hello Japan.doc"
[ -z "$(cat "$TEST_DIR/child")" ] || fail "g with QUEN_SHIFT_JIS=off: the bytes only"

finish
