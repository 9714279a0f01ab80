#!/bin/bash
# Outside programs in a real terminal (tmux): the editor gets the terminal and the screen comes
# back whole, a typed command's output stays visible until a key, and prompt answers are
# offered again after a restart.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
mkdir -p "$TEST_DIR/bin" "$TEST_DIR/files"
printf '#!/bin/sh\necho "editing $1"\nread answer\n' > "$TEST_DIR/bin/edit"
chmod +x "$TEST_DIR/bin/edit"
echo hello > "$TEST_DIR/files/a.txt"
cd "$TEST_DIR/files"
# The adapter edit comes first on the children's PATH and hands over to $VISUAL.
tmux_session programs "env -i PATH=$TEST_DIR/bin:$PATH VISUAL=$TEST_DIR/bin/edit TERM=tmux-256color HOME=$TEST_DIR bash --norc --noprofile"

tmux send-keys -t $session "'$QUEN'" Enter
wait_for '^  A +\.TXT +6 ' "the directory is listed"
before=$(pane | sed -n '6,22p')

# E: the editor owns the terminal; when it ends the list is drawn again, whole.
tmux send-keys -t $session Down e
wait_for '^editing a\.txt' "the editor runs on the cursor file"
tmux send-keys -t $session Enter
wait_for 'QUEN Ver 4.30' "the screen comes back after the editor"
[ "$(pane | sed -n '6,22p')" = "$before" ] || fail "the list is not intact after the editor"

# H: the output stays on the terminal with the pause after it.
tmux send-keys -t $session h
wait_for '\[Dos Command\] >' "H asks for a command"
tmux send-keys -t $session "echo one; echo two | tr t T" Enter
wait_for '^Two$' "the typed line runs through the shell, pipe included"
wait_for 'Hit Any Key !' "and QUEN waits for a key"
pane | matches '^one$' || fail "the output stays visible while QUEN waits"
tmux send-keys -t $session x
wait_for 'QUEN Ver 4.30' "a key brings the list back"

# Quit, start again: UP at the prompt offers the answer of the previous run.
tmux send-keys -t $session Escape
wait_for 'Quit Quen   OK' "the quit question"
tmux send-keys -t $session Enter
wait_for '^bash' "back at the shell"
tmux send-keys -t $session "'$QUEN'" Enter
wait_for 'QUEN Ver 4.30' "second start"
tmux send-keys -t $session h
wait_for '\[Dos Command\] >' "H asks again"
tmux send-keys -t $session Up
wait_for ' 0: +echo one; echo two' "UP offers the previous run's answer"
tmux send-keys -t $session Escape Escape
finish
