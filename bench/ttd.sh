#!/usr/bin/env bash
# Time to depth with more search threads: the bench positions (search/bench.cpp)
# searched to DEPTH by the UCI engine, each after "ucinewgame", with 1 thread
# and with N threads, ROUNDS times. For each position and round it takes the
# time of the last info line before "bestmove" (the time the search needed
# for the depth) and prints the ratios time(1 thread) / time(N threads): their
# median (the speed-up to a depth), and the same for the node counts.
#
#   bench/ttd.sh [-d DEPTH] [-t N] [-r ROUNDS] [-h HASH] [-s PROFILE] ENGINE
#
# Positions that take less than 50 ms with one thread are left out: their
# times are mostly the clock's granularity. -s sets the UCI option Search
# (classic or full) for both runs; an engine without that option (a revision
# before the profiles), or one that refuses the value, stops the script with
# the reason.
set -euo pipefail
depth=9 threads=2 rounds=3 hash=64 profile=""
while getopts "d:t:r:h:s:" opt; do
  case $opt in
  d) depth=$OPTARG ;;
  t) threads=$OPTARG ;;
  r) rounds=$OPTARG ;;
  h) hash=$OPTARG ;;
  s) profile=$OPTARG ;;
  *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "usage: bench/ttd.sh [-d DEPTH] [-t N] [-r ROUNDS] [-h HASH] [-s PROFILE] ENGINE" >&2; exit 2; }
engine=$(readlink -f "$1")
here=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t fens < <(sed -n 's/^    "\([^"]*\)",\( *\/\/.*\)\?$/\1/p' "$here/search/bench.cpp")
[ ${#fens[@]} -gt 0 ] || { echo "no bench positions found" >&2; exit 1; }
scratch=$(mktemp -d /tmp/orvek-ttd.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# Sets the option Search right after "uci": the engine must list it in its
# handshake and take the value without an "info string" why not.
choose_profile() {
  local line listed=no
  while read -r line <&"${ENGINE[0]}"; do
    case $line in
    "option name Search "*) listed=yes ;;
    uciok) break ;;
    esac
  done
  if [ $listed = no ]; then
    echo "$engine lists no UCI option Search (revisions before the search profiles have none): run without -s" >&2
    exit 2
  fi
  printf 'setoption name Search value %s\nisready\n' "$profile" >&"${ENGINE[1]}"
  while read -r line <&"${ENGINE[0]}"; do
    case $line in
    "info string "*) echo "$engine: ${line#info string }" >&2; exit 2 ;;
    readyok) break ;;
    esac
  done
}

# One run: "time nodes" of each position, a line each. Each "go" waits for
# the previous "bestmove": input that arrives during a search may end it.
run() {  # run THREADS
  local line t n
  coproc ENGINE { cd "$scratch" && exec "$engine" -log off 2>/dev/null; }
  printf 'uci\n' >&"${ENGINE[1]}"
  [ -z "$profile" ] || choose_profile
  printf 'setoption name Hash value %s\nsetoption name Threads value %s\n' "$hash" "$1" >&"${ENGINE[1]}"
  printf 'setoption name OwnBook value false\n' >&"${ENGINE[1]}"
  for fen in "${fens[@]}"; do
    printf 'ucinewgame\nposition fen %s\ngo depth %s\n' "$fen" "$depth" >&"${ENGINE[1]}"
    t=0 n=0
    while read -r line <&"${ENGINE[0]}"; do
      case $line in
      info*" time "*" nodes "*)
        t=$(awk '{ for (i = 1; i < NF; i++) if ($i == "time") print $(i + 1) }' <<<"$line")
        n=$(awk '{ for (i = 1; i < NF; i++) if ($i == "nodes") print $(i + 1) }' <<<"$line") ;;
      bestmove*) break ;;
      esac
    done
    echo "$t $n"
  done
  printf 'quit\n' >&"${ENGINE[1]}"
  wait "$ENGINE_PID" 2>/dev/null || true
}

ratios="$scratch/ratios"
: > "$ratios"
for r in $(seq "$rounds"); do
  run 1 > "$scratch/one"
  run "$threads" > "$scratch/many"
  paste -d' ' "$scratch/one" "$scratch/many" |
    awk -v r="$r" '$1 >= 50 && $3 > 0 { printf "%d %d %.4f %.4f\n", r, NR, $1 / $3, $2 / $4 }' >> "$ratios"
  echo "round $r of $rounds done" >&2
done
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "none"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
count=$(wc -l < "$ratios")
echo "depth $depth, $threads threads against 1, $rounds rounds, $count position searches"
echo "median time ratio (1 thread / $threads threads): $(cut -d' ' -f3 "$ratios" | median)"
echo "median node ratio (1 thread / $threads threads): $(cut -d' ' -f4 "$ratios" | median)"
