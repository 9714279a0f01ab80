#!/bin/bash
# Execute, edit, view, grep and the DOS command, against stand-in programs on PATH that write
# down the arguments they were given.
source "$(dirname "$0")/../support/scenario.sh"
dir=$TEST_DIR/files
bin=$TEST_DIR/bin
log=$TEST_DIR/calls
mkdir -p "$dir" "$bin"
for program in edit miel grep; do
    printf '#!/bin/sh\necho "%s $*" >> "%s"\n' "$program" "$log" > "$bin/$program"
    chmod +x "$bin/$program"
done
printf '#!/bin/sh\necho "game $*" >> "%s"\n' "$log" > "$dir/game.exe"
chmod +x "$dir/game.exe"
echo alpha > "$dir/a.txt"
echo beta > "$dir/b.txt"
echo "a long name" > "$dir/long file name.doc"
# The adapters edit and miel come first on the children's PATH and hand over to these.
export VISUAL=$bin/edit PAGER=$bin/miel
unset EDITOR
run() { PATH="$bin:$PATH" "$QUEN" --headless --drive "A=$dir" --child-log "$TEST_DIR/child" --keys "$1" > "$TEST_DIR/out"; }
calls() { cat "$log" 2>/dev/null; rm -f "$log"; }

# Rows at the root: A:, A.TXT, B.TXT, GAME.EXE, LONGFI~1.DOC (directory order is host order).
run 'DOWN e'
[ "$(calls)" = "edit a.txt" ] || fail "E runs the editor on the cursor file"

run 'DOWN DOWN t'
[ "$(calls)" = "miel b.txt" ] || fail "T runs the viewer on the cursor file"

run 'DOWN DOWN DOWN DOWN t'
[ "$(calls)" = "miel long file name.doc" ] || fail "an alias reaches the program as its long host name"

# Marks 0 on B.TXT and 1 on A.TXT: B.TXT is searched first; the marks stay.
run 'DOWN DOWN SPC UP UP SPC g "beta" RET x x'
[ "$(calls)" = "$(printf 'grep beta b.txt\ngrep beta a.txt')" ] || fail "grep in mark order"
expect_line "$TEST_DIR/out" 'Marked Files:    2' "the marks stay after grep"

# Nothing marked: only the cursor file, left unmarked.
run 'DOWN g "alpha" RET x'
[ "$(calls)" = "grep alpha a.txt" ] || fail "grep on the cursor file"
expect_line "$TEST_DIR/out" 'Marked Files:    0' "the cursor file is unmarked again"

# X on a program presets its name and a blank; the typed arguments follow.
run 'DOWN DOWN DOWN x "one two" RET RET x'
[ "$(calls)" = "game one two" ] || fail "X runs the program with the typed arguments"

# X with a file marked only double-beeps.
run 'DOWN SPC DOWN x'
[ -z "$(calls)" ] || fail "X with marks runs nothing"
expect_line "$TEST_DIR/out" '^beeps 2$' "X with marks double-beeps"

# H: a pipe the user typed works, and QUEN waits for a key.
run 'h "echo hi | tr h H > out.txt" RET x'
[ "$(cat "$dir/out.txt" 2>/dev/null)" = "Hi" ] || fail "H runs the typed line through the shell"

# E on a read-only file double-beeps.
chmod a-w "$dir/b.txt"
run 'DOWN DOWN e'
[ -z "$(calls)" ] || fail "E on a read-only file runs nothing"
chmod u+w "$dir/b.txt"

# H: a listed name glued to a shell operator is the file, never shell code.
echo listed > "$dir/\$(date)"
rm -f "$TEST_DIR/child"
run 'h "cat<$(DATE)" RET x'
[ "$(cat "$TEST_DIR/child")" = "listed" ] || fail "cat<\$(DATE) reads the file named \$(date)"
rm "$dir/\$(date)"

# G with the real grep: the search word reaches it as one literal argument, whatever it holds.
words=$TEST_DIR/words
mkdir -p "$words"
printf '%s\n' 'CFLAGS = -O2' '	$(CC) -o x x.c' "it's \"odd\" \$x \`id\`" '$(touch PWNED)' '--include=* here' > "$words/makefile"
for word in '$(CC)' '-O2' '--include=*' "it's \"odd\" \$x \`id\`" '$(touch PWNED)'; do
    script="g \"$(printf '%s' "$word" | sed 's/[\\"]/\\&/g')\" RET x"
    (cd "$words" && PATH=/usr/bin:/bin "$QUEN" --headless --drive "A=$words" --child-log "$TEST_DIR/grep.log" \
        --keys "$script" "$words/makefile" > /dev/null)
    [ "$(cat "$TEST_DIR/grep.log")" = "$(grep -F -- "$word" "$words/makefile")" ] ||
        { fail "grep searches for $word"; sed 's/^/    /' "$TEST_DIR/grep.log" >&2; }
    rm -f "$TEST_DIR/grep.log"
done
[ ! -e "$words/PWNED" ] || fail "a search word runs nothing"

# A program that fails keeps its messages on the screen with the pause, though E and T have
# none: not found, not runnable, ended by a signal. A plain error exit leaves no pause. The
# adapters edit and miel hand over to $VISUAL and $PAGER, the programs of $failing.
failing=$TEST_DIR/failing
mkdir -p "$failing"
while IFS='|' read -r key program body pause what; do
    rm -f "$failing"/* "$TEST_DIR/child"
    if [ "$body" = "-" ]; then
        printf 'not a program\n' > "$failing/$program"
    elif [ -n "$body" ]; then
        printf '#!/bin/sh\necho "%s ran"\n%s\n' "$program" "$body" > "$failing/$program"
        chmod +x "$failing/$program"
    fi
    (cd "$dir" && PATH="$failing:/usr/bin:/bin" VISUAL="$failing/edit" PAGER="$failing/miel" "$QUEN" --headless --drive "A=$dir" --child-log "$TEST_DIR/child" \
        --keys "DOWN $key SCREEN x" > "$TEST_DIR/out")
    screen 1 "$TEST_DIR/out" > "$TEST_DIR/screen"
    if [ "$pause" = yes ]; then
        expect_line "$TEST_DIR/screen" '^Hit Any Key !' "$what: the pause"
        [ -s "$TEST_DIR/child" ] || fail "$what: the program's messages"
    else
        grep -q 'Hit Any Key' "$TEST_DIR/screen" && fail "$what: no pause after a plain error exit"
        expect_line "$TEST_DIR/screen" 'QUEN Ver 4.30' "$what: the list at once"
    fi
done <<'CASES'
e|edit||yes|no editor
t|miel||yes|no viewer
e|edit|-|yes|an editor that cannot run
t|miel|kill -SEGV $$|yes|a viewer that crashes
e|edit|exit 1|no|an editor that ends with an error
CASES

# H pauses anyway: a failed command pauses once.
run 'h "no-such-program" RET SCREEN x SCREEN'
screen 1 "$TEST_DIR/out" > "$TEST_DIR/screen"
expect_line "$TEST_DIR/screen" '^Hit Any Key !' "H pauses after a failed command"
screen 2 "$TEST_DIR/out" > "$TEST_DIR/screen"
expect_line "$TEST_DIR/screen" 'QUEN Ver 4.30' "one key after a failed command brings the list back"

finish
