#!/bin/bash
# Archives as an attacker would hand them over, written header by header in every format
# (tests/support/hostile_archives.py): members named as switches, wild cards, paths up and
# from the root, Shift-JIS names with a 0x5C trail byte, zero dates, a link and a member
# through it. Type, Extract and Delete while browsing and Unpack through the real adapters
# and tools act on exactly their member, and nothing lands outside the destination.
source "$(dirname "$0")/../support/scenario.sh"
source "$(dirname "$0")/../support/archive_runs.sh"
hostile=$(dirname "$0")/../support/hostile_archives.py

# The members, in this order: rows 0-6 of the archive's root as QUEN lists it.
#   0 -x   1 *   2 br[ab].txt   3 bra.txt   4 brb.txt   5 表示.txt   6 ソフト.txt
# then names that are options of the tools, and the paths up, from the root and through the
# DOS separator.
sjis_hyoji='\x95\x5c\x8e\xa6.txt'
sjis_soft='\x83\x5c\x83\x74\x83\x67.txt'
outside=$TEST_DIR/outside
mkdir -p "$outside"
members() {
    local hyoji=$sjis_hyoji soft=$sjis_soft
    [ "$1" = zipu ] && hyoji='表示.txt' soft='ソフト.txt'   # a Unix host writes UTF-8
    printf '%s\n' '-x=DASH-X' '*=STAR' 'br[ab].txt=CLASS' 'bra.txt=BRA' 'brb.txt=BRB' "$hyoji=HYOJI" "$soft=SOFT"
    printf '%s\n' '-o\x3d..=OPTION' '-ht..=SWITCH' '-ht\\srv\\x=SWITCH-PATH'   # unar's, arj's options
    case $1 in
        arc) printf '%s\n' '..\\EVIL1=UP' ;;   # 12 bytes at most
        *) printf '%s\n' '../../EVIL2=UP' '..\\..\\EVIL3=UP' "$outside/EVIL4=ABS" 'C:\\EVIL5=DRIVE' ;;
    esac
}
# rows_left ARCHIVE [N]: the members lsar lists (read as $format writes them), but the Nth.
rows_left() {
    local encoding=Shift_JIS
    [ "$format" = zipu ] && encoding=UTF-8
    lsar -e $encoding "$1" 2> /dev/null | sed 1d | sed "${2:+${2}d}" | tr '\n' ' '
}
# nothing_outside DIR WHAT: no EVIL file anywhere in the test's tree but below DIR (and the
# destinations checked before).
destinations=()
nothing_outside() {
    destinations+=("$1")
    local stray prune=()
    for d in "${destinations[@]}"; do prune+=(-path "$d" -prune -o); done
    stray=$(find "$TEST_DIR" "${prune[@]}" -name 'EVIL*' -print | tr '\n' ' ')
    [ -z "$stray" ] || fail "$2: written outside $1: $stray"
}

# format adapter-extension pairs: the archive name QUEN sees.
declare -A archive_name=([lzh0]=H0.LZH [lzh1]=H1.LZH [lzh2]=H2.LZH [arj]=H.ARJ [arc]=H.ARC [zoo]=H.ZOO
    [zip]=H.ZIP [zipu]=HU.ZIP)
for format in lzh0 lzh1 lzh2 arj arc zoo zip zipu; do
    name=${archive_name[$format]}
    dir=$TEST_DIR/$format
    mkdir -p "$dir"
    mapfile -t member_names < <(members "$format")
    python3 -W ignore "$hostile" "$format" "$dir/$name" "${member_names[@]}"
    cp "$dir/$name" "$TEST_DIR/$format.pristine"
    to_archive=$(down_to "$dir" "${name%.*} *\\.${name#*.}")
    fresh() { cp "$TEST_DIR/$format.pristine" "$dir/$name"; }
    # ZOO takes no destination: members land in the current directory.
    destination='"A:\\OUT" RET'
    out_dir=$dir/out
    [ "$format" = zoo ] && destination='' out_dir=$dir

    # Type on "-x": that member alone.
    run "$dir" "$to_archive S-RET T SPC ESC"
    [ "$(tr -d '\n' < "$log")" = DASH-X ] || fail "$format: Type on -x types it alone: $(cat "$log")"

    # Type on 表示.txt and ソフト.txt: their contents, not nothing.
    run "$dir" "$to_archive S-RET DOWN DOWN DOWN DOWN DOWN T SPC DOWN T SPC ESC"
    [ "$(tr -d '\n' < "$log")" = HYOJISOFT ] || fail "$format: Type on the Shift-JIS names: $(cat "$log")"

    # Extract "-x" and 表示.txt: exactly they land, under their UTF-8 names.
    rm -rf "$dir/out"
    run "$dir" "$to_archive S-RET E $destination RET DOWN DOWN DOWN DOWN DOWN E $destination RET ESC"
    [ "$(cat "$out_dir/-x" 2>/dev/null)" = DASH-X ] || fail "$format: Extract on -x: $(ls -A "$out_dir"; cat "$log")"
    [ "$(cat "$out_dir/表示.txt" 2>/dev/null)" = HYOJI ] || fail "$format: Extract on 表示.txt: $(ls -A "$out_dir"; cat "$log")"
    if [ "$format" != zoo ]; then
        [ "$(ls -A "$out_dir" | tr '\n' ' ')" = "-x 表示.txt " ] || fail "$format: Extract wrote $(ls -A "$out_dir")"
    fi
    rm -f "$out_dir/-x" "$out_dir/表示.txt"   # the archive's row stays where it was

    # Delete on "*", then on br[ab].txt: exactly that member goes (arc reads "*" itself as a
    # wild card: the member is refused and every member stays).
    for row in 1 2; do
        fresh
        downs=$(printf 'DOWN %.0s' $(seq 1 $row))
        run "$dir" "$to_archive S-RET $downs D RET SPC ESC"
        expected=$(rows_left "$TEST_DIR/$format.pristine" "$((row + 1))")
        got=$(rows_left "$dir/$name")
        if [ "$format" = arc ] && [ "$row" = 1 ]; then
            [ "$got" = "$(rows_left "$TEST_DIR/$format.pristine")" ] || fail "$format: Delete on * is refused: $got"
            grep -q 'cannot name \* exactly' "$log" || fail "$format: Delete on * says why: $(cat "$log")"
        else
            [ "$got" = "$expected" ] || fail "$format: Delete on row $row leaves
$got
  expected
$expected"
        fi
    done

    # Unpack into A:\OUT: every member that can land inside it does, nothing outside it.
    fresh
    rm -rf "$dir/out"
    run "$dir" "$to_archive u $destination RET SPC"
    nothing_outside "$out_dir" "$format: Unpack"
    options='-o=.. -ht..'
    [ "$format" = arc ] && options=   # unar reads an ARC name as 8.3: "-o=." and "-ht."
    for member in -x '*' 'br[ab].txt' bra.txt brb.txt 表示.txt ソフト.txt $options; do
        [ -f "$out_dir/$member" ] || fail "$format: Unpack writes $member: $(ls -A "$out_dir"; cat "$log")"
    done
    [ -z "$(find "$dir" -name '.quen-*')" ] || fail "$format: Unpack leaves its work directory"
done

# A link member and a member through it (ZIP from a Unix host): the link is left out, and
# the member writes nothing where the link leads.
dir=$TEST_DIR/links
mkdir -p "$dir"
python3 "$hostile" zipu "$dir/L.ZIP" "lnk@$outside" 'lnk/EVIL6=THROUGH' 'ok.txt=OK'
run "$dir" "DOWN u \"A:\\\\OUT\" RET RET SPC"
nothing_outside "$dir/out" "a member through a link"
[ ! -e "$dir/out/lnk" ] || [ ! -L "$dir/out/lnk" ] || fail "the link member is left out"
[ "$(cat "$dir/out/ok.txt" 2>/dev/null)" = OK ] || fail "the other member is unpacked: $(cat "$log")"
grep -q 'lnk is a link: left out' "$log" || fail "the link is reported: $(cat "$log")"

# A destination that holds a link already: what is unpacked replaces the link, never
# writes through it.
mkdir -p "$dir/out2"
ln -s "$outside" "$dir/out2/sub"
python3 "$hostile" zipu "$dir/M.ZIP" 'sub/EVIL7=THROUGH'
run "$dir" "$(down_to "$dir" 'M       \.ZIP') u \"A:\\\\OUT2\" RET RET SPC"
nothing_outside "$dir/out2" "a member through a link in the destination"

# arj on this host never finishes with a name that begins with a dot: a freeze into H.ARJ
# (which holds ..\..\EVIL3) is refused at once and leaves it as it was, and a dot-file given
# to ARJ a is left out of the new archive.
dir=$TEST_DIR/arj-dots
mkdir -p "$dir"
cp "$TEST_DIR/arj.pristine" "$dir/H.ARJ"
echo new > "$dir/new.txt"
echo hidden > "$dir/.hidden"
sum=$(md5sum < "$dir/H.ARJ")
run "$dir" "$(down_to "$dir" 'NEW     \.TXT') DEL DEL DEL f \"H\" RET RET SPC"
[ "$(md5sum < "$dir/H.ARJ")" = "$sum" ] || fail "a freeze into an ARJ holding ..\\..\\EVIL3 leaves it as it was"
grep -q 'holds a member whose name begins with a dot' "$log" || fail "and says why: $(cat "$log")"
(cd "$dir" && timeout 20 "$TEST_DIR/adapters/ARJ" a -e NEW.ARJ .hidden new.txt > "$log" 2>&1) ||
    fail "ARJ a with a dot-file ends: $(cat "$log")"
[ "$(lsar "$dir/NEW.ARJ" 2> /dev/null | sed 1d)" = new.txt ] || fail "the dot-file is left out: $(cat "$log")"
grep -q '.hidden: its name begins with a dot' "$log" || fail "and is reported: $(cat "$log")"

# Bytes that begin no Shift-JIS character (85h, a lead byte at the end of its name): the
# member is named by the spelling the tools give it ("%85"), typed, and extracted under it.
dir=$TEST_DIR/bytes
mkdir -p "$dir"
python3 "$hostile" lzh0 "$dir/B.LZH" '\x85\x40x.txt=ROW85' 'a\x81.txt=LONE'
run "$dir" "DOWN S-RET T SPC DOWN T SPC E \"A:\\\\OUT\" RET RET ESC"
[ "$(tr -d '\n' < "$log" | sed 's/  extracting: .*//')" = ROW85LONE ] || fail "bytes of no character: Type: $(cat "$log")"
[ "$(cat "$dir/out/a%81.txt" 2>/dev/null)" = LONE ] || fail "bytes of no character: Extract: $(ls -A "$dir/out")"

# A ZOO member with a long name: QUEN lists its 8.3 name, Type and Extract reach it by that,
# and it is extracted under its long name.
dir=$TEST_DIR/long
mkdir -p "$dir"
python3 "$hostile" zoo "$dir/L.ZOO" 'long file name.txt=LONG'
run "$dir" "DOWN S-RET T SPC E RET ESC"
[[ "$(cat "$log")" == LONG*'extracting: long file name.txt' ]] || fail "ZOO long name: Type: $(cat "$log")"
[ "$(cat "$dir/long file name.txt" 2>/dev/null)" = LONG ] || fail "ZOO long name: Extract: $(ls -A "$dir")"

# A self-extracting program made of a hostile archive unpacks inside the directory it is
# given, Shift-JIS names in UTF-8.
dir=$TEST_DIR/sfx
mkdir -p "$dir/run"
cp "$TEST_DIR/lzh1.pristine" "$dir/H.LZH"
(cd "$dir" && "$TEST_DIR/adapters/LHA" s H.LZH > /dev/null) || fail "LHA s makes the program"
[ "$(ls -A "$dir" | tr '\n' ' ')" = "H.EXE H.LZH run " ] || fail "LHA s leaves the program alone: $(ls -A "$dir")"
(cd "$dir" && ./H.EXE run > /dev/null 2>&1) || fail "the program runs"
nothing_outside "$dir/run" "the self-extracting program"
[ "$(cat "$dir/run/ソフト.txt" 2>/dev/null)" = SOFT ] || fail "the program unpacks ソフト.txt: $(ls -A "$dir/run")"

# Zero dates: lsar warns that it cannot show them, and the archive is still whole.
dir=$TEST_DIR/dates
mkdir -p "$dir"
python3 "$hostile" lzh1 "$dir/D.LZH" 'A.TXT=zero date'
python3 "$hostile" zip "$dir/D.ZIP" 'A.TXT=zero date'
for name in D.LZH D.ZIP; do
    run "$dir" "$(down_to "$dir" "D       \\.${name#*.}") S-RET T SPC ESC"
    [ "$(cat "$log")" = 'zero date' ] || fail "$name with a zero date: Type works: $(cat "$log")"
done

finish
