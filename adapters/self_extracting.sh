#!/bin/sh
# A self-extracting @FORMAT@ archive: run it to unpack the archive after the marker line into
# the directory given, or into the current one (needs unar, Debian package unar).
format=@FORMAT@
destination=${1:-.}
mkdir -p -- "$destination" || exit 1
archive=$(mktemp) || exit 1
trap 'rm -f "$archive"' EXIT
line=$(grep -an -m1 '^__ARCHIVE_FOLLOWS__$' "$0" | cut -d: -f1)
tail -n +$((line + 1)) "$0" > "$archive" || exit 1
unar -q -f -D -o "$destination" "$archive"
exit $?
__ARCHIVE_FOLLOWS__
