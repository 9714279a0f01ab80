#!/bin/bash
# Shift-JIS text in a real terminal (tmux): less shows a Shift-JIS file in UTF-8 from its
# pipe and takes its keys from the terminal; an edit that cannot be written back keeps its
# message on the screen until RETURN, and the file stays as it was.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
mkdir -p "$TEST_DIR/bin" "$TEST_DIR/files"
file=$TEST_DIR/files/HELLO.DOC
python3 -c 'import sys; open(sys.argv[1], "wb").write("日本語のテキスト\r\n半角ｶﾀｶﾅ ①㍉\r\n".encode("cp932"))' "$file"
cp "$file" "$TEST_DIR/before"
# The editor puts in a character that has no Shift-JIS form.
printf '#!/bin/sh\nsed -i "s/テキスト/€/" "$1"\n' > "$TEST_DIR/bin/editor"
chmod +x "$TEST_DIR/bin/editor"
cd "$TEST_DIR/files"
tmux_session sjis "env -i PATH=$TEST_DIR/bin:$PATH TMPDIR=$TEST_DIR PAGER=less VISUAL=$TEST_DIR/bin/editor LC_ALL=C.UTF-8 TERM=tmux-256color HOME=$TEST_DIR bash --norc --noprofile"

tmux send-keys -t $session "'$QUEN' '$file'" Enter
wait_for 'QUEN Ver 4.30' "the directory is listed"

# T: less gets the text in UTF-8, CR LF as line ends; q brings the list back.
tmux send-keys -t $session t
wait_for '^日本語のテキスト$' "less shows the text in UTF-8"
pane | matches '^半角ｶﾀｶﾅ ①㍉$' || fail "half-width katakana and the NEC specials, no CR shown: $(pane | sed -n 2p)"
tmux send-keys -t $session q
wait_for 'QUEN Ver 4.30' "q leaves the pager"

# E: the write-back is refused; the message waits for RETURN.
tmux send-keys -t $session e
wait_for 'press RETURN to go back' "the refusal waits for RETURN"
pane | matches 'line 1 holds "€" (U+20AC), which has no Shift-JIS form' || fail "the refusal names the line and the character"
pane | matches 'QUEN Ver 4.30' && fail "the list does not cover the message"
tmux send-keys -t $session Enter
wait_for 'QUEN Ver 4.30' "RETURN brings the list back"
cmp -s "$file" "$TEST_DIR/before" || fail "the file is left as it was"
tmux send-keys -t $session Escape Enter
finish
