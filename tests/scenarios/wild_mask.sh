#!/bin/bash
# The wild-card mask through the headless frontend: f·10 or w asks for NAME.EXT on the message
# line; an answer without a dot is asked again, ESC changes nothing.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
dir=$TEST_DIR/files
mkdir -p "$dir/SUB"
touch "$dir/A.DOC" "$dir/B.DOC" "$dir/C.TXT" "$dir/README" "$dir/NOTE.DO"
run() { "$QUEN" --headless --drive "A=$dir" --keys "$1" > "$out"; }
# The names listed on screen N (directories included, the drive row left out).
names() { screen "$1" "$out" | sed -n '6,22p' | cut -c3-14 | sed 's/ *$//' | grep -v -e '^A:' -e '^$' | sort | tr '\n' ' '; }
row() { screen "$1" "$out" | sed -n "$(($2 + 1))p"; }
beeps() { screen "$1" "$out" | grep '^beeps ' | cut -d' ' -f2; }
mask() { cells "$(row "$1" 3)" 61 18; }
everything="A       .DOC B       .DOC C       .TXT NOTE    .DO README SUB "

# f·10, an answer, RETURN
run 'F10 SCREEN "*.DOC" RET WAIT:1 SCREEN'
[ "$(row 1 23)" = "  [Wild card] Input Entry >" ] || fail "the question on the message line: $(row 1 23)"
screen 1 "$out" | matches '^cursor 28 23 visible$' || fail "the cursor after the question"
[ "$(names 2)" = "A       .DOC B       .DOC SUB " ] || fail "*.DOC lists: $(names 2)"
[ "$(mask 2)" = "Mask:        *.DOC" ] || fail "the mask name: $(mask 2)"
[ "$(row 2 23)" = "" ] || fail "the message line is cleared: $(row 2 23)"
[ "$(beeps 2)" = 0 ] || fail "an accepted answer does not beep"

# w, lower case answers are upper-cased; ? and * in the name
run 'w "r*.?" RET WAIT:1 SCREEN'
[ "$(names 1)" = "SUB " ] || fail "r*.? lists only directories: $(names 1)"
run 'w "*.d?" RET WAIT:1 SCREEN'
[ "$(names 1)" = "NOTE    .DO SUB " ] || fail "*.d? lists: $(names 1)"
[ "$(mask 1)" = "Mask:         *.D?" ] || fail "the mask name upper-cased: $(mask 1)"

# no dot: a double beep and the question again
run 'F10 "readme" RET SCREEN "*.txt" RET WAIT:1 SCREEN'
[ "$(beeps 1)" = 2 ] || fail "an answer without a dot double-beeps: $(beeps 1)"
[ "$(row 1 23)" = "  [Wild card] Input Entry >" ] || fail "asked again with an empty answer: $(row 1 23)"
[ "$(names 2)" = "C       .TXT SUB " ] || fail "the second answer is taken: $(names 2)"

# longer than 12 characters: asked again
run 'F10 "ABCDEFGHIJ.DOC" RET SCREEN ESC WAIT:1 SCREEN'
[ "$(beeps 1)" = 2 ] || fail "a 14-character answer double-beeps: $(beeps 1)"

# ESC: a double beep, nothing changes (a mask set before stays)
run 'F10 SCREEN ESC WAIT:1 SCREEN'
[ "$(beeps 2)" = 2 ] || fail "ESC double-beeps: $(beeps 2)"
[ "$(names 2)" = "$everything" ] || fail "ESC keeps the list: $(names 2)"
[ "$(mask 2)" = "Mask:        *.*  " ] || fail "ESC keeps the mask: $(mask 2)"
[ "$(row 2 23)" = "" ] || fail "ESC clears the message line: $(row 2 23)"
run 'F10 "*.DOC" RET WAIT:1 F10 "x.y" ESC WAIT:1 SCREEN'
[ "$(names 1)" = "A       .DOC B       .DOC SUB " ] || fail "ESC keeps the mask set before: $(names 1)"
[ "$(mask 1)" = "Mask:        *.DOC" ] || fail "ESC keeps the mask name: $(mask 1)"

# f·1 goes back to every file
run 'F10 "*.DOC" RET WAIT:1 F1 WAIT:1 SCREEN'
[ "$(names 1)" = "$everything" ] || fail "f·1 after the wild-card mask: $(names 1)"

finish
