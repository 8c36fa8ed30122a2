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

// Sixteen sums, unsigned so that they wrap as the int16_t sums do.
typedef uint16_t SumBlock __attribute__((vector_size(32)));
const int sumBlocks = netHidden / 16;
static_assert(netHidden % 16 == 0, "the sums go in whole blocks");

}  // namespace

// to = from − the rows `minus` + the rows `plus`, with the sums kept in
// registers (eight blocks of sixteen with 256-bit vectors) and stored once;
// `to` may be `from`. Written out here, not in helpers, so that each copy's
// vectors are of its own width.
ORVEK_WIDE_COPY
static void sumRows(const int16_t* from, int16_t* to, const int16_t* const* minus, int minusCount,
                    const int16_t* const* plus, int plusCount) {
    SumBlock sum[sumBlocks], row;
    memcpy(sum, from, sizeof sum);
    for (int i = 0; i < minusCount; i++)
        for (int b = 0; b < sumBlocks; b++) {
            memcpy(&row, minus[i] + 16 * b, sizeof row);
            sum[b] -= row;
        }
    for (int i = 0; i < plusCount; i++)
        for (int b = 0; b < sumBlocks; b++) {
            memcpy(&row, plus[i] + 16 * b, sizeof row);
            sum[b] += row;
        }
    memcpy(to, sum, sizeof sum);
}

namespace {

void sumAfresh(NetSums& s) {
    const int16_t* rows[2][64];   // a square holds one man at most
    int count = 0;
    for (Bitboard men = position.occupied; men; men &= men - 1) {
        int sq = __builtin_ctzll(men);
        int c = position.board[sq];
        rows[White][count] = netWeights.feature[netInput(White, c, sq)];
        rows[Black][count] = netWeights.feature[netInput(Black, c, sq)];
        count++;
    }
    for (int side = 0; side < 2; side++) sumRows(netWeights.featureBias, s.sums[side], nullptr, 0, rows[side], count);
}

// The squares whose men differ between two boards, eight at a time: most
// rows of the board are as they were. Stops counting past `most`.
int changedSquares(const int8_t* a, const int8_t* b, int* changed, int most) {
    int count = 0;
    for (int row = 0; row < 64; row += 8) {
        uint64_t x, y;
        memcpy(&x, a + row, 8);
        memcpy(&y, b + row, 8);
        for (uint64_t d = x ^ y; d; count++) {
            if (count == most) return count + 1;
            int byte = __builtin_ctzll(d) / 8;
            changed[count] = row + byte;
            d &= ~(0xffull << (8 * byte));
        }
    }
    return count;
}

// Each clipped sum squared, less its low 8 bits (an output of 1 is then
// netOne² / 256), so that a term stays well inside 32 bits.
int32_t weighed(const int16_t* sums, const int16_t* weights) {
    int16_t squares[netHidden];   // at most 254: the products go two to a lane
    for (int i = 0; i < netHidden; i++) {
        int32_t c = std::clamp<int32_t>(sums[i], 0, netOne);
        squares[i] = (int16_t)((c * c) >> 8);
    }
    int32_t sum = 0;
    for (int i = 0; i < netHidden; i++) sum += squares[i] * weights[i];
    return sum;
}

}  // namespace

ORVEK_WIDE_COPY
void netSumsOf(const NetSums& near, NetSums& s) {
    int changed[mostChangesFollowed + 1];
    int count = near.filled ? changedSquares(near.board, position.board, changed, mostChangesFollowed) : 0;
    if (!near.filled || count > mostChangesFollowed) {
        sumAfresh(s);
    } else {
        for (int side = 0; side < 2; side++) {
            const int16_t *minus[mostChangesFollowed], *plus[mostChangesFollowed];
            int minusCount = 0, plusCount = 0;
            for (int i = 0; i < count; i++) {
                int sq = changed[i], before = near.board[sq], after = position.board[sq];
                if (before) minus[minusCount++] = netWeights.feature[netInput(side, before, sq)];
                if (after) plus[plusCount++] = netWeights.feature[netInput(side, after, sq)];
            }
            sumRows(near.sums[side], s.sums[side], minus, minusCount, plus, plusCount);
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
    int score = (int)(out * netScale * 256 / (netOne * netOne * netOutputOne));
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
