#!/bin/bash
# The key help of the list (HELP or ?): a box of the keys and their commands, the function
# keys with the labels of their banks, paged with ROLL UP and ROLL DOWN, closed with ESC. And
# the keys of a prompt: HOME/CLR and HELP to the ends of the text, control characters kept out.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
dir=$TEST_DIR/files
mkdir -p "$dir"
echo a > "$dir/a.txt"
run() { "$QUEN" --headless --drive "A=$dir" "$@" > "$out"; }
trimmed() { sed 's/^ *//; s/ *$//'; }

# The labels of bank 0, SHIFT and CTRL as the label row shows them (screens 1-3), against the
# function-key lines of the key help (screen 4).
run --keys 'SCREEN +SHIFT SCREEN -SHIFT +CTRL SCREEN -CTRL HELP SCREEN ROLLUP SCREEN ROLLUP SCREEN ROLLDOWN SCREEN ESC SCREEN'
for k in $(seq 0 9); do
    column=$((4 + 7 * k + 3 * (k / 5)))
    expected=""
    for bank in 1 2 3; do
        label=$(cells "$(screen $bank "$out" | sed -n 25p)" "$column" 6 | trimmed)
        expected="$expected|$label"
    done
    line=$(screen 4 "$out" | grep -E "^ │ f$((k + 1)) " | head -1)
    shown=$(echo "${line:19:52}" | sed 's/| SHIFT:/|/; s/| CTRL:/|/; s/ *│$//' | tr -s ' ' | sed 's/ *| */|/g' | trimmed)
    [ "|$shown" = "$(echo "$expected" | tr -s ' ')" ] ||
        fail "f$((k + 1)) in the key help reads '$shown', the label rows '$expected'"
done
screen 4 "$out" | matches 'Keys of the List  1/' || fail "HELP opens the key help on its first page"
screen 5 "$out" | matches 'Keys of the List  2/' || fail "ROLL UP turns to the second page"
screen 5 "$out" | matches -E '^ │ RETURN +open' || fail "the second page lists RETURN"
screen 6 "$out" | matches 'Keys of the List  3/' || fail "ROLL UP again: the third page"
screen 7 "$out" | matches 'Keys of the List  2/' || fail "ROLL DOWN turns back"
screen 8 "$out" | matches 'Keys of the List' && fail "ESC closes the key help"
screen 8 "$out" | matches -E '^  A +\.TXT' || fail "the list is drawn again under the closed box"
[[ "$(screen 8 "$out" | sed -n 23p)" =~ ^─{80}$ ]] || fail "the list's bottom rule stays"

# ? opens it too, at 20 lines as well; every key it lists is one the list takes.
run --lines 20 --keys '? SCREEN ESC'
screen 1 "$out" | matches 'Keys of the List  1/' || fail "? opens the key help at 20 lines"
[[ "$(screen 1 "$out" | sed -n 18p)" =~ ^─{80}$ ]] || fail "the box ends above the bottom rule at 20 lines"
run --keys '0 SCREEN'
grep -q '^beeps 1$' "$out" || fail "a key the key help does not list beeps"

# ---- the keys of a prompt ----
# CTRL+U and CTRL+A are no text; HOME/CLR and HELP go to the start and the end.
run --keys 'm "ew" HOMECLR "n" HELP "x" C-u C-a RET RET'
[ -d "$dir/newx" ] || fail "HOME/CLR and HELP at the make-directory prompt: $(ls "$dir" | tr '\n' ' ')"
ls "$dir" | matches "$(printf '\025')" && fail "CTRL+U became part of a name"
finish
