// Pawn structure: placement, doubled, isolated, backward and passed pawns.
// Reads the rearmost-pawn records built by evaluate(); W = White's, B =
// Black's, file f at index f + 1 with its neighbours at f and f + 2.
#include "eval/eval.h"

#include "board/position.h"
#include "board/tables.h"

namespace {

int whitePawnTerms() {
    const int32_t* W = whiteRearPawnRow;
    const int32_t* B = blackRearPawnRow;
    const EvalWeights& w = evalWeights;
    int p = 0;
    for (Bitboard b = position.whitePawns; b; ) {
        int s = lowestSquare(b);
        b &= b - 1;
        int f = fileOf(s), r = rowOf(s);
        p += w.pawnSquare[s];
        if (r < W[f + 1]) p += w.doubledPawn;                     // not the rearmost
        if (W[f] == 0 && W[f + 2] == 0) p += w.isolatedPawn;
        else if (W[f] < r && W[f + 2] < r) p += w.backwardPawn;   // neighbours ahead or absent
        if (r <= B[f] && r <= B[f + 1] && r <= B[f + 2]) p += w.passedPawn[7 - r];
    }
    return p;
}

// The mirror image, scored from Black's side.
int blackPawnTerms() {
    const int32_t* W = whiteRearPawnRow;
    const int32_t* B = blackRearPawnRow;
    const EvalWeights& w = evalWeights;
    int p = 0;
    for (Bitboard b = position.blackPawns; b; ) {
        int s = lowestSquare(b);
        b &= b - 1;
        int f = fileOf(s), r = rowOf(s);
        p += w.pawnSquare[mirror(s)];
        if (r > B[f + 1]) p += w.doubledPawn;
        if (B[f] == 7 && B[f + 2] == 7) p += w.isolatedPawn;
        else if (B[f] > r && B[f + 2] > r) p += w.backwardPawn;
        if (r >= W[f] && r >= W[f + 1] && r >= W[f + 2]) p += w.passedPawn[r];
    }
    return p;
}

}  // namespace

int perPawnTerms() { return whitePawnTerms() - blackPawnTerms(); }

// A side that has traded no pawn yet has no open file to work with.
int eightPawnTerms() {
    int v = evalWeights.eightPawns;
    return (position.whiteCount[Pawn - 1] == 8 ? v : 0) - (position.blackCount[Pawn - 1] == 8 ? v : 0);
}

int pawnStructureScore() { return eightPawnTerms() + perPawnTerms(); }
