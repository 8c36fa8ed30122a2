#!/usr/bin/env bash
# The calibration ladder of the strength levels: at each level X, Orvek in
# UCI mode with UCI_LimitStrength=true and UCI_Elo=X plays Stockfish at the
# same UCI_Elo (or at Stockfish's lowest level when X is below it), through
# tools/match.sh, and the results are written as a table: level, opponent's
# level, games, +wins =draws -losses, score with its 95% margin, and the Elo
# difference the score stands for. A level is right when its score is 50%
# +- 10%.
#
#   tools/ladder.sh [-g GAMES] [-t TC] [-m MPS] [-A CP] [-s LOWEST] [-o OUTDIR] ENGINE LEVEL...
#
# GAMES per level (default 40), TC and MPS as for match.sh (default 40 moves
# in 1:00), -A CP the loss adjudication of match.sh (default 0: every game is
# played to its end), LOWEST the opponent's lowest UCI_Elo (default 1350,
# Stockfish 15.1's). The games and the logs of each level stay in OUTDIR/level-X, the
# table in OUTDIR/ladder.md (default OUTDIR: ladder-results).
set -euo pipefail

games=40 tc=1:00 mps=40 adjudicate=0 lowest=1350 out=ladder-results
usage() { sed -n '10,16p' "$0" >&2; exit 2; }
while getopts "g:t:m:A:s:o:" option; do
  case $option in
    g) games=$OPTARG ;;
    t) tc=$OPTARG ;;
    m) mps=$OPTARG ;;
    A) adjudicate=$OPTARG ;;
    s) lowest=$OPTARG ;;
    o) out=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || usage
engine=$1; shift
for level in "$@"; do
  [[ $level =~ ^[0-9]+$ ]] || { echo "a level is a whole number, not '$level'" >&2; exit 2; }
done

here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
table="$out/ladder.md"
{
  echo "| level | Stockfish | games | +wins =draws -losses | score | 95% margin | Elo difference |"
  echo "|---|---|---|---|---|---|---|"
} >"$table"

adjudication=()
[ "$adjudicate" != 0 ] && adjudication=(-A "$adjudicate")

for level in "$@"; do
  opponent=$(( level < lowest ? lowest : level ))
  dir="$out/level-$level"
  "$here/match.sh" -e "UCI_LimitStrength=true|UCI_Elo=$level" ${adjudication[@]+"${adjudication[@]}"} \
    -g "$games" -t "$tc" -m "$mps" -o "$dir" \
    "$engine" "uci:stockfish|UCI_LimitStrength=true|UCI_Elo=$opponent" | tee "$dir.txt"
  # The summary line: "games N: +W =D -L  score ..."
  grep -a '^games ' "$dir.txt" | head -n 1 | awk -v level="$level" -v opponent="$opponent" '{
    n = $2 + 0; w = substr($3, 2) + 0; d = substr($4, 2) + 0; l = substr($5, 2) + 0
    if (n == 0) { printf "| %d | %d | 0 | - | - | - | - |\n", level, opponent; next }
    s = (w + d / 2) / n
    var = (w * (1 - s)^2 + d * (0.5 - s)^2 + l * s^2) / n
    margin = 1.96 * sqrt(var / n)
    elo = (s > 0 && s < 1) ? sprintf("%+.0f", -400 * log(1 / s - 1) / log(10)) : (s == 0 ? "-inf" : "+inf")
    printf "| %d | %d | %d | +%d =%d -%d | %.1f%% | +-%.1f%% | %s |\n", level, opponent, n, w, d, l, 100 * s, 100 * margin, elo
  }' >>"$table"
done
echo
cat "$table"
