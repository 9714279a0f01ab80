#!/bin/sh
# A self-extracting @FORMAT@ archive: run it to unpack the archive after the marker line into
# the directory given, or into the current one (needs unar, Debian package unar, and tar).
# unar writes into a new directory inside the destination, and only what lies in it is
# moved on (links left out), so that no member name writes anywhere else; MS-DOS names are
# read in Shift-JIS.
format=@FORMAT@
destination=${1:-.}
mkdir -p -- "$destination" && destination=$(CDPATH= cd -- "$destination" && pwd) || exit 1
archive=$(mktemp) || exit 1
work=$(mktemp -d -- "$destination/.unpack-XXXXXX") || { rm -f "$archive"; exit 1; }
trap 'rm -rf "$archive" "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
line=$(grep -an -m1 '^__ARCHIVE_FOLLOWS__$' "$0" | cut -d: -f1)
tail -n +$((line + 1)) "$0" > "$archive" || exit 1
encoding=Shift_JIS
if [ "$format" = Zip ] && ! lsar -j "$archive" 2>/dev/null | grep '^      "ZipOS": ' | grep -qv '"ZipOS": 3,\?$'; then
    encoding=UTF-8
fi
unar -q -f -D -e "$encoding" -o "$work/members" -- "$archive" > /dev/null 2>&1
status=$?
[ -d "$work/members" ] || exit 1
cd "$work/members" || exit 1
find . -type l -exec printf '%s is a link: left out\n' {} \; -exec rm -f {} \; >&2
find . -mindepth 1 -print0 | tar --null --no-recursion -cf - -T - | tar -C "$destination" --overwrite -xf - || status=1
exit $status
__ARCHIVE_FOLLOWS__
