#!/usr/bin/env bash
# Summarises one match: summary.sh ENGINE_NAME GAMES.pgn [XBOARD_DEBUG_FILE]
# Prints games, wins/draws/losses of ENGINE_NAME, score, Elo difference with
# its 95% margin, and counts of illegal moves, time forfeits, crashes and
# protocol errors charged to ENGINE_NAME (from the PGN result comments and
# the GUI's debug file).
set -euo pipefail
name=$1 pgn=$2 debug=${3:-}

awk -v name="$name" '
  /^\[White "/ { white = substr($0, 9, length($0) - 10) }
  /^\[Black "/ { black = substr($0, 9, length($0) - 10) }
  /^\[Result "/ { result = substr($0, 10, length($0) - 11) }
  # The move text ends with the result, after the GUI reason in braces when
  # it gave one (a repetition it ends itself has none, and the line may wrap
  # before the result).
  !/^\[/ && /(^|[ }])(1-0|0-1|1\/2-1\/2|\*)[ ]*$/ {
    reason = ""
    if ($0 ~ /\{.*\}[ ]*(1-0|0-1|1\/2-1\/2|\*)[ ]*$/) { reason = $0; sub(/^.*\{/, "", reason); sub(/\}.*$/, "", reason) }
    games++
    us = (white == name) ? "w" : (black == name) ? "b" : ""
    if (us == "") { other++; next }
    if (result == "1/2-1/2") draws++
    else if ((result == "1-0" && us == "w") || (result == "0-1" && us == "b")) wins++
    else if (result == "1-0" || result == "0-1") {
      losses++
      lower = tolower(reason)
      if (lower ~ /illegal/) illegal++
      else if (lower ~ /time|flag/) forfeits++
      else if (lower ~ /crash|exit|terminat|disconnect/) crashes++
      else if (lower ~ /protocol|false|claim/) protocol++
    } else unfinished++
    if (unfinished && result == "*") print "unfinished game: " white " - " black " {" reason "}"
  }
  END {
    n = wins + draws + losses
    printf "games %d: +%d =%d -%d", n, wins, draws, losses
    if (n > 0) {
      score = (wins + draws / 2) / n
      printf "  score %.1f/%d (%.1f%%)", wins + draws / 2, n, 100 * score
      # Elo from the score, margin from the standard error of the mean score.
      var = (wins * (1 - score)^2 + draws * (0.5 - score)^2 + losses * score^2) / n
      se = sqrt(var / n)
      lo = score - 1.96 * se; hi = score + 1.96 * se
      if (score > 0 && score < 1) {
        elo = -400 * log(1 / score - 1) / log(10)
        if (lo <= 0) lo = 0.0001; if (hi >= 1) hi = 0.9999
        elolo = -400 * log(1 / lo - 1) / log(10); elohi = -400 * log(1 / hi - 1) / log(10)
        printf "  Elo %+.0f (95%%: %+.0f to %+.0f)", elo, elolo, elohi
      }
    }
    printf "\nillegal moves %d, time forfeits %d, crashes %d, protocol errors %d\n", illegal, forfeits, crashes, protocol
  }
' "$pgn"

if [ -n "$debug" ] && [ -f "$debug" ]; then
  # Lines in which the GUI complains about an engine: look for ours.
  complaints=$(grep -aiE "illegal move|error|unknown command|exited|terminated" "$debug" \
    | grep -ai "$name" | grep -v "^<" | head -n 20 || true)
  if [ -n "$complaints" ]; then
    echo "GUI complaints naming $name:"
    echo "$complaints"
  fi
fi
