#!/bin/bash
# The terminal frontend in a real terminal (tmux): the screen drawn through the console
# primitives, a modified function key, a held modifier reported with the kitty keyboard
# protocol, and the terminal settings given back unchanged at exit.
source "$(dirname "$0")/../support/scenario.sh"
command -v tmux >/dev/null || { fail "tmux is not installed"; finish; }

export TMUX_TMPDIR=$TEST_DIR
session=quen
trap 'tmux kill-server 2>/dev/null; rm -rf "$TEST_DIR"' EXIT
tmux -f /dev/null new-session -d -s $session -x 100 -y 30 "env -i PATH=$PATH TERM=tmux-256color bash --norc --noprofile"

pane() { tmux capture-pane -t $session -p; }

# wait_for REGEX DESCRIPTION: polls the pane until a line matches (at most 20 s).
wait_for() {
    for _ in $(seq 200); do
        pane | grep -Eq -- "$1" && return 0
        sleep 0.1
    done
    fail "$2: the pane never showed '$1'"
    pane | sed 's/^/    /' >&2
    return 1
}

tmux send-keys -t $session "stty -g > $TEST_DIR/before; '$QUEN'; echo exit=\$?; stty -g > $TEST_DIR/after" Enter
wait_for 'Console check' "start-up screen"
wait_for '└─+┘' "the frame is drawn with box-drawing characters"

# Shift+F3 as xterm sends it (CSI 1;2R).
tmux send-keys -t $session S-F3
wait_for 'last function:  S-f3' "Shift+F3 is SHIFT+f3"

# Left Shift held down, then released (kitty keyboard protocol key events).
tmux send-keys -t $session -H 1b 5b 35 37 34 34 31 3b 32 75
wait_for 'key bank     :  1 SHIFT' "a held Shift is the SHIFT bank"
wait_for '^ S-f1 +S-f2' "the label row follows the held Shift"
tmux send-keys -t $session -H 1b 5b 35 37 34 34 31 3b 31 3a 33 75
wait_for 'key bank     :  0 none' "releasing Shift"

# The headless frontend prints the same screen for the same state.
"$QUEN" --headless --keys 'S-F3' > "$TEST_DIR/headless"
for row in 1 2 3 11 25; do
    expected=$(screen 1 "$TEST_DIR/headless" | sed -n "${row}p")
    actual=$(pane | sed -n "${row}p" | sed 's/ *$//')
    [ "$expected" = "$actual" ] || fail "row $row differs: headless '$expected', terminal '$actual'"
done

tmux send-keys -t $session Escape
wait_for '^exit=0' "ESC ends the program with exit code 0"
for _ in $(seq 50); do [ -s "$TEST_DIR/after" ] && break; sleep 0.1; done
cmp -s "$TEST_DIR/before" "$TEST_DIR/after" || fail "terminal settings changed: $(cat "$TEST_DIR/before") -> $(cat "$TEST_DIR/after")"

# A stop (SIGTSTP) and SIGTERM give the terminal back too. The program runs under a
# non-interactive shell here, so the stop leaves the terminal to us to look at.
rm -f "$TEST_DIR/after"
tty=$(tmux display -p -t $session '#{pane_tty}')
tmux send-keys -t $session "clear; bash -c \"'$QUEN'; stty -g > $TEST_DIR/after; echo back\"" Enter
wait_for 'Console check' "second start"
pkill -TSTP -xf "$QUEN"
for _ in $(seq 50); do pane | grep -q 'Console check' || break; sleep 0.1; done
pane | grep -q 'Console check' && fail "the alternate screen was not left on SIGTSTP"
[ "$(stty -F "$tty" -g)" = "$(cat "$TEST_DIR/before")" ] || fail "terminal settings not restored on SIGTSTP"
pkill -CONT -xf "$QUEN"
wait_for 'Console check' "the screen is repainted after SIGCONT"
pkill -TERM -xf "$QUEN"
wait_for '^back' "SIGTERM ends the program"
for _ in $(seq 50); do [ -s "$TEST_DIR/after" ] && break; sleep 0.1; done
cmp -s "$TEST_DIR/before" "$TEST_DIR/after" || fail "terminal settings changed after SIGTERM"
pane | grep -q 'Console check' && fail "the alternate screen was not left after SIGTERM"

finish
