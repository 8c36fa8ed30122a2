#!/usr/bin/env bash
# Reads polyglot adapter logs of our engine (tools/match.sh -u) and prints,
# over all the searches on a clock: how many, the lowest clock we were given
# before a move, the longest a move took, and the least left on our clock
# after a move (clock given minus the time from "go" to "bestmove" in the log).
#   tools/match/clocks.sh polyglot.log...
set -euo pipefail
awk '
  / Adapter->Engine: position / {
    n = split($0, w, " "); moves = 0; white = 1; seen = 0
    for (i = 1; i <= n; i++) {
      if (w[i] == "fen") white = (w[i + 2] == "w")
      if (seen) moves++
      if (w[i] == "moves") seen = 1
    }
    if (moves % 2) white = !white
  }
  / Adapter->Engine: go / && !/ ponder/ && / wtime / {
    n = split($0, w, " "); clock = -1
    for (i = 1; i < n; i++) if (w[i] == (white ? "wtime" : "btime")) clock = w[i + 1]
    start = $1; pending = 1
  }
  / Engine->Adapter: bestmove / && pending {
    used = ($1 - start) * 1000; pending = 0; searches++
    if (searches == 1 || clock < lowest) lowest = clock
    if (used > longest) longest = used
    left = clock - used
    if (searches == 1 || left < leastLeft) leastLeft = left
  }
  END {
    if (!searches) { print "no searches on a clock"; exit }
    printf "searches %d, lowest clock %.2f s, longest move %.2f s, least left after a move %.2f s\n",
      searches, lowest / 1000, longest / 1000, leastLeft / 1000
  }
' "$@"
