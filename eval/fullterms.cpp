// What the full search's evaluation adds to evaluate(): the mobility of
// knights, rooks and queens, attacks on the squares around the king,
// threats against pieces, the race of passed pawns in the ending, and what
// passed pawns and pieces are worth more or less in the ending.
// Their values are fields of the weight set (eval/weights.h), in
// centipawns of the evaluation's scale, where a pawn is 100 in every set;
// each has a middle game and an ending value, blended by the pieces left on
// the board. The shapes below (means, units, scales) are fixed.
#include "eval/eval.h"

#include <algorithm>
#include <cstdlib>

#include "board/position.h"
#include "board/tables.h"

namespace {

struct Phased {
    int mg = 0, eg = 0;
    void add(int m, int e) { mg += m; eg += e; }
};

const Bitboard fileA = 0x0101010101010101ULL;
const Bitboard fileH = fileA << 7;

// Squares reached, counted from the average: a piece with few squares
// loses what a free one gains.
const int knightMobilityMean = 4, rookMobilityMean = 7, queenMobilityMean = 13;
// Units of danger a piece brings when it reaches the king's squares.
const int attackUnits[7] = {0, 0, 2, 2, 3, 5, 0};
const int kingDangerCap = 500;
// Passed pawns in the ending, by rows advanced (0..7), out of 256: the
// nearer the promotion the more the kings' distances and a free path count.
const int passerScale[8] = {0, 0, 0, 26, 77, 154, 256, 0};
const int fullPhase = 6400;   // the pieces (not pawns) of the starting position

Bitboard whitePawnAttacks(Bitboard p) { return ((p & ~fileA) >> 9) | ((p & ~fileH) >> 7); }
Bitboard blackPawnAttacks(Bitboard p) { return ((p & ~fileA) << 7) | ((p & ~fileH) << 9); }
Bitboard pawnAttacks(Bitboard p, int side) { return side == White ? whitePawnAttacks(p) : blackPawnAttacks(p); }
// White's pawns go towards a8 = 0.
Bitboard forward(Bitboard p, int side) { return side == White ? p >> 8 : p << 8; }
// The row a pawn reaches with its first single step, where it may step again.
const Bitboard thirdRow[2] = {0x0000000000FF0000ULL, 0x0000FF0000000000ULL};   // Black, White

int distance(int a, int b) { return std::max(std::abs(fileOf(a) - fileOf(b)), std::abs(rowOf(a) - rowOf(b))); }

// One side's men, White's or Black's, as the terms see them.
struct Army {
    Bitboard pawns, knights, bishops, rooks, queens, men, pawnAttacks;
    int king, side;
    Bitboard minorAttacks = 0, rookAttacks = 0, attacked = 0;   // filled by pieceActivity
};

Army armyOf(int side) {
    const Position& p = position;
    if (side == White)
        return {p.whitePawns, p.whiteKnights, p.whiteBishops, p.whiteRooks, p.whiteQueens,
                p.whiteOccupied, whitePawnAttacks(p.whitePawns), p.whiteKingSquare, White};
    return {p.blackPawns, p.blackKnights, p.blackBishops, p.blackRooks, p.blackQueens,
            p.blackOccupied, blackPawnAttacks(p.blackPawns), p.blackKingSquare, Black};
}

// The squares ahead of a pawn on its own and the neighbouring files, up to
// the last row: a pawn is passed when no enemy pawn stands there.
struct PassedMasks {
    Bitboard ahead[2][64];
    Bitboard path[2][64];   // its own file only
    PassedMasks() {
        for (int s = 0; s < 64; s++)
            for (int side = 0; side < 2; side++) {
                ahead[side][s] = path[side][s] = 0;
                for (int t = 0; t < 64; t++) {
                    bool before = side == White ? rowOf(t) < rowOf(s) : rowOf(t) > rowOf(s);
                    if (!before || std::abs(fileOf(t) - fileOf(s)) > 1) continue;
                    // squareMask is built at start-up, after this table
                    Bitboard bit = (Bitboard)1 << t;
                    ahead[side][s] |= bit;
                    if (fileOf(t) == fileOf(s)) path[side][s] |= bit;
                }
            }
    }
};
const PassedMasks passedMasks;

// Mobility over the squares not held by own men nor attacked by enemy
// pawns; and the danger the pieces bring to the enemy king's squares.
void pieceActivity(Army& us, const Army& them, Phased& score) {
    const Position& p = position;
    Bitboard area = ~us.men & ~them.pawnAttacks;
    Bitboard kingZone = p.kingAttacks[them.king] | squareMask[them.king];
    int attackers = 0, units = 0;
    auto reach = [&](Bitboard attacks, int piece) {
        if (attacks & kingZone) {
            attackers++;
            units += attackUnits[piece];
        }
    };
    const EvalWeights& w = evalWeights;
    for (Bitboard b = us.knights; b; b &= b - 1) {
        Bitboard a = p.knightAttacks[lowestSquare(b)];
        int n = popCount(a & area) - knightMobilityMean;
        score.add(w.knightMobility[0] * n, w.knightMobility[1] * n);
        reach(a, Knight);
        us.minorAttacks |= a;
    }
    for (Bitboard b = us.bishops; b; b &= b - 1) {
        Bitboard a = bishopAttacksFrom(lowestSquare(b));
        reach(a, Bishop);
        us.minorAttacks |= a;
    }
    for (Bitboard b = us.rooks; b; b &= b - 1) {
        Bitboard a = rookAttacksFrom(lowestSquare(b));
        int n = popCount(a & area) - rookMobilityMean;
        score.add(w.rookMobility[0] * n, w.rookMobility[1] * n);
        reach(a, Rook);
        us.rookAttacks |= a;
    }
    Bitboard queenAttacks = 0;
    for (Bitboard b = us.queens; b; b &= b - 1) {
        Bitboard a = queenAttacksFrom(lowestSquare(b));
        int n = popCount(a & area) - queenMobilityMean;
        score.add(w.queenMobility[0] * n, w.queenMobility[1] * n);
        reach(a, Queen);
        queenAttacks |= a;
    }
    us.attacked = us.pawnAttacks | us.minorAttacks | us.rookAttacks | queenAttacks | p.kingAttacks[us.king];
    // One piece near the king is no attack; the danger grows with the
    // square of the units, and only while a queen can take part.
    if (attackers >= 2 && us.queens) score.add(std::min(units * units, kingDangerCap), 0);
}

// Pieces attacked by a lesser man, or attacked and not defended: the side
// to move will have to answer.
void threats(const Army& us, const Army& them, Phased& score) {
    const EvalWeights& w = evalWeights;
    Bitboard pieces = them.knights | them.bishops | them.rooks | them.queens;
    int n = popCount(us.pawnAttacks & pieces);
    score.add(w.pawnThreat[0] * n, w.pawnThreat[1] * n);
    n = popCount(us.minorAttacks & (them.rooks | them.queens));
    score.add(w.minorThreat[0] * n, w.minorThreat[1] * n);
    n = popCount(us.rookAttacks & them.queens);
    score.add(w.rookThreat[0] * n, w.rookThreat[1] * n);
    n = popCount(us.attacked & ~them.attacked & (pieces | them.pawns));
    score.add(w.hangingThreat[0] * n, w.hangingThreat[1] * n);
    // A pawn that can step, once or twice from its first square, to where
    // no enemy pawn holds the square and no enemy piece does unless ours
    // hold it too, and would attack a piece from there.
    Bitboard empty = ~position.occupied;
    Bitboard steps = forward(us.pawns, us.side) & empty;
    steps |= forward(steps & thirdRow[us.side], us.side) & empty;
    steps &= ~them.pawnAttacks & (~them.attacked | us.attacked);
    n = popCount(pawnAttacks(steps, us.side) & pieces);
    score.add(w.pushThreat[0] * n, w.pushThreat[1] * n);
}

// The pieces' worth in the ending, beside what the material weights give in
// every phase.
void endingMaterial(const Army& us, Phased& score) {
    const int32_t* m = evalWeights.materialEnding;
    score.add(0, m[0] * popCount(us.knights) + m[1] * popCount(us.bishops) + m[2] * popCount(us.rooks) +
                     m[3] * popCount(us.queens));
}

// A passed pawn in the ending: the enemy king must come to stop it, the own
// king to escort it, and a free path makes it run.
void passedPawns(const Army& us, const Army& them, Phased& score) {
    for (Bitboard b = us.pawns; b; b &= b - 1) {
        int s = lowestSquare(b);
        if (them.pawns & passedMasks.ahead[us.side][s]) continue;
        int advanced = us.side == White ? 7 - rowOf(s) : rowOf(s);
        score.add(0, evalWeights.passerEnding[advanced]);
        int scale = passerScale[advanced];
        if (!scale) continue;
        int stop = us.side == White ? s - 8 : s + 8;
        const int32_t* race = evalWeights.passerRace;
        int eg = race[0] * distance(them.king, stop) + race[1] * distance(us.king, stop);
        if (!(position.occupied & passedMasks.path[us.side][s])) eg += race[2];
        score.add(0, eg * scale / 256);
    }
}

}  // namespace

// Counting squares is most of the work: a copy for processors with a count
// instruction has every term inlined around it. The thread sanitizer's
// runtime is not up yet when the loader picks the copy, so its build keeps
// the one plain function.
#if defined(ORVEK_POPCNT_INSTRUCTION) && !defined(__SANITIZE_THREAD__)
__attribute__((flatten, target_clones("popcnt", "default")))
#endif
int fullTerms() {
    Army white = armyOf(White), black = armyOf(Black);
    Phased w, b;
    pieceActivity(white, black, w);
    pieceActivity(black, white, b);
    threats(white, black, w);
    threats(black, white, b);
    passedPawns(white, black, w);
    passedPawns(black, white, b);
    endingMaterial(white, w);
    endingMaterial(black, b);
    const Position& p = position;
    int pieces = p.whiteMaterial + p.blackMaterial - 100 * (p.whiteCount[Pawn - 1] + p.blackCount[Pawn - 1]);
    int phase = std::min(pieces, fullPhase);
    return ((w.mg - b.mg) * phase + (w.eg - b.eg) * (fullPhase - phase)) / fullPhase;
}

int evaluateFull() { return evaluate() + fullTerms(); }
