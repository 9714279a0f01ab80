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

# What the adapter leaves behind is removed when it ends, by a signal too (SIGINT, SIGTERM,
# SIGHUP): its temporary file and the directory it works in beside an archive or in a
# destination (one of each at most).
temporary=
workspace=
remove_leftovers() {
    if [ -n "$temporary" ]; then rm -f -- "$temporary"; fi
    if [ -n "$workspace" ]; then rm -rf -- "$workspace"; fi
}
trap remove_leftovers EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A temporary file in $temporary, removed when the adapter ends.
temporary_file() {
    [ -z "$temporary" ] || fail "a second temporary file"
    temporary=$(mktemp) || fail "no temporary file"
}

# work_directory DIR: a new directory of the adapter's own in DIR, in $workspace, removed
# when the adapter ends. What is written there reaches DIR by a rename once it is whole.
work_directory() {
    [ -z "$workspace" ] || fail "a second work directory"
    workspace=$(mktemp -d -- "$1/.quen-XXXXXX") || fail "no room to work in $1"
}

# check_archive FORMAT ARCHIVE: fails unless ARCHIVE is a whole archive of FORMAT, as lsar
# names it ("LZH", "Zip", "ARJ", "ARC", "Tar", "Zoo"); lsar's report says what is wrong.
check_archive() {
    need lsar unar
    [ -f "$2" ] || fail "$2: no such archive"
    if ! archive_is_whole "$1" "$2"; then
        printf '%s\n' "$report" | sed -n '2,$p' | grep -v 'passed, .* failed' >&2
        fail "$2 is not a whole $1 archive; it is left as it was"
    fi
}

# archive_is_whole FORMAT ARCHIVE: the test of check_archive, lsar's report in $report. The
# verdict is lsar's status and its count of failed members; what it says on its standard
# error (a date it cannot show) is no part of it.
archive_is_whole() {
    report=$(lsar -t -- "$2" 2>/dev/null)
    status=$?
    kind=$(printf '%s\n' "$report" | sed -n '1s/^.*: //p')
    verdict=$(printf '%s\n' "$report" | sed -n '$p')
    [ "$status" -eq 0 ] && [ "$kind" = "$1" ] || return 1
    case $verdict in *' passed, 0 failed.') return 0 ;; *' failed.') return 1 ;; esac
    return 0   # an archive of no members has no count
}

# check_archive_if_there FORMAT ARCHIVE: the same for an archive that files are added to.
check_archive_if_there() {
    if [ -e "$2" ]; then check_archive "$1" "$2"; fi
}

# name_encodings FORMAT: the encodings the names of FORMAT are read in, the likeliest first.
# MS-DOS hosts write Shift-JIS; a ZIP archive from another host UTF-8, which may carry a
# flag for it.
name_encodings() {
    case $1 in
        Zip) echo UTF-8 Shift_JIS ;;
        Tar) echo UTF-8 ;;
        *) echo Shift_JIS ;;
    esac
}

# unpack_encoding FORMAT ARCHIVE: the encoding of an archive unpacked whole: for ZIP, UTF-8
# when every member comes from a Unix host, else Shift-JIS.
unpack_encoding() {
    if [ "$1" = Zip ]; then
        # zipinfo names each member's host in its third field ("unx", "fat" ...).
        if unzip -Z -- "$2" 2>/dev/null | awk '/^[-dl]/ && $3 != "unx" { found = 1; exit } END { exit !found }'; then
            echo Shift_JIS
        else
            echo UTF-8
        fi
    else
        set -- $(name_encodings "$1")
        echo "$1"
    fi
}

# The entries of lsar's JSON listing that the name WANTED (from the environment; "\" taken
# for "/" as well) names, each "exact INDEX KIND NAME" for that very spelling, then "case
# INDEX KIND NAME" for another case (KIND: f a file, d a directory, l a link). For ZOO the
# short name counts too. Bytes are compared as they are.
find_entries='
function hex(text,   i, n) {
    n = 0
    for (i = 1; i <= length(text); i++) n = n * 16 + index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
    return n
}
function unescaped(text,   out, i, c, n) {
    out = ""
    for (i = 1; i <= length(text); i++) {
        c = substr(text, i, 1)
        if (c != "\\") { out = out c; continue }
        c = substr(text, ++i, 1)
        if (c == "n") c = "\n"; else if (c == "t") c = "\t"; else if (c == "r") c = "\r"
        else if (c == "b") c = "\b"; else if (c == "f") c = "\f"
        else if (c == "u") { n = hex(substr(text, i + 1, 4)); i += 4; c = n < 256 ? sprintf("%c", n) : "\001\002" }
        out = out c
    }
    return out
}
function value(line) { sub(/^ *"[A-Za-z]*": "?/, "", line); sub(/"?,?$/, "", line); return line }
function answers(name) { return name == wanted || name == slashed }
function answers_any_case(name) { return tolower(name) == tolower(wanted) || tolower(name) == tolower(slashed) }
BEGIN { wanted = ENVIRON["WANTED"]; slashed = wanted; gsub(/\\/, "/", slashed) }
/^    \{$/ { name = ""; short = ""; kind = "f"; entry = "" }
/^      "XADIndex": / { entry = value($0) }
/^      "XADFileName": / { name = unescaped(value($0)) }
/^      "ZooShortnameData": / { short = unescaped(value($0)) }
/^      "XADIsDirectory": (1|true)/ { kind = "d" }
/^      "XADIsLink": (1|true)/ { kind = "l" }
/^    \},?$/ {
    if (entry == "") next
    if (answers(name) || (short != "" && answers(short))) exact[++exacts] = entry " " kind " " name
    else if (answers_any_case(name) || (short != "" && answers_any_case(short))) other[++others] = entry " " kind " " name
}
END {
    for (i = 1; i <= exacts; i++) print "exact " exact[i]
    for (i = 1; i <= others; i++) print "case " other[i]
}'

# A pattern for lsar that takes in every entry NAME could name in that case: its wild-card
# characters, "\" and "/" match any one character.
loose_pattern() {
    printf '%s' "$1" | sed 's/[][*?\\/]/?/g'
}

# member_entry FORMAT ARCHIVE NAME: the one entry NAME names, as "INDEX ENCODING KIND NAME"
# (lsar's index, the first of the format's encodings its name is read in, its kind and its
# name so read). A name of exactly that spelling wins, else one of another case. No entry,
# or more than one, is reported and fails: a member is only ever named exactly.
member_entry() {
    found=
    for how in exact case; do
        for encoding in $(name_encodings "$1"); do
            pattern=$(loose_pattern "$3")
            # Another case, and a ZOO short name, only the whole listing shows.
            if [ "$how" = case ] || [ "$1" = Zoo ]; then pattern=; fi
            matches=$(lsar -j -e "$encoding" -- "$2" ${pattern:+"$pattern"} 2>/dev/null |
                WANTED=$3 LC_ALL=C awk "$find_entries" | sed -n "s/^$how //p")
            [ -n "$matches" ] || continue
            if [ "$(printf '%s\n' "$matches" | cut -d' ' -f1 | sort -u | wc -l)" -gt 1 ]; then
                printf '%s: %s names more than one member of %s; nothing is done with it\n' "$adapter" "$3" "$2" >&2
                return 1
            fi
            found="${matches%% *} $encoding ${matches#* }"
            break
        done
        [ -n "$found" ] && break
    done
    if [ -z "$found" ]; then
        printf '%s: %s is not a member of %s\n' "$adapter" "$3" "$2" >&2
        return 1
    fi
    printf '%s\n' "$found"
}

# The parts of a member_entry answer in $entry.
entry_index() { printf '%s' "${entry%% *}"; }
entry_encoding() { rest=${entry#* }; printf '%s' "${rest%% *}"; }
entry_kind() { rest=${entry#* }; rest=${rest#* }; printf '%s' "${rest%% *}"; }
entry_name() { rest=${entry#* }; rest=${rest#* }; printf '%s' "${rest#* }"; }

# exact_zip_member ARCHIVE NAME: NAME as unzip's pattern for that very member (its wild cards
# and a leading "-" escaped with "\\") when ARCHIVE holds one member of exactly that name,
# which unzip finds in the central directory without a listing of every member; fails
# otherwise (then member_entry looks further: another case, another encoding).
exact_zip_member() {
    case $2 in *'
'*) return 1 ;; esac
    need unzip unzip
    pattern=$(printf '%s' "$2" | sed 's/[][*?\\]/\\&/g; s/^-/\\-/')
    [ "$(unzip -Z1 "$1" "$pattern" 2>/dev/null)" = "$2" ] && printf '%s' "$pattern"
}

# print_members FORMAT ARCHIVE MEMBER...: each member named exactly, to standard output. The
# archive is not tested first (a test reads every member: seconds in an archive of 100,000);
# the tool checks the member it reads.
print_members() {
    format=$1
    archive=$2
    shift 2
    need unar unar
    [ -f "$archive" ] || fail "$archive: no such archive"
    status=0
    for member do
        if [ "$format" = Zip ] && pattern=$(exact_zip_member "$archive" "$member"); then
            unzip -p "$archive" "$pattern" || status=1
            continue
        fi
        entry=$(member_entry "$format" "$archive" "$member") || { status=1; continue; }
        unar -q -e "$(entry_encoding)" -i -o - -- "$archive" "$(entry_index)" 2>/dev/null || status=1
    done
    return $status
}

# extract_members FORMAT ARCHIVE DESTINATION PATHS REPLACE [MEMBER...]: the members named
# exactly (all of them when none is named) written into DESTINATION, with their paths
# (PATHS 1) or under their names alone; REPLACE 1 replaces files of the same names, else
# they stay. unar (unzip for a ZIP member of that very name) writes into a new directory of
# the adapter's own inside DESTINATION, and only what lies in it is moved on, so that no name
# (a path up or from the root, a drive, a link member and members through it) writes
# anywhere else. Links are left out. The archive is tested first only when it is extracted
# whole; the tool checks each member it reads.
extract_members() {
    format=$1
    archive=$2
    destination=$3
    paths=$4
    replace=$5
    shift 5
    need unar unar
    if [ $# -eq 0 ]; then check_archive "$format" "$archive"; fi
    [ -f "$archive" ] || fail "$archive: no such archive"
    mkdir -p -- "$destination" && destination=$(CDPATH= cd -- "$destination" && pwd) ||
        fail "$destination cannot be made"
    work_directory "$destination"
    status=0
    if [ $# -eq 0 ]; then
        unar_into_work -e "$(unpack_encoding "$format" "$archive")" -- "$archive" || status=1
        move_extracted "$destination" "$paths" "$replace" || status=1
    fi
    for member do
        if [ "$format" = Zip ] && pattern=$(exact_zip_member "$archive" "$member"); then
            unzip -qq -o "$archive" "$pattern" -d "$workspace/members" || status=1
            move_extracted "$destination" "$paths" "$replace" || status=1
            continue
        fi
        entry=$(member_entry "$format" "$archive" "$member") || { status=1; continue; }
        unar_into_work -e "$(entry_encoding)" -i -- "$archive" "$(entry_index)" || status=1
        move_extracted "$destination" "$paths" "$replace" || status=1
    done
    [ "$status" -eq 0 ] || printf '%s: not every member of %s was extracted\n' "$adapter" "$archive" >&2
    return $status
}

# unar_into_work ARGUMENT...: unar with ARGUMENT... writing into $workspace/members; what it
# says of a member it could not write is shown, its notes on dates it cannot show are not.
unar_into_work() {
    { unar -q -f -D -o "$workspace/members" "$@" 2>&1; echo $? > "$workspace/status"; } |
        grep -v 'NSCalendarDate\|^Successfully extracted' >&2
    return "$(cat "$workspace/status")"
}

# move_extracted DESTINATION PATHS REPLACE: what unar wrote in $workspace/members moved
# into DESTINATION (see extract_members), each file named as it goes, and that removed.
# tar makes each file and directory anew in DESTINATION: a link there is replaced, never
# followed.
move_extracted() {
    [ -d "$workspace/members" ] || return 1
    (
        cd "$workspace/members" || exit 1
        find . -type l -exec printf "$adapter: %s is a link: left out\n" {} \; -exec rm -f {} \; >&2
        if [ "$3" != 1 ]; then
            find . -type f | while IFS= read -r file; do
                name=$file
                [ "$2" = 1 ] || name=${file##*/}
                if [ -f "$1/$name" ]; then
                    printf '%s: %s not extracted: a file of that name is there\n' "$adapter" "${name#./}" >&2
                    rm -f -- "$file"
                fi
            done
        fi
        if [ "$2" = 1 ]; then
            find . -mindepth 1 -print0 | tar --null --no-recursion -cf - -T -
        else
            find . -type f -print0 | tar --null --no-recursion --transform='s,^.*/,,' -cf - -T -
        fi | tar -C "$1" -xvf - | sed '/\/$/d; s,^\./,,; s,^,  extracting: ,'
    )
    moved=$?
    rm -rf -- "$workspace/members"
    return $moved
}

# freeze_into FORMAT ARCHIVE COMMAND...: COMMAND adds to the archive named by $frozen: a copy
# of ARCHIVE (no file, for a new one) in a directory of the adapter's own beside it. The copy
# takes ARCHIVE's place only when it tests whole; else ARCHIVE stays as it was (a new one is
# not made) and the test's report is shown. A stop in the middle leaves nothing behind.
freeze_into() { change_archive freeze "$@"; }
# delete_from FORMAT ARCHIVE COMMAND...: the same for COMMAND deleting members; an archive
# that COMMAND leaves with none (and removes) is removed.
delete_from() { change_archive delete "$@"; }

change_archive() {
    change=$1
    format=$2
    archive=$3
    shift 3
    check_archive_if_there "$format" "$archive"
    target=$archive
    [ -L "$archive" ] && target=$(readlink -f -- "$archive")   # the file a link leads to
    case $target in */*) place=${target%/*} ;; *) place=. ;; esac
    work_directory "${place:-/}"
    frozen=$workspace/${target##*/}
    if [ -e "$target" ]; then cp -p -- "$target" "$frozen" || fail "$archive cannot be copied to work on"; fi
    "$@"
    status=$?
    if [ ! -e "$frozen" ]; then
        if [ "$change" = delete ] && [ -e "$target" ]; then
            rm -f -- "$target" || fail "$archive cannot be removed"
            return $status
        fi
        [ -e "$target" ] && fail "the archiver took $archive away; it is left as it was"
        fail "no archive was made"
    fi
    if ! archive_is_whole "$format" "$frozen"; then
        printf '%s\n' "$report" | sed -n '2,$p' | grep -v 'passed, .* failed' >&2
        [ -e "$target" ] && fail "the $change did not leave a whole $format archive; $archive is left as it was"
        fail "the $change did not make a whole $format archive; none was made"
    fi
    mv -f -- "$frozen" "$target" || fail "$archive could not be written; it is left as it was"
    return $status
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
# current one); unsfx takes it apart again. It is written beside PROGRAM and renamed to it
# once whole.
make_self_extracting() {
    check_archive "$1" "$2"
    [ -e "$3" ] && fail "$3 is there already; nothing was made"
    case $3 in */*) work_directory "${3%/*}" ;; *) work_directory . ;; esac
    program=$workspace/program
    sed "s/@FORMAT@/$1/" "$adapter_dir/self_extracting.sh" > "$program" &&
        cat -- "$2" >> "$program" &&
        chmod 755 "$program" &&
        mv -- "$program" "$3" || fail "$3 could not be written"
    printf 'Self-extracting program %s made from %s\n' "$3" "$2"
}
