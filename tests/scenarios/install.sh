#!/bin/bash
# make install's part after the build, on the test build: the programs stripped, the adapters,
# the manual page, README.md and the sample QUEN.CNF; then the installed program run by a user
# of its own (as root: nobody), who finds the adapters and writes nothing beside the program.
source "$(dirname "$0")/../support/scenario.sh"
sources=$(cd "$(dirname "$0")/../.." && pwd)
build=$(dirname "$(realpath "$1")")
root=$TEST_DIR/root
prefix=$root/usr/local
make -s -C "$sources" install-built BUILD="$build" DESTDIR="$root" PREFIX=/usr/local > "$TEST_DIR/make.log" 2>&1 ||
    { fail "make install-built: $(cat "$TEST_DIR/make.log")"; finish; }

for program in bin/quen bin/instquen libexec/quen/lzh libexec/quen/hostarc libexec/quen/sjis; do
    [ -x "$prefix/$program" ] || fail "$program is installed"
    ! readelf -S "$prefix/$program" 2>/dev/null | matches '\.symtab' || fail "$program is stripped"
done
for adapter in "$sources"/adapters/*; do
    [ -f "$prefix/libexec/quen/$(basename "$adapter")" ] || fail "the adapter $(basename "$adapter") is installed"
done
cmp -s "$prefix/share/doc/quen/README.md" "$sources/README.md" || fail "README.md is in share/doc/quen"
cmp -s "$prefix/share/doc/quen/QUEN.CNF" "$sources/cnf/QUEN.CNF" || fail "the sample QUEN.CNF is in share/doc/quen"
cmp -s "$prefix/share/man/man1/quen.1" "$sources/doc/quen.1" || fail "the manual page is installed"

# A user of its own, with nothing set but a home: a tar.gz browsed through the adapters'
# hostarc, then a quit that writes the history.
home=$TEST_DIR/home
data=$TEST_DIR/data
mkdir -p "$home" "$data"
echo hello > "$data/member.txt"
(cd "$data" && tar czf pack.tgz member.txt)
chmod 755 "$TEST_DIR"
chmod -R a+rX "$root" "$data"
if [ "$(id -u)" = 0 ]; then
    chown nobody "$home"
    as_user() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
else
    chmod -R a-w "$prefix"   # as installed by root: not the user's to write
    as_user() { "$@"; }
fi
before=$(ls -lR "$prefix")
as_user env -i HOME="$home" PATH=/usr/bin:/bin "$prefix/bin/quen" --headless --drive "A=$data" \
    --child-log "$home/children" --keys 'RET WAIT:1 SPC WAIT:1 ESC RET' "$data/pack.tgz" > "$TEST_DIR/out" 2>&1 ||
    fail "the installed program runs: $(cat "$TEST_DIR/out")"
grep -q 'member.txt' "$home/children" 2>/dev/null || fail "the installed program lists a tar.gz through its adapters"
[ "$(ls -lR "$prefix")" = "$before" ] || fail "nothing is written beside the installed program"
history=$home/.local/state/quen/quenHIST.DAT
[ -f "$history" ] && [ "$(stat -c %a "$history")" = 600 ] || fail "the history is in the user's state directory, mode 0600"
chmod -R u+w "$prefix"
finish
