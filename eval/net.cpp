#include "eval/net.h"

#include <algorithm>
#include <cstring>

#include "board/position.h"
#include "eval/counters.h"
#include "eval/eval.h"

// The sums are most of the work: a copy for processors with 256-bit vectors
// has them inlined at that width (the same integers, so the same score). The
// thread sanitizer's runtime is not up when the loader picks the copy: its
// build keeps the one plain function.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__SANITIZE_THREAD__)
#define ORVEK_WIDE_COPY __attribute__((flatten, target_clones("avx2", "default")))
#else
#define ORVEK_WIDE_COPY
#endif

namespace {

// Past this many changed squares the sums are made afresh.
const int mostChangesFollowed = 6;

void addRow(int16_t* sums, int input) {
    const int16_t* row = netWeights.feature[input];
    for (int i = 0; i < netHidden; i++) sums[i] = (int16_t)(sums[i] + row[i]);
}

void subtractRow(int16_t* sums, int input) {
    const int16_t* row = netWeights.feature[input];
    for (int i = 0; i < netHidden; i++) sums[i] = (int16_t)(sums[i] - row[i]);
}

void sumAfresh(NetSums& s) {
    for (int side = 0; side < 2; side++) std::copy(netWeights.featureBias, netWeights.featureBias + netHidden, s.sums[side]);
    for (Bitboard men = position.occupied; men; men &= men - 1) {
        int sq = __builtin_ctzll(men);
        int c = position.board[sq];
        addRow(s.sums[White], netInput(White, c, sq));
        addRow(s.sums[Black], netInput(Black, c, sq));
    }
}

int32_t weighed(const int16_t* sums, const int16_t* weights) {
    int32_t sum = 0;
    for (int i = 0; i < netHidden; i++) sum += std::clamp<int32_t>(sums[i], 0, netOne) * weights[i];
    return sum;
}

}  // namespace

ORVEK_WIDE_COPY
void netSumsOf(const NetSums& near, NetSums& s) {
    int changed[64], count = 0;
    if (near.filled) {
        // Eight squares at a time: most rows of the board are as they were.
        for (int row = 0; row < 64; row += 8) {
            uint64_t a, b;
            memcpy(&a, near.board + row, 8);
            memcpy(&b, position.board + row, 8);
            if (a == b) continue;
            for (int sq = row; sq < row + 8; sq++)
                if (near.board[sq] != position.board[sq]) changed[count++] = sq;
        }
    }
    if (!near.filled || count > mostChangesFollowed) {
        sumAfresh(s);
    } else {
        if (&near != &s) memcpy(s.sums, near.sums, sizeof s.sums);
        for (int i = 0; i < count; i++) {
            int sq = changed[i], before = near.board[sq], after = position.board[sq];
            for (int side = 0; side < 2; side++) {
                if (before) subtractRow(s.sums[side], netInput(side, before, sq));
                if (after) addRow(s.sums[side], netInput(side, after, sq));
            }
        }
    }
    memcpy(s.board, position.board, sizeof s.board);
    s.filled = true;
}

ORVEK_WIDE_COPY
int netScoreOf(const NetSums& s, int side) {
    countEvaluation();
    int64_t out = (int64_t)weighed(s.sums[side], netWeights.output) +
                  weighed(s.sums[!side], netWeights.output + netHidden) + netWeights.outputBias;
    int score = (int)(out * netScale / (netOne * netOutputOne));
    return side == White ? score : -score;
}

int netEvaluate(int side) {
    NetSums s;
    s.filled = false;
    netSumsOf(s, s);
    return netScoreOf(s, side);
}

bool netEvaluation = false;

int fullEvaluation(int side) { return netEvaluation ? netEvaluate(side) : evaluateFull(); }
