#!/usr/bin/env bash
# Reads polyglot adapter logs of our engine (tools/match.sh -u) and prints,
# over all the searches on a clock: how many, the lowest clock we were given
# before a move, the longest a move took, and the least left on our clock
# after a move (clock given minus the time from "go" to "bestmove" in the log);
# then the mean depth of the last iteration reported before each move played
# (ponder searches ended by "ponderhit" included), the measure of what
# pondering gains.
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
  # A new engine process (a new game): whatever was outstanding is gone.
  / Adapter->Engine: uci$/ { head = tail }
  # Searches answer in the order they were started: the adapter may start
  # the next one before the stopped ponder search has answered.
  / Adapter->Engine: go / {
    n = split($0, w, " "); clock = -1
    for (i = 1; i < n; i++) if (w[i] == (white ? "wtime" : "btime")) clock = w[i + 1]
    kind[tail] = / ponder/ ? "ponder" : "move"; start[tail] = $1; given[tail] = clock
    depth[tail] = 0; nodes[tail] = 0
    tail++
  }
  / Adapter->Engine: ponderhit/ && tail > head { kind[tail - 1] = "hit"; hitAt[tail - 1] = $1; hits++ }
  / Engine->Adapter: info depth / && tail > head {
    for (i = 1; i < NF; i++) {
      if ($i == "depth") depth[tail - 1] = $(i + 1)
      if ($i == "nodes") nodes[tail - 1] = $(i + 1)
    }
  }
  / Engine->Adapter: bestmove / && tail > head {
    k = kind[head]
    if (k != "ponder" && depth[head] > 0) {
      depths += depth[head]; searched++; kindDepths[k] += depth[head]; kindCount[k]++
      kindTime[k] += $1 - (k == "hit" ? hitAt[head] : start[head])
      kindNodes[k] += nodes[head]; kindThought[k] += $1 - start[head]
    }
    if (k == "move" && given[head] >= 0) {
      used = ($1 - start[head]) * 1000; left = given[head] - used; searches++
      if (searches == 1 || given[head] < lowest) lowest = given[head]
      if (used > longest) longest = used
      if (searches == 1 || left < leastLeft) leastLeft = left
    }
    head++
  }
  END {
    if (!searches) { print "no searches on a clock"; exit }
    printf "searches %d, lowest clock %.2f s, longest move %.2f s, least left after a move %.2f s\n",
      searches, lowest / 1000, longest / 1000, leastLeft / 1000
    if (searched) printf "mean depth %.2f over %d moves searched, %d ponderhits\n", depths / searched, searched, hits
    if (searched)
      for (k in kindCount)
        printf "%s: %d moves, mean depth %.2f, %.0f nodes, thought %.3f s, %.3f s off our clock\n",
          k == "hit" ? "after a ponderhit" : "searched on our clock only", kindCount[k], kindDepths[k] / kindCount[k],
          kindNodes[k] / kindCount[k], kindThought[k] / kindCount[k], kindTime[k] / kindCount[k]
  }
' "$@"
