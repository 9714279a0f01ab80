#!/bin/bash
# lzh, the archiver the LHA and ZOO adapters add and delete with, on its own: files of every
# kind of content at header levels 0, 1 and 2 and in ZOO, tested by lhasa, lsar and unar and
# extracted byte for byte; a replaced or deleted member leaves the others' bytes as they
# were; a damaged archive, a failed write and a file too large are refused with the archive
# untouched; and nothing but the archive is ever left in its directory.
source "$(dirname "$0")/../support/scenario.sh"
LZH=$TEST_DIR/adapters/lzh
[ -x "$LZH" ] || { fail "lzh is built beside the adapters"; finish; }
sources=$(cd "$(dirname "$0")/../.." && pwd)/src

work=$TEST_DIR/work
mkdir -p "$work/sub/deep"
cd "$work"
# The inputs: name, then the method lzh must choose (lh0 where packing gains nothing).
python3 - "$sources" <<'EOF'
import os, random, sys
r = random.Random(1)
text = b''.join(open(os.path.join(d, f), 'rb').read()
                for d, _, fs in sorted(os.walk(sys.argv[1])) for f in sorted(fs))[:300000]
noise = lambda n: bytes(r.randrange(256) for _ in range(n))
far = noise(8191)
beyond = noise(8192)
files = {
    'empty': b'', 'one': b'x', 'three': b'abc',
    'repeated': b'the same line again\n' * 10000,
    'random': noise(100000),
    'text': text,
    'w8191': text[:8191], 'w8192': text[:8192], 'w8193': text[:8193],
    'long': noise(5000) * 3,                   # matches of 256, the longest
    'far': far + far,                          # a match as far back as the window goes
    'beyond': beyond + beyond[:300] + b'\0' * 3000,   # just past the window: no match there
    'sub/deep/tree.txt': text[1000:2000],
}
for name, data in files.items():
    open(name, 'wb').write(data)
EOF
inputs="empty one three repeated random text w8191 w8192 w8193 long far beyond sub/deep/tree.txt"
declare -A method=([empty]=lh0 [one]=lh0 [three]=lh0 [repeated]=lh5 [random]=lh0 [text]=lh5
    [w8191]=lh5 [w8192]=lh5 [w8193]=lh5 [long]=lh5 [far]=lh5 [beyond]=lh5 [sub/deep/tree.txt]=lh5)

# only "NAME..." WHEN: the directory holds these files and the inputs, nothing else.
only() {
    local left
    left=$(cd "$work" && ls -A | grep -Ev '^(empty|one|three|repeated|random|text|w819[123]|long|far|beyond|sub)$' | tr '\n' ' ' || true)
    [ "$left" = "$1 " ] || fail "$2: the directory holds $1 and the inputs alone: $left"
}
# lzh ARGUMENT...: runs lzh, its output in $TEST_DIR/stdout and stderr, its status in $status.
lzh() {
    status=0
    "$LZH" "$@" > "$TEST_DIR/stdout" 2> "$TEST_DIR/stderr" || status=$?
}
# spans ARCHIVE [data]: each member's name and the checksum of its bytes as lsar places
# them: header and data, or (ZOO, where entries hold positions) the data alone.
spans() {
    lsar -j "$1" | python3 -c '
import hashlib, json, sys
data = open(sys.argv[1], "rb").read()
start = 0
for e in json.load(sys.stdin)["lsarContents"]:
    end = e["XADDataOffset"] + e["XADCompressedSize"]
    if sys.argv[2] == "data":
        start = e["XADDataOffset"]
    print(e["XADFileName"], hashlib.md5(data[start:end]).hexdigest())
    start = end' "$1" "${2:-}"
}

for level in 0 1 2; do
    archive=L$level.LZH
    lzh a$level $archive $inputs
    [ $status = 0 ] || fail "level $level: lzh a$level ends with 0: $(cat "$TEST_DIR/stderr")"
    [ "$(cat "$TEST_DIR/stdout")" = "$(printf '%s  frozen\n' $inputs)" ] || fail "level $level: one line per file: $(cat "$TEST_DIR/stdout")"
    [ "$(od -An -tu1 -j20 -N1 $archive | tr -d ' ')" = $level ] || fail "level $level: the header's level"
    lhasa t $archive > "$TEST_DIR/test" 2>&1 || fail "level $level: lhasa tests it whole: $(cat "$TEST_DIR/test")"
    lsar -t $archive > "$TEST_DIR/test" 2>&1 || fail "level $level: lsar tests it whole: $(cat "$TEST_DIR/test")"
    [ "$(lsar $archive | sed 1d)" = "$(printf '%s\n' $inputs)" ] || fail "level $level: lsar lists the names in order"
    while read -r name chosen; do
        [ "$chosen" = "-${method[$name]}-" ] || fail "level $level: $name is packed with -${method[$name]}-, not $chosen"
    done < <(lhasa v $archive | sed -n '/^\[/p' | awk '{ print $NF, $(NF-5) }')
    rm -rf "$TEST_DIR/out" && mkdir "$TEST_DIR/out"
    (cd "$TEST_DIR/out" && lhasa xq "$work/$archive") || fail "level $level: lhasa extracts it"
    for name in $inputs; do
        cmp -s "$name" "$TEST_DIR/out/$name" || fail "level $level: $name comes back byte for byte"
    done
    only "$archive" "level $level, frozen"

    # Replacing one member (by a file of its name in another case) and adding one keep the
    # others' bytes; a file that is not there is reported and the rest done.
    before=$(spans $archive)
    cp text TEXT2 && echo changed > Three
    lzh a$level $archive MISSING TEXT2 Three
    [ $status = 1 ] && grep -q 'MISSING' "$TEST_DIR/stderr" || fail "level $level: a missing file is reported: $(cat "$TEST_DIR/stderr")"
    after=$(spans $archive)
    [ "$(grep -Ev '^(Three|TEXT2) ' <<< "$after")" = "$(grep -v '^three ' <<< "$before")" ] ||
        fail "level $level: the members not replaced keep their bytes and order"
    [ "$(sed -n 3p <<< "$after" | cut -d' ' -f1)" = Three ] || fail "level $level: three is replaced in its place: $after"
    [ "$(tail -1 <<< "$after" | cut -d' ' -f1)" = TEXT2 ] || fail "level $level: TEXT2 is added at the end"
    [ "$(lhasa pq $archive Three)" = changed ] || fail "level $level: Three holds the new bytes"
    rm TEXT2 Three
    only "$archive" "level $level, replaced"

    # Deleting: the names in any case and with either separator; a missing one is reported.
    lzh d $archive ONE 'SUB\DEEP\TREE.TXT' missing random
    [ $status = 1 ] && grep -q 'missing is not in' "$TEST_DIR/stderr" || fail "level $level: the missing member is reported: $(cat "$TEST_DIR/stderr")"
    [ "$(cat "$TEST_DIR/stdout")" = "$(printf '%s  deleted\n' ONE 'SUB\DEEP\TREE.TXT' random)" ] ||
        fail "level $level: one line per deleted member: $(cat "$TEST_DIR/stdout")"
    [ "$(spans $archive)" = "$(grep -Ev '^(one|sub/deep/tree.txt|random) ' <<< "$after")" ] ||
        fail "level $level: the members left keep their bytes and order"
    lsar -t $archive > /dev/null 2>&1 || fail "level $level: the archive tests whole after the deletion"
    only "$archive" "level $level, deleted"
    rm $archive
done

# A level-0 or level-1 header of size 1Fh starts the archive with 1Fh and its checksum, which
# the member's time sets: at 9Dh or A1h lsar and unar would take the archive for compress or
# gzip data. Level 0 with a 9-byte name and level 1 with a 6-byte one, at the times (UTC) that
# gave those checksums, are still read as LZH and come back whole.
sniffed=$TEST_DIR/sniffed
while read -r level name stamp; do
    rm -rf "$sniffed" && mkdir -p "$sniffed/out"
    echo data > "$sniffed/$name"
    TZ=UTC0 touch -d "@$stamp" "$sniffed/$name"
    (cd "$sniffed" && TZ=UTC0 "$LZH" a$level S.LZH "$name" > /dev/null) || fail "level $level, $name at $stamp: frozen"
    lsar -t "$sniffed/S.LZH" > "$TEST_DIR/test" 2>&1
    [ "$(sed -n '1s/^.*: //p' "$TEST_DIR/test")" = LZH ] && grep -q '^1 passed, 0 failed\.$' "$TEST_DIR/test" ||
        fail "level $level, $name at $stamp: lsar tests it as LZH: $(cat "$TEST_DIR/test")"
    lhasa t "$sniffed/S.LZH" > "$TEST_DIR/test" 2>&1 || fail "level $level, $name at $stamp: lhasa tests it whole: $(cat "$TEST_DIR/test")"
    unar -q -D -o "$sniffed/out" "$sniffed/S.LZH" > /dev/null 2>&1 && cmp -s "$sniffed/$name" "$sniffed/out/$name" ||
        fail "level $level, $name at $stamp: unar extracts it byte for byte"
done <<'EOF'
0 abcde.txt 1799000276
0 abcde.txt 1799000280
1 ab.txt 1799000218
1 ab.txt 1799000222
EOF

# Packed data ends at every bit of its last byte: 256 pieces of text of random lengths, each
# tested whole by lsar, whose decoder looks ahead past the last code.
pieces=$TEST_DIR/pieces && mkdir -p "$pieces"
python3 - "$sources" "$pieces" <<'EOF'
import os, random, sys
text = b''.join(open(os.path.join(d, f), 'rb').read() for d, _, fs in sorted(os.walk(sys.argv[1])) for f in sorted(fs))
r = random.Random(3)
for i in range(256):
    start = r.randrange(len(text) - 4000)
    open(os.path.join(sys.argv[2], 'p%03d' % i), 'wb').write(text[start:start + r.randrange(200, 4000)])
EOF
(cd "$pieces" && "$LZH" a1 "$TEST_DIR/PIECES.LZH" p* > /dev/null) || fail "the pieces are frozen"
lsar -t "$TEST_DIR/PIECES.LZH" > "$TEST_DIR/test" 2>&1 || fail "lsar tests every piece whole: $(grep -v 'OK\.$' "$TEST_DIR/test")"

# ZOO: the same inputs through unar; the members' data stays as it was when others are
# replaced or deleted (their entries move).
lzh za Z.ZOO $inputs
[ $status = 0 ] || fail "ZOO: lzh za ends with 0: $(cat "$TEST_DIR/stderr")"
[ "$(cat "$TEST_DIR/stdout")" = "$(printf '%s  frozen\n' $inputs)" ] || fail "ZOO: one line per file: $(cat "$TEST_DIR/stdout")"
lsar -t Z.ZOO > "$TEST_DIR/test" 2>&1 || fail "ZOO: lsar tests it whole: $(cat "$TEST_DIR/test")"
[ "$(lsar Z.ZOO | sed 1d)" = "$(printf '%s\n' $inputs)" ] || fail "ZOO: lsar lists the names in order"
while read -r name chosen; do
    case ${method[$name]} in lh5) expected=LZH ;; *) expected=None ;; esac
    [ "$chosen" = $expected ] || fail "ZOO: $name is packed with $expected, not $chosen"
done < <(lsar -j Z.ZOO | python3 -c '
import json, sys
for e in json.load(sys.stdin)["lsarContents"]:
    print(e["XADFileName"], e["XADCompressionName"])')
rm -rf "$TEST_DIR/out"
unar -q -D -o "$TEST_DIR/out" Z.ZOO || fail "ZOO: unar extracts it"
for name in $inputs; do
    cmp -s "$name" "$TEST_DIR/out/$name" || fail "ZOO: $name comes back byte for byte"
done
before=$(spans Z.ZOO data)
cp text TEXT2 && echo changed > Three
lzh za Z.ZOO MISSING TEXT2 Three
[ $status = 1 ] || fail "ZOO: a missing file is reported: $(cat "$TEST_DIR/stderr")"
after=$(spans Z.ZOO data)
[ "$(grep -Ev '^(Three|TEXT2) ' <<< "$after")" = "$(grep -v '^three ' <<< "$before")" ] ||
    fail "ZOO: the members not replaced keep their data and order"
[ "$(sed -n 3p <<< "$after" | cut -d' ' -f1)" = Three ] && [ "$(tail -1 <<< "$after" | cut -d' ' -f1)" = TEXT2 ] ||
    fail "ZOO: Three replaces three in its place, TEXT2 comes last: $after"
[ "$(unar -q -o - Z.ZOO Three)" = changed ] || fail "ZOO: Three holds the new bytes"
rm TEXT2 Three
lzh zd Z.ZOO ONE 'SUB\DEEP\TREE.TXT' missing random
[ $status = 1 ] && [ "$(cat "$TEST_DIR/stdout")" = "$(printf '%s  deleted\n' ONE 'SUB\DEEP\TREE.TXT' random)" ] ||
    fail "ZOO: the members found are deleted, the missing one reported: $(cat "$TEST_DIR/stdout" "$TEST_DIR/stderr")"
[ "$(spans Z.ZOO data)" = "$(grep -Ev '^(one|sub/deep/tree.txt|random) ' <<< "$after")" ] ||
    fail "ZOO: the members left keep their data and order"
lsar -t Z.ZOO > /dev/null 2>&1 || fail "ZOO: the archive tests whole after the deletion"
only Z.ZOO "ZOO"
rm Z.ZOO

# Deleting the last members removes the archive.
"$LZH" a LAST.LZH one three > /dev/null && "$LZH" d LAST.LZH one three > /dev/null || fail "the last members are deleted"
[ ! -e LAST.LZH ] || fail "an archive with no members left is removed"

# Damaged archives, a write that fails (the file-size limit) and a file of 4 GiB: refused,
# every archive as it was, nothing left behind.
"$LZH" a GOOD.LZH text repeated > /dev/null
head -c 3000 GOOD.LZH > CUT.LZH
# The header's checksum changed: one more than it was (it holds the members' times, so a fixed
# byte would now and then be the right one).
sum_byte=$(od -An -tu1 -j1 -N1 GOOD.LZH | tr -d ' ')
cp GOOD.LZH SUM.LZH && printf "\\$(printf %03o $(((sum_byte + 1) % 256)))" | dd of=SUM.LZH bs=1 seek=1 conv=notrunc 2> /dev/null
"$LZH" a2 GOOD2.LZH text > /dev/null
cp GOOD2.LZH CRC.LZH && printf 'X' | dd of=CRC.LZH bs=1 seek=33 conv=notrunc 2> /dev/null   # in the name
echo "not an archive" > FOREIGN.LZH
"$LZH" za GOOD.ZOO text repeated > /dev/null
head -c 3000 GOOD.ZOO > CUT.ZOO
cp GOOD.ZOO CRCZ.ZOO && printf 'X' | dd of=CRCZ.ZOO bs=1 seek=80 conv=notrunc 2> /dev/null   # in the short name
cp FOREIGN.LZH FOREIGN.ZOO
sums=$(md5sum ./*.LZH ./*.ZOO)
for archive in CUT.ZOO CRCZ.ZOO FOREIGN.ZOO; do
    lzh za $archive one
    [ $status = 2 ] && grep -q "$archive is a damaged archive (.*); it is left as it was" "$TEST_DIR/stderr" ||
        fail "adding to $archive is refused: $(cat "$TEST_DIR/stderr")"
    lzh zd $archive text
    [ $status = 2 ] || fail "deleting from $archive is refused"
done
for archive in CUT SUM CRC FOREIGN; do
    lzh a $archive.LZH one
    [ $status = 2 ] && grep -q "$archive.LZH is a damaged archive (.*); it is left as it was" "$TEST_DIR/stderr" ||
        fail "adding to $archive.LZH is refused: $(cat "$TEST_DIR/stderr")"
    lzh d $archive.LZH text
    [ $status = 2 ] || fail "deleting from $archive.LZH is refused"
done
(trap '' XFSZ; ulimit -f 120; lzh a GOOD.LZH random; exit $status) || status=$?
[ $status = 2 ] && grep -q 'GOOD.LZH cannot be written: .*; it is left as it was' "$TEST_DIR/stderr" ||
    fail "a failed write is reported: $(cat "$TEST_DIR/stderr")"
truncate -s 4294967296 huge
lzh a GOOD.LZH huge
[ $status = 1 ] && grep -q 'huge is larger than 4 GiB - 1 bytes' "$TEST_DIR/stderr" || fail "a file of 4 GiB is refused: $(cat "$TEST_DIR/stderr")"
rm huge
[ "$(md5sum ./*.LZH ./*.ZOO)" = "$sums" ] || fail "the refused archives are as they were"
only "CRC.LZH CRCZ.ZOO CUT.LZH CUT.ZOO FOREIGN.LZH FOREIGN.ZOO GOOD.LZH GOOD.ZOO GOOD2.LZH SUM.LZH" "after the refusals"

finish
