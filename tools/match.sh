#!/usr/bin/env bash
# Plays Orvek against other engines under Debian's xboard, run headless, and
# summarises the games: score, Elo difference with its 95% margin, and every
# illegal move, time forfeit, crash or protocol error of ours.
#
#   tools/match.sh [-u] [-p] [-e OPTIONS] [-a ARGS] [-A CP] [-g GAMES] [-t TC] [-m MPS] [-i INC]
#                  [-o OUTDIR] [-O OPENINGS] ENGINE OPPONENT...
#
# ENGINE is the path of orvek64 or orvek32; with -u it plays in UCI mode,
# through xboard's own UCI adapter (polyglot, as "xboard -fUCI" runs it).
# -e sets our UCI options, "NAME=VALUE|NAME=VALUE", e.g.
# "UCI_LimitStrength=true|UCI_Elo=1500" (implies -u). -a gives ENGINE
# command-line arguments, e.g. "-threads 2" (xboard sends a UCI engine
# "cores 1", which overrides its Threads; the xboard mode has no such
# command, so a match of thread counts plays in xboard mode). -A CP lets xboard
# adjudicate a game lost once both engines' scores agree for 6 plies that one
# side is CP centipawns down, and drawn in endings nobody can win.
# Each OPPONENT is a command line of an engine that speaks xboard, e.g.
# fairymax, "phalanx -l-", hoichess, sjeng, or "uci:" and the command line of
# a UCI engine with its options after "|", e.g.
# "uci:stockfish|UCI_LimitStrength=true|UCI_Elo=1350", "uci:gnuchess --uci".
# GAMES (default 26) are played against each opponent, with colours
# alternating, from the openings of tools/match/openings.pgn (each opening is
# played twice, once with each colour; xboard stops when they run out, so
# -O tools/match/openings-master.pgn, 120 openings, serves up to 240 games). TC is xboard's time control (default
# 0:30: 30 seconds for MPS = 40 moves); with -i INC (seconds) the clock is
# TC plus INC a move, without moves per control. -p lets both engines
# ponder. Needs xboard, xvfb and the opponents (polyglot for UCI):
#   apt-get install xboard xvfb xauth polyglot fairymax phalanx hoichess sjeng stockfish \
#     toga2 glaurung gnuchess
set -euo pipefail
export PATH="$PATH:/usr/games"   # where Debian installs xboard and the engines

games=26 tc=0:30 mps=40 inc="" out=match-results openings="" arguments="" uci=false ponder=false options="" adjudicate=""
usage() { sed -n '5,31p' "$0" >&2; exit 2; }
while getopts "upe:a:A:g:t:m:i:o:O:" option; do
  case $option in
    u) uci=true ;;
    p) ponder=true ;;
    e) options=$OPTARG uci=true ;;
    a) arguments=$OPTARG ;;
    A) adjudicate=$OPTARG ;;
    g) games=$OPTARG ;;
    t) tc=$OPTARG ;;
    m) mps=$OPTARG ;;
    i) inc=$OPTARG ;;
    o) out=$OPTARG ;;
    O) openings=$(readlink -f "$OPTARG") ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || usage
if [ -n "$adjudicate" ] && ! [[ $adjudicate =~ ^[1-9][0-9]*$ ]]; then
  echo "-A takes centipawns, not '$adjudicate'" >&2; exit 2
fi

engine=$(readlink -f "$1"); shift
here=$(cd "$(dirname "$0")" && pwd)
[ -n "$openings" ] || openings="$here/match/openings.pgn"
[ -f "$openings" ] || { echo "no openings file $openings" >&2; exit 2; }
mkdir -p "$out"
out=$(readlink -f "$out")
name=$(basename "$engine")

clock=(-tc "$tc" -mps "$mps") clockText="$mps moves in $tc"
if [ -n "$inc" ]; then clock=(-tc "$tc" -inc "$inc") clockText="$tc + $inc s a move"; fi

# UCI options "NAME=VALUE|..." as polyglot's arguments ' -uci "NAME=VALUE"'.
uciOptions() {
  local rest=$1 option text=""
  while [ -n "$rest" ]; do
    option=${rest%%|*}
    [ -n "$option" ] && text="$text -uci \"$option\""
    [ "$rest" = "$option" ] && rest="" || rest=${rest#*|}
  done
  echo "$text"
}

# A UCI opponent "uci:CMD|NAME=VALUE|..." as the polyglot command that runs
# it for xboard, with its options set.
opponentCommand() {
  local given=$1
  case $given in
    uci:*)
      given=${given#uci:}
      local command=${given%%|*} rest=""
      [ "$given" != "$command" ] && rest=${given#*|}
      echo "polyglot -noini -ec \"$command\"$(uciOptions "$rest")" ;;
    *) echo "$given" ;;
  esac
}

ours=(-fcp "$engine${arguments:+ $arguments}")
# In UCI mode the adapter's log shows what it sent us and what we answered.
if $uci; then
  adapter='polyglot -noini -log true -lf "%fd/polyglot.log" -ec "%fcp" -ed "%fd"'
  adapter="$adapter$(uciOptions "$options")"
  ours=(-fcp "$engine${arguments:+ $arguments}" -fUCI -adapterCommand "$adapter")
fi
adjudication=()
if [ -n "$adjudicate" ]; then
  # xboard compares each engine's own score with this threshold: it must be
  # negative (a positive one ends every game after its first few scores).
  adjudication=(-adjudicateLossThreshold "-$adjudicate" -materialDraws true -trivialDraws true)
fi

for opponent in "$@"; do
  tag=$(echo "$opponent" | tr -c 'A-Za-z0-9\n' '_')
  dir="$out/$tag"
  rm -rf "$dir" && mkdir -p "$dir"
  # The engine's book files are read from its own directory.
  echo "== $name$($uci && echo ' (UCI)')${arguments:+ $arguments}${options:+ with $options} against $opponent: $games games at $clockText$($ponder && echo ', pondering')"
  ORVEKHOME=$(dirname "$engine") xvfb-run -a xboard -noGUI -matchMode true \
    -matchGames "$games" "${ours[@]}" -fd "$dir" -fn "$name" \
    -scp "$(opponentCommand "$opponent")" -sd "$dir" "${clock[@]}" -testLegality true \
    -ponderNextMove "$ponder" ${adjudication[@]+"${adjudication[@]}"} -lgf "$openings" -lgi -2 -td 0 -sgf "$dir/games.pgn" \
    -matchPause 1000 -saveSettingsOnExit false -popupExitMessage false -autoCallFlag true \
    -debug -nameOfDebugFile "$dir/xboard.debug" >"$dir/xboard.out" 2>&1 || true
  "$here/match/summary.sh" "$name" "$dir/games.pgn" "$dir/xboard.debug"
  if $uci && [ -f "$dir/polyglot.log" ]; then
    # Whatever we refused from the GUI is a protocol error of one side.
    refused=$(grep -ac "Engine->Adapter: info string \(unknown command\|position refused\|go: \|unknown option\)" \
      "$dir/polyglot.log" || true)
    echo "UCI commands we refused: $refused"
  fi
done
