#!/usr/bin/env bash
# Plays two UCI engines against each other under fastchess, for a fixed number
# of games or until an SPRT decides, and summarises the match: games, wins,
# draws and losses of ENGINE1, its Elo difference with fastchess's 95% margin,
# the SPRT's LLR and bounds, and every time forfeit, illegal move or
# abandoned game (crash, stall) of either side.
#
#   tools/fastchess.sh [-g GAMES] [-c CONCURRENCY] [-t TC] [-m NODES] [-s "ELO0 ELO1 [MODEL]"]
#                      [-O OPENINGS] [-o OUTDIR] [-n NAME1] [-N NAME2] [-A] [-v]
#                      ENGINE1 OPTIONS1 ENGINE2 OPTIONS2
#
# Each ENGINE is a command line ("build/orvek64", "stockfish", "gnuchess
# --uci"); each OPTIONS is its UCI options "NAME=VALUE|NAME=VALUE", or "".
#   tools/fastchess.sh -g 20 build/orvek64 "Hash=16" stockfish "UCI_LimitStrength=true|UCI_Elo=1500"
#   tools/fastchess.sh -s "0 10" build/orvek64 "OwnBook=false|EvalWeights=tuned" \
#       build/orvek64 "OwnBook=false|EvalWeights=classic"
# -g GAMES: games to play (default 100; with -s, the most the SPRT may play,
# default 10000). -c: games at once (default 2). -t: fastchess's time
# control, "SECONDS+INC" or "MOVES/SECONDS+INC" (default 1+0.01), or "inf"
# with -m. -m: at most NODES nodes a move (a match that what else runs on
# the machine cannot sway, for changes that leave the speed alone). -s: stop
# with an SPRT (alpha = beta = 0.05) between ELO0 and ELO1, logistic Elo as
# in the summary unless MODEL says normalized or bayesian. -O: openings,
# .pgn or .epd (default tools/match/openings-master.pgn), in random order,
# each played with both colours. -o: where the PGN (games.pgn), fastchess's
# output (fastchess.out) and log (fastchess.log) go (default
# fastchess-results), and the engines' working directories (engine1/,
# engine2/: Orvek's game.NNN logs; without ORVEKHOME, an engine whose own
# directory holds book.bin and bookc.bin finds them linked there). -n, -N:
# the engines' names (default: the programs' names). -A: no adjudication
# (by default a game is given up once both engines' scores pass 600 cp for
# 3 moves each, and drawn after move 34 once both stay within 20 cp for 8).
# -v: the log also keeps every line to and from the engines, their stderr
# included. Needs fastchess on the PATH (see doc/testing.md, "Quick UCI
# matches and SPRT").
set -euo pipefail
export PATH="$PATH:/usr/games"   # where Debian installs stockfish and the like

if ! command -v fastchess >/dev/null 2>&1; then
  cat >&2 <<'EOF'
fastchess is not on the PATH. It is not part of this repository; build it from its source:
  git clone https://github.com/Disservin/fastchess && make -C fastchess -j2
  ln -s "$PWD/fastchess/fastchess" /usr/local/bin/fastchess   # or put it anywhere on the PATH
EOF
  exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
games="" concurrency=2 tc=1+0.01 sprt="" openings="$here/match/openings-master.pgn"
out=fastchess-results name1="" name2="" adjudicate=true verbose=false nodes=""
usage() { sed -n '8,35p' "$0" >&2; exit 2; }
while getopts "g:c:t:m:s:O:o:n:N:Av" option; do
  case $option in
    g) games=$OPTARG ;;
    c) concurrency=$OPTARG ;;
    t) tc=$OPTARG ;;
    m) nodes=$OPTARG ;;
    s) sprt=$OPTARG ;;
    O) openings=$OPTARG ;;
    o) out=$OPTARG ;;
    n) name1=$OPTARG ;;
    N) name2=$OPTARG ;;
    A) adjudicate=false ;;
    v) verbose=true ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 4 ] || usage

[ -n "$games" ] || { [ -n "$sprt" ] && games=10000 || games=100; }
[[ $games =~ ^[1-9][0-9]*$ ]] || { echo "-g takes a number of games, not '$games'" >&2; exit 2; }
[[ $concurrency =~ ^[1-9][0-9]*$ ]] || { echo "-c takes a number, not '$concurrency'" >&2; exit 2; }
[[ -z $nodes || $nodes =~ ^[1-9][0-9]*$ ]] || { echo "-m takes a number of nodes, not '$nodes'" >&2; exit 2; }
[ -f "$openings" ] || { echo "no openings file $openings" >&2; exit 2; }
openings=$(readlink -f "$openings")
case $openings in
  *.pgn) format=pgn ;;
  *.epd) format=epd ;;
  *) echo "openings must be a .pgn or .epd file: $openings" >&2; exit 2 ;;
esac

sprtArguments=() sprtText=""
if [ -n "$sprt" ]; then
  read -r elo0 elo1 model extra <<<"$sprt" || true
  number='^-?[0-9]+(\.[0-9]+)?$'
  if ! [[ ${elo0:-} =~ $number && ${elo1:-} =~ $number ]] || [ -n "${extra:-}" ]; then
    echo "-s takes \"ELO0 ELO1 [MODEL]\", not '$sprt'" >&2; exit 2
  fi
  model=${model:-logistic}
  case $model in normalized|logistic|bayesian) ;; *) echo "unknown SPRT model '$model'" >&2; exit 2 ;; esac
  sprtArguments=(-sprt "elo0=$elo0" "elo1=$elo1" alpha=0.05 beta=0.05 "model=$model")
  sprtText=", SPRT [$elo0, $elo1] ($model Elo, alpha = beta = 0.05)"
fi

mkdir -p "$out"
out=$(readlink -f "$out")

# ENGINE OPTIONS NAME DIR: the fastchess arguments of one engine. The command's
# first word is the program (made absolute: the engine runs in DIR), the rest
# its arguments.
engineArguments() {
  local words program options=$2 option
  read -r -a words <<<"$1"
  [ ${#words[@]} -gt 0 ] || { echo "empty engine command" >&2; exit 2; }
  program=${words[0]}
  if [[ $program == */* ]]; then
    program=$(readlink -f "$program")
  else
    program=$(command -v "$program" || true)
  fi
  if [ -z "$program" ] || [ ! -f "$program" ] || [ ! -x "$program" ]; then echo "no engine program '${words[0]}'" >&2; exit 2; fi
  rm -rf "$4" && mkdir -p "$4"
  # Orvek reads its book from its working directory when ORVEKHOME is unset.
  if [ -z "${ORVEKHOME+set}" ]; then
    local book
    for book in book.bin bookc.bin; do
      [ -f "$(dirname "$program")/$book" ] && ln -s "$(dirname "$program")/$book" "$4/$book"
    done
  fi
  arguments+=(-engine "cmd=$program" "name=$3" "dir=$4")
  [ ${#words[@]} -gt 1 ] && arguments+=("args=${words[*]:1}")
  while [ -n "$options" ]; do
    option=${options%%|*}
    if [ -n "$option" ]; then
      [[ $option == ?*=* ]] || { echo "an option is NAME=VALUE, not '$option'" >&2; exit 2; }
      arguments+=("option.$option")
    fi
    [ "$options" = "$option" ] && options="" || options=${options#*|}
  done
  return 0
}

read -r -a first <<<"$1"
read -r -a second <<<"$3"
name1=${name1:-$(basename "${first[0]:-engine1}")}
name2=${name2:-$(basename "${second[0]:-engine2}")}
if [ "$name1" = "$name2" ]; then name1="$name1-1" name2="$name2-2"; fi

arguments=()
engineArguments "$1" "$2" "$name1" "$out/engine1"
engineArguments "$3" "$4" "$name2" "$out/engine2"
arguments+=(-each "tc=$tc" ${nodes:+"nodes=$nodes"} -rounds $(((games + 1) / 2)) -repeat -concurrency "$concurrency"
  -openings "file=$openings" "format=$format" order=random
  -pgnout "file=$out/games.pgn" append=false
  -log "file=$out/fastchess.log" level=info append=false "engine=$verbose"
  -recover)
if $adjudicate; then
  arguments+=(-resign movecount=3 score=600 twosided=true -draw movenumber=34 movecount=8 score=20)
fi
arguments+=(${sprtArguments[@]+"${sprtArguments[@]}"})

echo "== $name1${2:+ ($2)} against $name2${4:+ ($4)}: up to $games games at $tc, $concurrency at once$sprtText"
# fastchess writes its state (config.json) into its working directory.
status=0
(cd "$out" && fastchess "${arguments[@]}") 2>&1 | tee -i "$out/fastchess.out" || status=$?

# The summary, from the last report of fastchess's output and from the PGN.
report=$(cat "$out/fastchess.out")
results=$(grep -a '^Games: ' <<<"$report" | tail -n 1 || true)
# From the PGN: games, ENGINE1's wins, draws and losses, adjudicated games,
# then each engine's losses by time forfeit, illegal move and abandonment
# (crash, stall), by each game's Termination and Result.
read -r pgnGames pgnWins pgnDraws pgnLosses adjudicated forfeits1 illegal1 abandoned1 forfeits2 illegal2 abandoned2 < <(
  awk -v one="$name1" -v two="$name2" '
    /^\[White "/ { white = substr($0, 9, length($0) - 10) }
    /^\[Black "/ { black = substr($0, 9, length($0) - 10) }
    /^\[Result "/ { result = substr($0, 10, length($0) - 11) }
    /^\[Termination "/ {
      how = substr($0, 15, length($0) - 16)
      if (result == "1/2-1/2") draws++
      else if (result == "1-0" || result == "0-1") {
        winner = result == "1-0" ? white : black; loser = result == "1-0" ? black : white
        if (winner == one) wins++; else losses++
        count[loser SUBSEP how]++
      }
      if (result != "*") games++
      if (how == "adjudication") adjudicated++
    }
    END {
      printf "%d %d %d %d %d", games, wins, draws, losses, adjudicated
      for (i = 1; i <= 2; i++) {
        n = i == 1 ? one : two
        printf " %d %d %d", count[n SUBSEP "time forfeit"], count[n SUBSEP "illegal move"], count[n SUBSEP "abandoned"]
      }
      print ""
    }' "$out/games.pgn" 2>/dev/null || echo 0 0 0 0 0 0 0 0 0 0 0)

echo
echo "== Summary ($name1 against $name2)"
if [ -n "$results" ]; then
  sed -E 's/^Games: ([0-9]+), Wins: ([0-9]+), Losses: ([0-9]+), Draws: ([0-9]+), Points: ([0-9.]+) \(([0-9.]+) %\).*/Games: \1, W\/D\/L: \2\/\4\/\3 (of '"$name1"'), score \6%/' <<<"$results"
  reported=$(sed -E 's/^Games: ([0-9]+),.*/\1/' <<<"$results")
  if [ "$pgnGames" -gt "$reported" ]; then
    echo "(fastchess's last report; the PGN holds $pgnGames games: W/D/L $pgnWins/$pgnDraws/$pgnLosses)"
  fi
  elo=$(grep -a '^Elo: ' <<<"$report" | tail -n 1 | sed -E 's/^Elo: ([^,]*),.*/\1/')
  if [[ $elo == *nan* ]]; then
    # fastchess's margin is not a number when its 95% interval reaches a 0% or 100% score.
    echo "Elo: ${elo%% *} (no margin yet: the 95% interval reaches a 0% or 100% score)"
  else
    echo "Elo: $elo (95%)"
  fi
elif [ "$pgnGames" -gt 0 ]; then
  echo "Games: $pgnGames, W/D/L: $pgnWins/$pgnDraws/$pgnLosses (of $name1), from the PGN: fastchess stopped before its first report"
else
  echo "fastchess played no game (exit status $status), see $out/fastchess.out" >&2
  exit 1
fi
if [ -n "$sprt" ]; then
  llr=$(grep -a '^LLR: ' <<<"$report" | tail -n 1 || true)
  if [[ $llr =~ ^LLR:\ (-?[0-9.]+)\ .*\((-?[0-9.]+),\ (-?[0-9.]+)\) ]]; then
    decision=$(awk -v l="${BASH_REMATCH[1]}" -v a="${BASH_REMATCH[2]}" -v b="${BASH_REMATCH[3]}" \
      'BEGIN { print (l + 0 >= b + 0 ? "H1 accepted" : l + 0 <= a + 0 ? "H0 accepted" : "no decision (game limit reached or stopped)") }')
    echo "LLR: ${BASH_REMATCH[1]} (bounds ${BASH_REMATCH[2]}, ${BASH_REMATCH[3]}) for [$elo0, $elo1]: $decision"
  else
    echo "LLR: not reported"
  fi
fi
echo "$name1: $forfeits1 time forfeits, $illegal1 illegal moves, $abandoned1 abandoned games"
echo "$name2: $forfeits2 time forfeits, $illegal2 illegal moves, $abandoned2 abandoned games"
echo "Adjudicated games: $adjudicated"
warnings=$(grep -aci 'warning' "$out/fastchess.out" || true)
echo "Warnings from fastchess: $warnings; games in $out/games.pgn, output in $out/fastchess.out, log in $out/fastchess.log"
exit "$status"
