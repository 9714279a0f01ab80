#!/bin/bash
# The installer on real files: its messages and exit codes, the configuration block written
# into a copy of the program (and no byte outside it), refusals that leave the program as it
# was, the time stamp step, and the colour run driven by key scripts.
source "$(dirname "$0")/../support/scenario.sh"
export TZ=UTC   # the time stamps below are read and written in local time
INSTQUEN=$(dirname "$(realpath "$1")")/instquen
DEFAULT_CNF=$(realpath "$(dirname "$0")/../../cnf/QUEN-DEFAULT.CNF")
[ -x "$INSTQUEN" ] || { echo "FAIL: no instquen beside $1" >&2; exit 1; }
[ -f "$DEFAULT_CNF" ] || { echo "FAIL: no $DEFAULT_CNF" >&2; exit 1; }

work=$TEST_DIR/work
out=$TEST_DIR/out
pristine=$TEST_DIR/pristine
cp "$QUEN" "$pristine"

# fresh [CNF]: an empty work directory holding a copy of the program as QUEN.EXE and CNF
# (the default configuration unless given; "none" for no file).
fresh() {
    rm -rf "$work"
    mkdir -p "$work"
    cp "$pristine" "$work/QUEN.EXE"
    local cnf=${1:-$DEFAULT_CNF}
    [ "$cnf" = none ] || cp "$cnf" "$work/QUEN.CNF"
}
# inst ARGS...: runs the installer in the work directory; output in $out, exit code in $code.
inst() {
    code=0
    (cd "$work" && timeout 20 "$INSTQUEN" "$@") < /dev/null > "$out" 2>&1 || code=$?
}
expect_code() { [ "$code" -eq "$1" ] || fail "$2: exit code $code, expected $1"; }
expect_output() {
    printf '%b' "$1" > "$TEST_DIR/expected"
    cmp -s "$out" "$TEST_DIR/expected" || { fail "$2: output differs"; od -c "$out" | head -20 >&2; }
}
same_program() { cmp -s "$pristine" "$work/QUEN.EXE" || fail "$1: the program file changed"; }

# ---- messages and exit codes ----
abort='\r\nAbort installing QUEN.EXE.\r\n'
no_cnf="\r\nQUEN.CNF is not found in current directory.\r\n$abort"
not_option="\r\nAbnormal options.\r\n\r\nUsage is INSTQUEN -C, to Color Customize.\r\n\r\n         INSTQUEN,    to Customize QUEN.EXE.\r\n$abort"
no_exe='QUEN.EXE is not found in current drive.\r\nAbort intalling QUEN.EXE\r\n'
done_text='\r\nInstration of QUEN.EXE ends successfully\r\n'
# name  cnf   program  argument  code  output
while IFS='|' read -r name cnf program argument want text; do
    fresh "$(eval echo "$cnf")"
    [ "$program" = yes ] || rm "$work/QUEN.EXE"
    if [ -n "$argument" ]; then inst "$argument"; else inst; fi
    expect_code "$want" "$name"
    expect_output "$(eval echo "\"$text\"")" "$name"
done <<'EOF'
no QUEN.CNF, argument X: the file check comes first|none|yes|X|2|$no_cnf
argument C without - or /|$DEFAULT_CNF|yes|C|3|$not_option
no QUEN.EXE|$DEFAULT_CNF|no||5|$no_exe
no QUEN.EXE, option -X|$DEFAULT_CNF|no|-X|5|$no_exe
installation|$DEFAULT_CNF|yes||0|$done_text
installation with option /x|$DEFAULT_CNF|yes|/x|0|$done_text
EOF

# ---- the shipped defaults change no byte; the host names are accepted ----
fresh
inst
expect_code 0 "default installation"
same_program "the default configuration installed"
fresh
mv "$work/QUEN.CNF" "$work/quen.cnf"
mv "$work/QUEN.EXE" "$work/quen"
inst
expect_code 0 "quen.cnf into quen"
cmp -s "$pristine" "$work/quen" || fail "quen.cnf into quen: the default configuration changed the program"

# ---- a changed configuration lands in the block and nowhere else ----
python3 - "$DEFAULT_CNF" "$TEST_DIR/changed.cnf" <<'EOF'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
data = [i for i, l in enumerate(lines) if l and not l.startswith(b";")]
lines[data[0]] = b"3,0,12".ljust(20)                        # palette A
names = lines[data[4]].split(b",")
names[0] = b"vi"                                             # editor_command
lines[data[4]] = b",".join(names)
open(sys.argv[2], "wb").write(b"\r\n".join(lines))
EOF
fresh "$TEST_DIR/changed.cnf"
inst
expect_code 0 "changed configuration"
python3 - "$pristine" "$work/QUEN.EXE" > "$TEST_DIR/check" 2>&1 <<'EOF' || fail "changed configuration: $(cat "$TEST_DIR/check")"
import struct, sys
old, new = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
at = old.find(b" << QUEN Ver 4.30 by Q.Zandoval >> \0") + 36
assert len(old) == len(new), "length changed"
diff = [i for i in range(len(old)) if old[i] != new[i]]
assert diff, "nothing changed"
assert all(at <= i < at + 0x1A18 for i in diff), "bytes outside the block changed"
block = new[at:at + 0x1A18]
assert struct.unpack_from("<3h", block, 0) == (3, 0, 12), "palette A"
assert block[0x34:0x3D] == b"vi" + b"\0" * 7, "editor_command"
assert struct.unpack_from("<h", block, 0x17E)[0] == 17, "archive_ext_count"
assert block[0x58:0x6C] == old[at + 0x58:at + 0x6C], "working state written"
EOF

# ---- refusals: nothing is written ----
python3 - "$DEFAULT_CNF" "$TEST_DIR/short.cnf" "$TEST_DIR/long.cnf" "$TEST_DIR/large.cnf" <<'EOF'
import sys
text = open(sys.argv[1], "rb").read()
open(sys.argv[4], "wb").write(text + (b";" + b"x" * 98 + b"\r\n") * 700)   # over 64 KB
lines = text.split(b"\r\n")
data = [i for i, l in enumerate(lines) if l and not l.startswith(b";")]
open(sys.argv[2], "wb").write(b"\r\n".join(lines[:data[-1]]) + b"\r\n")   # no last archiver row
names = lines[data[4]].split(b",")
names[0] = b"averylongeditor"                                          # 15 characters in char[9]
lines[data[4]] = b",".join(names)
open(sys.argv[3], "wb").write(b"\r\n".join(lines))
EOF
for case in short long large; do
    fresh "$TEST_DIR/$case.cnf"
    inst
    expect_code 4 "$case CNF"
    same_program "$case CNF"
    grep -q 'Abort installing QUEN.EXE.' "$out" || fail "$case CNF: no abort message"
    ! grep -q 'successfully' "$out" || fail "$case CNF: reported as success"
done
# Values that do not fit their fields: refused with the line that holds them.
# name#data line (0-based, comments and empty lines not counted)#its new text#reason
while IFS='#' read -r name index text reason; do
    python3 - "$DEFAULT_CNF" "$TEST_DIR/bad.cnf" "$index" "$text" > "$TEST_DIR/bad_line" <<'PY'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
data = [i for i, l in enumerate(lines) if l and not l.startswith(b";")]
at = data[int(sys.argv[3])]
lines[at] = sys.argv[4].encode().replace(b"<NUL>", b"\0")
open(sys.argv[2], "wb").write(b"\r\n".join(lines))
print(at + 1)
PY
    fresh "$TEST_DIR/bad.cnf"
    inst
    expect_code 4 "$name"
    same_program "$name"
    grep -aqF "QUEN.CNF line $(cat "$TEST_DIR/bad_line"): $reason." "$out" ||
        { fail "$name: no refusal naming line $(cat "$TEST_DIR/bad_line")"; cat -A "$out" >&2; }
    ! grep -q 'successfully' "$out" || fail "$name: reported as success"
done <<'EOF'
a debug flag of twenty nines#5#99999999999999999999,1,2,1,0,0,0,4,0,1,0,400,1,1,1,-1,1,1,0,0,1,1,25,25,1,1,1#a number is outside -32768 to 32767
a debug flag of 65536#5#65536,1,2,1,0,0,0,4,0,1,0,400,1,1,1,-1,1,1,0,0,1,1,25,25,1,1,1#a number is outside -32768 to 32767
a palette value of -32769#1#0,-32769,5#a number is outside -32768 to 32767
a NUL inside the editor's name#4#edi<NUL>tor,miel,grep, | more#a text holds a NUL byte
a 21st source extension#6#C,ASM,PAS,BAS,FOR,CBL,H,MAK,INC,COB,CPP,CAS,LOG,A,B,D,E,F,G,I,J#values stand after the last one of the section
EOF

# Pipes under the two names are no files: refused at once, without waiting for a writer.
fresh
rm "$work/QUEN.CNF"
mkfifo "$work/QUEN.CNF"
inst
expect_code 4 "a pipe as QUEN.CNF"
expect_line "$out" '^QUEN.CNF is not a regular file.' "a pipe as QUEN.CNF: the reason"
same_program "a pipe as QUEN.CNF"
inst -C
expect_code 4 "a pipe as QUEN.CNF, colour run"
fresh
rm "$work/QUEN.EXE"
mkfifo "$work/QUEN.EXE"
inst
expect_code 5 "a pipe as QUEN.EXE"
expect_line "$out" '^QUEN.EXE is not a regular file.' "a pipe as QUEN.EXE: the reason"
[ -p "$work/QUEN.EXE" ] || fail "a pipe as QUEN.EXE: replaced"

# No banner, and the banner twice: the block cannot be told.
fresh
head -c 100000 /dev/zero > "$work/QUEN.EXE"
inst
expect_code 6 "program without the banner"
[ "$(stat -c %s "$work/QUEN.EXE")" -eq 100000 ] && ! tr -d '\0' < "$work/QUEN.EXE" | matches . ||
    fail "program without the banner: changed"
fresh
cat "$pristine" "$pristine" > "$work/QUEN.EXE"
cp "$work/QUEN.EXE" "$TEST_DIR/twice"
inst
expect_code 6 "program with two banners"
cmp -s "$TEST_DIR/twice" "$work/QUEN.EXE" || fail "program with two banners: changed"
# A program file that cannot be written.
fresh
chmod a-w "$work/QUEN.EXE"
inst
expect_code 7 "read-only program"
! grep -q 'successfully' "$out" || fail "read-only program: reported as success"
same_program "read-only program"

# ---- the new program is written beside the old one and renamed into its place ----
no_temporary() { [ ! -e "$work/QUEN.\$\$\$" ] || fail "$1: QUEN.\$\$\$ left behind"; }
# A run of the program holds its file busy (the user's second terminal): it is replaced all
# the same, with its mode, while the run goes on with the old one.
fresh "$TEST_DIR/changed.cnf"
chmod 0751 "$work/QUEN.EXE"
running=$TEST_DIR/running
mkdir -p "$running"
mkfifo "$running/hold"
"$work/QUEN.EXE" --headless --drive "A=$running" --child-log /dev/null \
    --keys 'h "touch started; cat hold" RET x' > /dev/null 2>&1 &
run_pid=$!
for _ in $(seq 100); do [ -e "$running/started" ] && break; sleep 0.1; done
[ -e "$running/started" ] || fail "the program in use did not start its child"
inst
echo > "$running/hold"
wait "$run_pid" || fail "the program in use: its run failed"
expect_code 0 "a program file in use"
expect_output "$done_text" "a program file in use"
[ "$(stat -c %a "$work/QUEN.EXE")" = 751 ] || fail "a program file in use: mode $(stat -c %a "$work/QUEN.EXE")"
cmp -s "$pristine" "$work/QUEN.EXE" && fail "a program file in use: not installed"
[ "$(stat -c %s "$work/QUEN.EXE")" = "$(stat -c %s "$pristine")" ] || fail "a program file in use: length changed"
no_temporary "a program file in use"

# A write that fails (the file-size limit) leaves the old program and nothing beside it.
fresh "$TEST_DIR/changed.cnf"
code=0
(cd "$work" && trap '' XFSZ && ulimit -f 1024 && timeout 20 "$INSTQUEN") < /dev/null > "$out" 2>&1 || code=$?
expect_code 7 "a failed write"
expect_line "$out" '^Cannot write QUEN.EXE.' "a failed write: the reason"
same_program "a failed write"
no_temporary "a failed write"

# A file in the way of the new program is left as it was, and so is the program.
fresh "$TEST_DIR/changed.cnf"
echo mine > "$work/QUEN.\$\$\$"
inst
expect_code 7 "QUEN.\$\$\$ in the way"
same_program "QUEN.\$\$\$ in the way"
[ "$(cat "$work/QUEN.\$\$\$")" = mine ] || fail "QUEN.\$\$\$ in the way: overwritten"

# ---- the time stamp: one two-second step on, carried into the minute, hour and day ----
# before|after (local time)
while IFS='|' read -r before after; do
    fresh
    touch -d "$before" "$work/QUEN.EXE"
    inst
    expect_code 0 "time stamp $before"
    got=$(date -r "$work/QUEN.EXE" '+%F %T')
    [ "$got" = "$after" ] || fail "time stamp $before: $got, expected $after"
done <<'EOF'
2021-03-04 10:15:20|2021-03-04 10:15:22
2021-03-04 10:15:21|2021-03-04 10:15:22
2021-03-04 10:15:58|2021-03-04 10:16:00
2021-03-04 10:59:58|2021-03-04 11:00:00
2021-03-04 23:59:58|2021-03-05 00:00:00
2021-02-28 23:59:58|2021-03-01 00:00:00
2020-02-28 23:59:58|2020-02-29 00:00:00
2021-12-31 23:59:58|2022-01-01 00:00:00
EOF

# ---- the colour run ----
# colour KEYS: a scripted colour run in the work directory (no program file needed).
colour() {
    rm -f "$work/QUEN.EXE"
    inst --headless --keys "$1" -C
}
palette_a=$(grep -v '^;' "$DEFAULT_CNF" | head -1 | tr -d '\r')
fresh
colour '4 4 1 6 SCREEN 5 ESC'
expect_code 0 "colour run, ESC"
cmp -s "$DEFAULT_CNF" "$work/QUEN.CNF" || fail "ESC: QUEN.CNF changed"
expect_line "$out" '^Change Color Palette in QUEN.CNF$' "colour run: the title"
expect_line "$out" '^Use 1<->4 \(Green\), 2<->5 \(Red\), 3<->6 \(Cyan\)$' "colour run: the keys"
expect_line "$out" '^Abort rewrite Color palette of QUEN.CNF$' "ESC: the abort message"

# From the defaults 1,0,5 of palette A (the normal display): sixteen 5s take red to 15 and
# ring once; 2 past 0 rings; other keys do nothing.
[ "$palette_a" = '1,0,5               ' ] || fail "the default palette A line is '$palette_a'"
while IFS='|' read -r keys line beeps; do
    fresh
    colour "$keys RET"
    expect_code 0 "colour run '$keys'"
    expect_line "$out" '^Color Data in QUEN.CNF is rewrited successfully.$' "'$keys': the written message"
    got=$(grep -v '^;' "$work/QUEN.CNF" | head -1 | tr -d '\r')
    [ "$got" = "$line" ] || fail "'$keys': palette A line '$got', expected '$line'"
    grep -q "^beeps $beeps\$" "$out" || fail "'$keys': expected $beeps beep(s)"
    # Every other byte stays.
    python3 - "$DEFAULT_CNF" "$work/QUEN.CNF" <<'PY' || fail "'$keys': bytes outside palette A's line changed"
import sys
old, new = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
lines = old.split(b"\r\n")
first = next(i for i, l in enumerate(lines) if not l.startswith(b";"))
start = sum(len(l) + 2 for l in lines[:first])
assert len(old) == len(new)
assert old[:start] == new[:start] and old[start + 20:] == new[start + 20:]
PY
done <<'EOF'
4 4 3 6 6|3,0,6               |0
5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5|1,15,5              |1
1 1 2 x 6 6 6 6 6 6 6 6 6 6 6|0,0,15              |3
EOF

# A read-only QUEN.CNF is not rewritten, and the run does not say it was.
fresh
chmod a-w "$work/QUEN.CNF"
colour '4 RET'
expect_code 7 "read-only QUEN.CNF"
cmp -s "$DEFAULT_CNF" "$work/QUEN.CNF" || fail "read-only QUEN.CNF: changed"
! grep -q 'successfully' "$out" || fail "read-only QUEN.CNF: reported as success"

# Palette lines not in their form: refused, the file as it was.
printf '; top\n1,0,5\n0,0,5\n' > "$TEST_DIR/lf.cnf"
fresh "$TEST_DIR/lf.cnf"
colour '4 RET'
[ "$code" -ne 0 ] || fail "palette lines without CR LF: exit code 0"
cmp -s "$TEST_DIR/lf.cnf" "$work/QUEN.CNF" || fail "palette lines without CR LF: the file changed"
! grep -q 'successfully' "$out" || fail "palette lines without CR LF: reported as success"

finish
