#!/bin/bash
# The terminal's suspend key in a real terminal (tmux): Ctrl+Z in the file list stops QUEN and
# gives the shell the terminal as it was; fg brings the list back whole, and keys work. A
# modifier held when the key came (reported with the kitty keyboard protocol) is not taken
# as still held after fg.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
mkdir -p "$TEST_DIR/files"
echo hello > "$TEST_DIR/files/a.txt"
cd "$TEST_DIR/files"
tmux_session suspend "env -i PATH=$PATH TERM=tmux-256color HOME=$TEST_DIR PS1='shell> ' bash --norc --noprofile"
wait_for '^shell>' "the shell starts"
tmux send-keys -t $session "stty -g > '$TEST_DIR/before'; '$QUEN'" Enter
wait_for '^  A +\.TXT +6 ' "the directory is listed"

# suspend_and_continue KEYS...: KEYS stop QUEN, the shell has the terminal in its own modes,
# and fg continues QUEN on a cleared terminal.
suspend_and_continue() {
    rm -f "$TEST_DIR/during"
    tmux send-keys -t $session "$@"
    wait_for '^shell>' "the suspend key gives the terminal back to the shell"
    wait_until 5 stopped "$QUEN" || fail "QUEN is stopped"
    tmux send-keys -t $session "stty -g > '$TEST_DIR/during'" Enter
    wait_until 5 test -s "$TEST_DIR/during" || fail "the shell runs commands while QUEN is stopped"
    cmp -s "$TEST_DIR/before" "$TEST_DIR/during" || fail "the terminal modes are not the shell's while QUEN is stopped"
    tmux send-keys -t $session "clear; fg" Enter
    wait_for 'QUEN Ver 4.30' "fg brings QUEN back"
    wait_for '^  A +\.TXT +6 ' "the list is drawn again"
    wait_for 'TEXT +Docmnt Packed' "the label row of no modifier is drawn again"
}

suspend_and_continue C-z
tmux send-keys -t $session Down
wait_for 'File:  A +\.TXT' "DOWN moves the cursor after fg"

# Left Ctrl held down (kitty), then Ctrl+Z (kitty): Ctrl is released while QUEN is stopped.
tmux send-keys -t $session -H 1b 5b 35 37 34 34 32 3b 35 75
wait_for 'Freeze recFrz selfEx' "the label row follows the held Ctrl"
suspend_and_continue -H 1b 5b 31 32 32 3b 35 75
tmux send-keys -t $session Up
wait_for 'File:  \.\. +<mother>' "UP moves the cursor after fg"

tmux send-keys -t $session Escape
wait_for 'Quit Quen   OK' "ESC asks whether to quit"
tmux send-keys -t $session Enter
wait_for '^shell>' "QUEN quits"

# With no shell to continue it (QUEN is the terminal's own program), Ctrl+Z does not stop
# QUEN: the list stays and keys work.
tmux_session alone "env -i PATH=$PATH TERM=tmux-256color '$QUEN'"
wait_for '^  A +\.TXT +6 ' "QUEN alone lists the directory"
tmux send-keys -t $session C-z
sleep 0.5
stopped "$QUEN" && fail "QUEN alone is stopped"
tmux send-keys -t $session Down
wait_for 'File:  A +\.TXT' "DOWN moves the cursor after Ctrl+Z with no shell"
wait_for 'TEXT +Docmnt Packed' "the label row is drawn"
finish
