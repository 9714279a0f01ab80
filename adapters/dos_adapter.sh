# What the archiver adapters share; sourced by each, never run on its own.
#
# An adapter is named as the first word of an MS-DOS command line of the archiver table
# ("LHA a -ao0h1 ..."). The command interpreter has already turned the DOS paths of the line
# into host paths (a destination directory keeps its trailing separator: 'out/'); the adapter
# reads the DOS switches, runs the host tool and exits with the tool's status.

adapter=${0##*/}
adapter_dir=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd -P)

# The host tools are looked up without the adapters.
host_path=
set -f
saved_ifs=$IFS
IFS=:
for directory in $PATH; do
    [ "$directory" = "$adapter_dir" ] || host_path=${host_path:+$host_path:}$directory
done
IFS=$saved_ifs
set +f
PATH=$host_path
export PATH

fail() {
    printf '%s: %s\n' "$adapter" "$*" >&2
    exit 2
}

# no_host_program WHAT ARGUMENT...: a tool of the archiver table that no program of this host
# stands in for. A program of the adapter's own name on the host's PATH (one the user put
# there for these lines) is run with the arguments; else one line says so, nothing is done
# and the status is not 0.
no_host_program() {
    what=$1
    shift
    if command -v "$adapter" >/dev/null 2>&1; then
        exec "$adapter" "$@"
    fi
    fail "no program on this host stands in for $adapter ($what); nothing was done"
}

# Shift-JIS text: sjis, beside the adapters, tells which text is Shift-JIS (from its first
# 4 KiB: UTF-8 is UTF-8; else text that decodes as CP932) and converts it. The viewer, the
# editor, the search and the print lines of Type show it in UTF-8; QUEN_SHIFT_JIS=off leaves
# every text as it is.
sjis=$adapter_dir/sjis

converts_text() {
    [ "${QUEN_SHIFT_JIS-}" != off ] && [ -x "$sjis" ]
}

# is_shift_jis FILE: FILE is a readable file of Shift-JIS text, and text is converted.
is_shift_jis() {
    converts_text && [ -f "$1" ] && [ -r "$1" ] && [ "$("$sjis" kind "$1" 2>/dev/null)" = shift-jis ]
}

# shown_as_text COMMAND ARG...: COMMAND with its standard output through "sjis show" (in
# UTF-8 where it is Shift-JIS text, else as it is); COMMAND's status.
shown_as_text() {
    converts_text || { "$@"; return; }
    exec 4>&1
    status=$({ { "$@" 3>&- 4>&-; echo $? >&3; } | "$sjis" show 3>&- >&4 4>&-; } 3>&1)
    exec 4>&-
    return "$status"
}

# print_as_text ARGUMENT...: at the start of an adapter's print line, the adapter run again
# with its own arguments, its standard output shown as text; ends the adapter. A member
# printed for Type reaches the pager (or the terminal) in UTF-8 where it is Shift-JIS text.
print_as_text() {
    [ -z "${QUEN_PRINTED_AS_TEXT-}" ] && converts_text || return 0
    QUEN_PRINTED_AS_TEXT=1
    export QUEN_PRINTED_AS_TEXT
    shown_as_text "$adapter_dir/$adapter" "$@"
    exit
}

# hold_message: a message written just before an adapter of the editor or viewer ends, which
# QUEN's screen would cover at once, stays until RETURN (on a terminal).
hold_message() {
    if [ -t 0 ] && [ -t 2 ]; then
        printf '%s: press RETURN to go back ' "$adapter" >&2
        read -r answer
    fi
}

# need PROGRAM PACKAGE
need() {
    command -v "$1" >/dev/null 2>&1 || fail "$1 is not installed (Debian package $2)"
}

# A destination directory: a path with a trailing separator.
is_destination() {
    case $1 in */) return 0 ;; esac
    return 1
}

# stored_member ARCHIVE MEMBER: MEMBER as ARCHIVE spells it. DOS names come in upper case
# and with backslashes, and match a stored name whatever its case; a name the archive does
# not hold is passed as it is, for the tool to report.
stored_member() {
    wanted=$(printf '%s' "$2" | tr '\\' '/')
    lsar -- "$1" 2>/dev/null | sed 1d |
        awk -v wanted="$wanted" 'tolower($0) == tolower(wanted) { print; found = 1; exit }
                                 END { if (!found) print wanted }'
}

# check_archive FORMAT ARCHIVE: fails unless ARCHIVE is a whole archive of FORMAT, as lsar
# names it ("LZH", "Zip", "ARJ", "ARC", "Tar", "Zoo"); lsar's report says what is wrong.
check_archive() {
    need lsar unar
    [ -f "$2" ] || fail "$2: no such archive"
    report=$(lsar -t -- "$2" 2>&1)
    status=$?
    kind=$(printf '%s\n' "$report" | sed -n '1s/^.*: //p')
    if [ "$status" -ne 0 ] || [ "$kind" != "$1" ]; then
        printf '%s\n' "$report" | sed -n '2,$p' | grep -v 'passed, .* failed' >&2
        fail "$2 is not a whole $1 archive; it is left as it was"
    fi
}

# check_archive_if_there FORMAT ARCHIVE: the same for an archive that files are added to.
check_archive_if_there() {
    if [ -e "$2" ]; then check_archive "$1" "$2"; fi
}

# A temporary file, removed when the adapter ends.
temporary_file() {
    temporary=$(mktemp) || fail "no temporary file"
    trap 'rm -f "$temporary"' EXIT
}

# frozen_names RECURSIVE NAME...: the files to add, each followed by a NUL byte. With
# RECURSIVE 1 a directory brings every file below it: links are followed, but the walk never
# enters a directory it is already inside (find reports such a loop), nor the directory the
# names were given from (the "SUB/*" of a DOS line names the files of SUB, and a link back
# to SUB must not take them twice). With RECURSIVE 0 a directory is left out.
frozen_names() {
    recursive=$1
    shift
    for name do
        case $name in "$PWD"/*) name=${name#"$PWD"/} ;; esac
        if [ ! -d "$name" ]; then
            printf '%s\0' "$name"
        elif [ "$recursive" = 1 ]; then
            find -L "$name" -type d -samefile "$(dirname -- "$name")" -prune -o -type f -print0
        else
            printf '%s: %s is a directory: left out (a recursive freeze takes directories)\n' "$adapter" "$name" >&2
        fi
    done
}

# collect_names RECURSIVE NAME...: the files to add into $temporary; fails when there are
# none. The caller runs its tool on them with xargs -0 (as many runs as the host's line
# allows: every tool here adds to an archive that is there).
collect_names() {
    recursive=$1
    shift
    temporary_file
    frozen_names "$recursive" "$@" > "$temporary"
    [ -s "$temporary" ] || fail "no files to add"
}

# The program name for a self-extracting archive: DIR/NAME.EXE for the archive DIR/NAME.EXT,
# or for "TARGET" (a directory with a trailing separator, or a path whose last name loses its
# extension; a dot in a directory above stays).
self_extracting_name() {
    archive=$1
    target=$2
    base=${archive##*/}
    stem=${base%.*}
    case ${base##*.} in *[a-z]*) ext=exe ;; *) ext=EXE ;; esac
    if [ -z "$target" ]; then
        case $archive in */*) printf '%s/%s.%s' "${archive%/*}" "$stem" "$ext" ;; *) printf '%s.%s' "$stem" "$ext" ;; esac
    elif is_destination "$target"; then
        printf '%s%s.%s' "$target" "$stem" "$ext"
    else
        name=${target##*/}
        printf '%s%s.%s' "${target%"$name"}" "${name%.*}" "$ext"
    fi
}

# make_self_extracting FORMAT ARCHIVE PROGRAM: PROGRAM is a shell script that unpacks the
# archive it carries after its marker line (with unar, into the directory it is given or the
# current one); unsfx takes it apart again.
make_self_extracting() {
    check_archive "$1" "$2"
    [ -e "$3" ] && fail "$3 is there already; nothing was made"
    temporary_file
    sed "s/@FORMAT@/$1/" "$adapter_dir/self_extracting.sh" > "$temporary" &&
        cat -- "$2" >> "$temporary" &&
        chmod 755 "$temporary" &&
        mv -- "$temporary" "$3" || fail "$3 could not be written"
    printf 'Self-extracting program %s made from %s\n' "$3" "$2"
}
