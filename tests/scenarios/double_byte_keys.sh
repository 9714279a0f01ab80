#!/bin/bash
# A double-byte character typed in the list or at a question is one key: its trail byte is
# never read as a letter command (ヅ is 83h 64h 'd', テ 83h 65h 'e', ス 83h 58h 'X').
source "$(dirname "$0")/../support/scenario.sh"
mkdir -p "$TEST_DIR/bin" "$TEST_DIR/files"
export PATH=$TEST_DIR/bin:$PATH
# The adapters edit and miel come first on the children's PATH and hand over to these.
export VISUAL=$TEST_DIR/bin/edit PAGER=$TEST_DIR/bin/miel
unset EDITOR
log=$TEST_DIR/runs
for name in edit miel; do
    printf '#!/bin/sh\necho %s "$@" >> %s\n' "$name" "$log" > "$TEST_DIR/bin/$name"
    chmod +x "$TEST_DIR/bin/$name"
done

for character in ヅ テ ス; do
    echo keep > "$TEST_DIR/files/victim.txt"
    rm -f "$log"
    out=$TEST_DIR/out.$character
    "$QUEN" --headless --drive A="$TEST_DIR/files" --child-log /dev/null \
        --keys "DOWN \"$character\" SCREEN y" "$TEST_DIR/files" > "$out" || fail "$character: exit code"
    first=$(screen 1 "$out")
    echo "$first" | matches 'OK (y/n)' && fail "$character: a question was asked"
    [ -f "$TEST_DIR/files/victim.txt" ] || fail "$character: the file was deleted"
    [ -f "$log" ] && fail "$character: a program ran: $(cat "$log")"
done

# At the yes/no question the character is one answer (no); its trail byte does not go on to
# the list as a command.
echo keep > "$TEST_DIR/files/victim.txt"
out=$TEST_DIR/out.question
"$QUEN" --headless --drive A="$TEST_DIR/files" --child-log /dev/null \
    --keys "DOWN d \"ヅ\" SCREEN" "$TEST_DIR/files" > "$out" || fail "question: exit code"
[ -f "$TEST_DIR/files/victim.txt" ] || fail "question: the file was deleted"
screen 1 "$out" | matches 'OK (y/n)' && fail "question: the trail byte asked again"

finish
