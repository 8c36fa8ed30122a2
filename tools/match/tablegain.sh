#!/usr/bin/env bash
# What keeping the table from move to move saves in search effort:
#
#   tools/match/tablegain.sh ENGINE DEPTH GAMES POLYGLOT_LOG
#
# replays, in ENGINE's UCI mode, the positions our engine was given in the
# first GAMES games of a match's polyglot log (tools/match.sh -u), each
# searched with "go depth DEPTH": once with the table kept through each game
# as the engine keeps it, once with "ucinewgame" (an empty table) before
# every search. Prints the searches, the total nodes and the seconds of each.
set -euo pipefail
[ $# -eq 4 ] || { sed -n '2,10p' "$0" >&2; exit 2; }
engine=$1 depth=$2 games=$3 log=$4
positions=$(grep -a "Adapter->Engine: position\|Adapter->Engine: ucinewgame" "$log" |
  awk -v games="$games" '{ $1 = ""; $2 = ""; sub(/^ +/, "") }
    # A game starts where a position has fewer moves than the one before.
    /^position/ { if (NF < last) n++; last = NF }
    n < games { print }')
for mode in kept emptied; do
  coproc E { "$engine" -log off 2>/dev/null; }   # no debug log in the working directory
  printf 'uci\nsetoption name Hash value 32\n' >&"${E[1]}"
  total=0 searches=0 start=$(date +%s%N)
  while IFS= read -r line; do
    case $line in
      ucinewgame) echo ucinewgame >&"${E[1]}" ;;
      position*)
        [ $mode = emptied ] && echo ucinewgame >&"${E[1]}"
        printf '%s\ngo depth %s\n' "$line" "$depth" >&"${E[1]}"
        nodes=0
        while IFS= read -r out <&"${E[0]}"; do
          case $out in
            "info depth "*" nodes "*) nodes=$(awk '{ for (i = 1; i < NF; i++) if ($i == "nodes") print $(i + 1) }' <<< "$out") ;;
            bestmove*) break ;;
          esac
        done
        total=$((total + nodes)) searches=$((searches + 1)) ;;
    esac
  done <<< "$positions"
  echo quit >&"${E[1]}"
  wait "$E_PID" 2>/dev/null || true
  echo "table $mode: $searches searches, $total nodes, $(( ($(date +%s%N) - start) / 1000000 )) ms"
done
