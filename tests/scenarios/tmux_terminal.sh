#!/bin/bash
# The terminal frontend in a real terminal (tmux): the file list drawn through the console
# primitives, a modified function key, a held modifier reported with the kitty keyboard
# protocol, and the terminal settings given back unchanged at exit.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/tmux_session.sh"
mkdir -p "$TEST_DIR/files/sub"
echo hello > "$TEST_DIR/files/a.txt"
cd "$TEST_DIR/files"
tmux_session quen "env -i PATH=$PATH TERM=tmux-256color bash --norc --noprofile"

tmux send-keys -t $session "stty -g > $TEST_DIR/before; '$QUEN'; echo exit=\$?; stty -g > $TEST_DIR/after" Enter
wait_for 'QUEN Ver 4.30' "start-up screen"
wait_for '└─+ \[\[ ARCHIVER' "the frame is drawn with box-drawing characters"
wait_for '^  A +\.TXT +6 ' "the directory is listed"

tmux send-keys -t $session DOWN
wait_for 'File:  A +\.TXT' "DOWN moves the cursor"

# Left Shift held down, then released (kitty keyboard protocol key events).
tmux send-keys -t $session -H 1b 5b 35 37 34 34 31 3b 32 75
wait_for 'Logdsk Makdir +Copy' "the label row follows the held Shift"
tmux send-keys -t $session -H 1b 5b 35 37 34 34 31 3b 31 3a 33 75
wait_for 'TEXT +Docmnt Packed' "releasing Shift"
tmux send-keys -t $session S-F3
wait_for '\[Copy\] Input Drive, Path >' "Shift+F3 (CSI 1;2R) is SHIFT+f3: the copy prompt"
tmux send-keys -t $session Escape
wait_for 'TEXT +Docmnt Packed' "ESC cancels the prompt"

# The headless frontend prints the same list for the same state.
env -i PATH="$PATH" "$QUEN" --headless --keys 'DOWN' > "$TEST_DIR/headless"
for row in 3 6 7 8 25; do
    expected=$(screen 1 "$TEST_DIR/headless" | sed -n "${row}p")
    actual=$(pane | sed -n "${row}p" | sed 's/ *$//')
    [ "$expected" = "$actual" ] || fail "row $row differs: headless '$expected', terminal '$actual'"
done

tmux send-keys -t $session Escape
wait_for 'Quit Quen   OK' "ESC asks whether to quit"
tmux send-keys -t $session Enter
wait_for '^exit=0' "RETURN quits with exit code 0"
for _ in $(seq 50); do [ -s "$TEST_DIR/after" ] && break; sleep 0.1; done
cmp -s "$TEST_DIR/before" "$TEST_DIR/after" || fail "terminal settings changed: $(cat "$TEST_DIR/before") -> $(cat "$TEST_DIR/after")"

# A stop (SIGTSTP) and SIGTERM give the terminal back too. The program runs under a
# non-interactive shell here, so the stop leaves the terminal to us to look at.
rm -f "$TEST_DIR/after"
tty=$(tmux display -p -t $session '#{pane_tty}')
tmux send-keys -t $session "clear; bash -c \"'$QUEN'; stty -g > $TEST_DIR/after; echo back\"" Enter
wait_for 'QUEN Ver 4.30' "second start"
pkill -TSTP -xf "$QUEN"
for _ in $(seq 50); do pane | matches 'QUEN Ver 4.30' || break; sleep 0.1; done
pane | matches 'QUEN Ver 4.30' && fail "the alternate screen was not left on SIGTSTP"
[ "$(stty -F "$tty" -g)" = "$(cat "$TEST_DIR/before")" ] || fail "terminal settings not restored on SIGTSTP"
pkill -CONT -xf "$QUEN"
wait_for 'QUEN Ver 4.30' "the screen is repainted after SIGCONT"
pkill -TERM -xf "$QUEN"
wait_for '^back' "SIGTERM ends the program"
for _ in $(seq 50); do [ -s "$TEST_DIR/after" ] && break; sleep 0.1; done
cmp -s "$TEST_DIR/before" "$TEST_DIR/after" || fail "terminal settings changed after SIGTERM"
pane | matches 'QUEN Ver 4.30' && fail "the alternate screen was not left after SIGTERM"

finish
