#!/usr/bin/env bash
# Side-by-side speed of the working tree against an earlier revision.
#
#   bench/compare.sh [-r ROUNDS] [-w 64|32] [-s PROFILE] [-n ARGS] [-k] REV
#
# Builds orvek-tool of revision REV (from `git archive`) and of the working
# tree, each in a scratch directory with a release build, then runs the
# bench, perft 6 and eval --speed of both in turn, ROUNDS times (default 5),
# alternating which of the two goes first. Prints the signatures of both
# (bench nodes and best moves, perft counts, evaluation checksum), which must
# agree, and for each measure the ratio new/old of the speeds: the median of
# the rounds with the lowest and highest round. Each ratio comes from two runs
# made one right after the other, so a machine shared with other work
# disturbs both alike. -w 32 compares the 32-bit tools; -k keeps the scratch
# directory. -s gives both trees' commands "-search PROFILE" (classic or
# full, with the profile's own weights): both tools must know the option,
# which revisions before it was added do not (the script says so and stops).
# -n adds ARGS to the working tree's commands only, e.g. -n "-weights tuned"
# for the tuned evaluation against the old default, or -n "-search full" for
# the full search against an old tool without profiles: the signatures then
# differ by design and only the speeds are compared. Exits with status 1 when
# a signature differs (without -n).
set -euo pipefail

rounds=5
bits=64
keep=0
extra=""
profile=""
while getopts "r:w:s:n:k" opt; do
    case $opt in
    r) rounds=$OPTARG ;;
    w) bits=$OPTARG ;;
    s) profile=$OPTARG ;;
    n) extra=$OPTARG ;;
    k) keep=1 ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -ne 1 ] || { [ "$bits" != 64 ] && [ "$bits" != 32 ]; }; then
    echo "usage: bench/compare.sh [-r ROUNDS] [-w 64|32] [-s PROFILE] [-n ARGS] [-k] REV" >&2
    exit 2
fi
rev=$1
src=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
old_hash=$(git -C "$src" rev-parse --short "$rev^{commit}")

scratch=$(mktemp -d /tmp/orvek-compare.XXXXXX)
if [ "$keep" = 0 ]; then trap 'rm -rf "$scratch"' EXIT; else echo "scratch directory: $scratch"; fi

target=orvek-tool
[ "$bits" = 32 ] && target=orvek-tool32

build() {   # build SOURCE_DIR BUILD_DIR
    local options=(-DCMAKE_BUILD_TYPE=Release -DORVEK_BUILD_TESTS=OFF -DORVEK_BUILD_BENCH=OFF)
    [ "$bits" = 64 ] && options+=(-DORVEK_BUILD_32=OFF)
    cmake -S "$1" -B "$2" "${options[@]}" > "$2.log" 2>&1 &&
        cmake --build "$2" --target "$target" -j2 >> "$2.log" 2>&1 ||
        { echo "build of $1 failed, see $2.log" >&2; exit 1; }
}

mkdir -p "$scratch/old-src"
git -C "$src" archive "$rev" | tar -x -C "$scratch/old-src"
echo "building $old_hash ..."
build "$scratch/old-src" "$scratch/old"
echo "building the working tree ..."
build "$src" "$scratch/new"
old_tool="$scratch/old/$target"
new_tool="$scratch/new/$target"

# With -s, both tools must take "-search" (their usage line names it) and
# the profile named.
both=""
if [ -n "$profile" ]; then
    for side in old new; do
        tool="$scratch/$side/$target"
        usage=$("$tool" 2>&1 || true)
        if [[ $usage != *"-search "* ]]; then
            name=$old_hash
            [ "$side" = new ] && name="the working tree"
            echo "$target of $name has no -search option (revisions before the search profiles have none):" \
                "compare without -s, or give the working tree alone the profile with -n \"-search $profile\"" >&2
            exit 2
        fi
        "$tool" perft 1 -search "$profile" > /dev/null || exit 2
    done
    both="-search $profile"
fi

# Each measure: the tool's arguments, the awk program printing its speed,
# and the filter keeping the lines that make its signature.
measures=(bench perft eval)
declare -A args speed signature
args[bench]="bench"
speed[bench]='/^nps /{print $2}'
signature[bench]='grep -v -e "^time " -e "^nps "'
args[perft]="perft 6"
speed[perft]='/^time /{print $4}'
signature[perft]='grep -v "^time "'
args[eval]="eval --speed"
speed[eval]='/^evaluations per second /{print $4}'
signature[eval]='grep -e "^positions " -e "^evaluations [0-9]" -e "^checksum "'

run() {   # run old|new MEASURE ROUND
    local tool=$old_tool more=""
    [ "$1" = new ] && tool=$new_tool more=$extra
    # shellcheck disable=SC2086
    "$tool" ${args[$2]} $both $more > "$scratch/$1-$2-$3.out"
    awk "${speed[$2]}" "$scratch/$1-$2-$3.out" > "$scratch/$1-$2-$3.speed"
}

for ((r = 1; r <= rounds; r++)); do
    printf 'round %d/%d\n' "$r" "$rounds"
    for m in "${measures[@]}"; do
        if ((r % 2)); then run old "$m" "$r"; run new "$m" "$r"; else run new "$m" "$r"; run old "$m" "$r"; fi
    done
done

# The median of the values given, and with -s also the lowest and highest.
median() {
    local spread=0
    if [ "$1" = -s ]; then spread=1; shift; fi
    printf '%s\n' "$@" | sort -g | awk -v spread=$spread '{v[NR] = $1}
        END {
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            if (spread) printf "%.3f (%.3f .. %.3f)", m, v[1], v[NR]; else printf "%.0f", m
        }'
}

status=0
echo
echo "old: $old_hash   new: working tree of $(git -C "$src" rev-parse --short HEAD)${extra:+ with $extra}${both:+   both with $both}   $target, $rounds rounds"
for m in "${measures[@]}"; do
    # Every run against the first of its side; without -n the sides agree too.
    for side in old new; do
        eval "${signature[$m]}" < "$scratch/$side-$m-1.out" > "$scratch/$side-$m.sig"
    done
    same=yes
    [ -n "$extra" ] || cmp -s "$scratch/old-$m.sig" "$scratch/new-$m.sig" || same=no
    for ((r = 1; r <= rounds; r++)); do
        for side in old new; do
            eval "${signature[$m]}" < "$scratch/$side-$m-$r.out" | cmp -s - "$scratch/$side-$m.sig" || same=no
        done
    done
    [ "$same" = yes ] || status=1
    case $m in
    bench) label="bench nps" key='^nodes ' ;;
    perft) label="perft 6 nodes/s" key='^nodes ' ;;
    eval) label="eval --speed evaluations/s" key='^checksum ' ;;
    esac
    sig=$(grep "$key" "$scratch/old-$m.sig")
    newSig=$(grep "$key" "$scratch/new-$m.sig")
    [ "$newSig" = "$sig" ] || sig="$sig / $newSig"
    ratios=()
    olds=()
    news=()
    for ((r = 1; r <= rounds; r++)); do
        o=$(cat "$scratch/old-$m-$r.speed")
        n=$(cat "$scratch/new-$m-$r.speed")
        olds+=("$o")
        news+=("$n")
        ratios+=("$(awk -v o="$o" -v n="$n" 'BEGIN{printf "%.3f", n / o}')")
    done
    printf '%-28s signature %-24s same in every run: %-3s  old %11s  new %11s  new/old %s\n' \
        "$label" "$sig" "$same" "$(median "${olds[@]}")" "$(median "${news[@]}")" "$(median -s "${ratios[@]}")"
done
exit $status
