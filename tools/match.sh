#!/usr/bin/env bash
# Plays Orvek against other engines under Debian's xboard, run headless, and
# summarises the games: score, Elo difference with its 95% margin, and every
# illegal move, time forfeit, crash or protocol error of ours.
#
#   tools/match.sh [-g GAMES] [-t TC] [-m MPS] [-o OUTDIR] ENGINE OPPONENT...
#
# ENGINE is the path of orvek64 or orvek32. Each OPPONENT is a command line of
# an engine that speaks xboard, e.g. fairymax, "phalanx -l-", hoichess, sjeng.
# GAMES (default 26) are played against each opponent, with colours
# alternating, from the openings of tools/match/openings.pgn (each opening is
# played twice, once with each colour). TC is xboard's time control (default
# 0:30: 30 seconds for MPS = 40 moves). Needs xboard, xvfb and the opponents:
#   apt-get install xboard xvfb xauth fairymax phalanx hoichess sjeng
set -euo pipefail
export PATH="$PATH:/usr/games"   # where Debian installs xboard and the engines

games=26 tc=0:30 mps=40 out=match-results
while getopts "g:t:m:o:" option; do
  case $option in
    g) games=$OPTARG ;;
    t) tc=$OPTARG ;;
    m) mps=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n '5,14p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || { sed -n '5,14p' "$0" >&2; exit 2; }

engine=$(readlink -f "$1"); shift
here=$(cd "$(dirname "$0")" && pwd)
openings="$here/match/openings.pgn"
mkdir -p "$out"
out=$(readlink -f "$out")
name=$(basename "$engine")

for opponent in "$@"; do
  tag=$(echo "$opponent" | tr -c 'A-Za-z0-9\n' '_')
  dir="$out/$tag"
  rm -rf "$dir" && mkdir -p "$dir"
  # The engine's book files are read from its own directory.
  echo "== $name against $opponent: $games games at $mps moves in $tc"
  ORVEKHOME=$(dirname "$engine") xvfb-run -a xboard -noGUI -matchMode true \
    -matchGames "$games" -fcp "$engine" -fd "$dir" -fn "$name" \
    -scp "$opponent" -sd "$dir" -tc "$tc" -mps "$mps" -testLegality true \
    -lgf "$openings" -lgi -2 -td 0 -sgf "$dir/games.pgn" \
    -saveSettingsOnExit false -popupExitMessage false -autoCallFlag true \
    -debug -nameOfDebugFile "$dir/xboard.debug" >"$dir/xboard.out" 2>&1 || true
  "$here/match/summary.sh" "$name" "$dir/games.pgn" "$dir/xboard.debug"
done
