#!/bin/bash
# Archives past the old limits, browsed through the headless frontend with the real adapters:
# a level of 5,000 members, every one reachable and acting on its own member, and directories
# nested 200 deep, every level entered and left.
source "$(dirname "$0")/../support/scenario.sh"
out=$TEST_DIR/out
child=$TEST_DIR/child

# browse DIR KEYS ARCHIVE: a headless run on drive A: = DIR, starting on DIR/ARCHIVE.
browse() {
    : > "$child"
    "$QUEN" --headless --drive "A=$1" --child-log "$child" --keys "$2" "$1/$3" > "$out"
}
list_of() { screen "$1" "$out" | sed -n '6,22p' | sed '/^$/d'; }
# The names of the list rows of screen N.
names_of() { list_of "$1" | cut -c 3-14 | sed 's/ *$//'; }
page_of() { screen "$1" "$out" | sed -n '5s/.*Page: *\([0-9]*\) \/ *\([0-9]*\).*/\1\/\2/p'; }
beeps_of() { screen "$1" "$out" | sed -n 's/^beeps //p'; }
# repeat N KEY: KEY N times, as script tokens.
repeat() { printf " $2%.0s" $(seq 1 "$1"); }

# ---- 5,000 members at one level ----
many=$TEST_DIR/many && mkdir -p "$many"
python3 - "$many/MANY.ZIP" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for i in range(5000):
        z.writestr("M%04d.TXT" % i, "member %d\n" % i)
PY
# 34 rows a page: 148 pages, the last with M4998 and M4999; ROLLUP from the first page on.
browse "$many" "S-RET SCREEN$(repeat 147 ROLLUP) SCREEN DOWN T" MANY.ZIP
[ "$(page_of 1)" = 1/148 ] || fail "5,000 members: 148 pages ($(page_of 1))"
[ "$(page_of 2)" = 148/148 ] || fail "5,000 members: the last page reached ($(page_of 2))"
[ "$(list_of 2 | cut -c 3-7)" = "M4998
M4999" ] || fail "the last page holds the last members: $(list_of 2)"
[ "$(cat "$child")" = "member 4999" ] || fail "Type on the 5,000th member types it: $(cat "$child")"
# Delete on the 2,000th member (page 59 begins with M1972) deletes it alone.
browse "$many" "S-RET$(repeat 58 ROLLUP)$(repeat 27 DOWN) D Y SCREEN" MANY.ZIP
listed=$(unzip -Z1 "$many/MANY.ZIP")
[ "$(printf '%s\n' "$listed" | wc -l)" = 4999 ] || fail "Delete takes one member: $(printf '%s\n' "$listed" | wc -l) left"
printf '%s\n' "$listed" | matches -x M1999.TXT && fail "Delete takes the member under the cursor (M1999.TXT)"
[ "$(page_of 1)" = 59/148 ] || fail "after the delete, the same page of the level ($(page_of 1))"

# ---- directories 200 deep ----
# N/N/.../N (200 of them); the level k deep holds the directory N and LEVELk.TXT, the deepest
# only LEVEL200.TXT. The deepest member comes first, so each level lists N before its file.
deep=$TEST_DIR/deep && mkdir -p "$deep"
python3 - "$deep/DEEP.ZIP" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for k in range(200, -1, -1):
        z.writestr("N/" * k + "LEVEL%d.TXT" % k, "level %d\n" % k)
PY
browse "$deep" "S-RET$(repeat 13 RET) SCREEN RET SCREEN DOWN T SPC UP SCREEN$(repeat 186 RET) SCREEN$(repeat 200 BS) SCREEN" DEEP.ZIP
[ "$(names_of 1)" = "N
LEVEL13 .TXT" ] || fail "13 levels deep: $(names_of 1)"
[ "$(names_of 2)" = "N
LEVEL14 .TXT" ] || fail "14 levels deep: $(list_of 2)"
[ "$(cat "$child")" = "level 14" ] || fail "Type 14 levels deep types that level's member: $(cat "$child")"
[ "$(names_of 4)" = "LEVEL200.TXT" ] || fail "200 levels deep: $(list_of 4)"
[ "$(beeps_of 4)" = 0 ] || fail "200 levels: no beep on the way ($(beeps_of 4))"
[ "$(names_of 5)" = "N
LEVEL0  .TXT" ] || fail "BS 200 times: the root ($(list_of 5))"

finish
