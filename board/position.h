// The one global game position, its encodings, and small helpers to build
// and read move words. Everything else in the engine works on `position`.
#pragma once

#include <cstdint>

typedef int Square;           // 0 = a8 .. 63 = h1, -1 = no square
typedef int8_t PieceCode;     // 1 pawn .. 6 king, White positive, Black negative
typedef uint64_t Bitboard;    // bit i = square i
typedef uint32_t Move;

enum PieceType { NoPiece = 0, Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };

const int White = 1;
const int Black = 0;

// Material value of a man by type, the king counting 0.
const int32_t materialValue[7] = {0, 100, 320, 330, 500, 900, 0};
// The values the evaluation scores material with, set with its weights (the
// fixed ones above by default). The position keeps its material in both:
// materialValue still measures the phase, insufficient material and the
// capture filters.
extern int32_t scoreValue[7];

// Capacities. The history holds a long game plus a full search line; the
// front end refuses game moves beyond maxGamePly so the search always fits.
const int maxSearchPly = 60;      // per-ply stacks, en-passant arrays, move lists
const int historySize = 1100;     // moveHistory, castleHistory, fiftyHistory, keyHistory
const int maxGamePly = historySize - maxSearchPly - 4;
const int moveListSize = 512;     // entries of one MoveList; appendMove never writes past it

struct MoveEntry {
    Move move;
    int32_t score;
};

struct MoveList {
    int32_t count;
    int32_t cursor;
    MoveEntry entries[moveListSize];
};

struct KillerSlot {
    Move move;
    int32_t count;
};

// Slot A is index 0, slot B index 1.
struct KillerRecord {
    KillerSlot slot[2];
};

// Start squares of castling, fixed for a game (board/castling.h).
struct CastlingLayout {
    int8_t kingHome[2];               // by side
    int8_t rookHome[2][2];            // [side][wing], wing 0 the king side
    Bitboard mustBeEmpty[2][2];       // the squares both men cross or land on, their own aside
    int8_t rightOfRook[2][64];        // the right lost when that side's rook leaves or dies there
    bool rookMayShield[2];            // queen-side rook on the b-file: it may hide an attack on c1/c8
};

struct Position {
    int32_t ply;
    MoveEntry moveHistory[historySize];
    int32_t castleHistory[historySize];
    int32_t fiftyCount;
    int32_t fiftyHistory[historySize];
    uint64_t hashKey;
    uint64_t keyHistory[historySize];
    int8_t castleFlags;            // rights LOST, as the bits below
    int32_t whiteNonPawnCount;
    int8_t whiteCount[5];          // pawns, knights, bishops, rooks, queens
    int8_t whiteTotalCount;
    int32_t blackNonPawnCount;
    int8_t blackCount[5];
    int8_t blackTotalCount;
    int32_t whiteKingSquare;
    int32_t blackKingSquare;
    int32_t whiteMaterial;
    int32_t blackMaterial;
    int32_t whiteScoreMaterial;    // the same in scoreValue
    int32_t blackScoreMaterial;
    int32_t epSquareWhite[maxSearchPly];
    int32_t epSquareBlack[maxSearchPly];
    int8_t board[64];
    Bitboard occupied;
    Bitboard occupiedRot90;
    Bitboard occupiedA1H8;
    Bitboard occupiedA8H1;
    Bitboard whiteOccupied;
    Bitboard blackOccupied;
    Bitboard empty;
    Bitboard whitePawns;
    Bitboard blackPawns;
    Bitboard rank3Mask;
    Bitboard rank6Mask;
    Bitboard whiteKnights, blackKnights;
    Bitboard whiteBishops, blackBishops;
    Bitboard whiteRooks, blackRooks;
    Bitboard whiteQueens, blackQueens;
    Bitboard whiteKing, blackKing;
    Bitboard whitePawnAttacks[64];
    Bitboard blackPawnAttacks[64];
    Bitboard knightAttacks[64];
    Bitboard kingAttacks[64];
    Bitboard rankAttacks[64][256];
    Bitboard fileAttacks[64][256];
    Bitboard diagA8H1Attacks[64][256];
    Bitboard diagA1H8Attacks[64][256];
    Bitboard rays[8][64];
    Bitboard lightSquares, darkSquares;
    int32_t bookMissCount;
    int32_t direction[64][64];
    MoveList moveLists[maxSearchPly];
    CastlingLayout castling;
    // The search stacks, cleared with the record.
    MoveEntry searchLine[maxSearchPly];
    MoveEntry hashMoveSlot[maxSearchPly];
    int32_t inCheckAt[maxSearchPly];
    KillerRecord killerSlots[maxSearchPly];
};

// castleFlags bits: a set bit is a castling right lost for good.
const int whiteKingSideLost = 1;
const int whiteQueenSideLost = 2;
const int blackKingSideLost = 4;
const int blackQueenSideLost = 8;
const int whiteRightsLost = whiteKingSideLost | whiteQueenSideLost;
const int blackRightsLost = blackKingSideLost | blackQueenSideLost;
const int allRightsLost = whiteRightsLost | blackRightsLost;

// Each search thread has its own (search/threads.h); the program's main
// thread holds the game's.
extern thread_local Position position;
extern int32_t sideToMove;   // 1 = White to move, 0 = Black

inline int kingSquare(int side) { return side == White ? position.whiteKingSquare : position.blackKingSquare; }

// Clears the whole record and places the men of the start position.
// setupPosition() must follow. Leaves sideToMove alone.
void resetPosition();

// Clears the whole record to an empty board, with the en-passant arrays at
// -1 as after a reset (the editor's "#" and the position loader).
void clearPosition();

// Recounts the position's material in scoreValue, after those values changed.
void recountScoreMaterial();

// Squares by name, a8 = 0 .. h1 = 63.
enum SquareName : int {
    A8, B8, C8, D8, E8, F8, G8, H8,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A1, B1, C1, D1, E1, F1, G1, H1,
};

// ---- Move words ----
// bits 0-5 from, 6-11 to, 12-15 piece, 16-19 captured, 20 castle,
// 21 en passant, 22-25 promotion.
const Move castleFlag = 1u << 20;
const Move enPassantFlag = 1u << 21;

inline Move buildMove(int from, int to, int piece, int captured = 0, int promotion = 0) {
    return (Move)from | ((Move)to << 6) | ((Move)piece << 12) | ((Move)captured << 16) |
           ((Move)promotion << 22);
}
inline int fromSquare(Move m) { return m & 63; }
inline int toSquare(Move m) { return (m >> 6) & 63; }
inline int movedPiece(Move m) { return (m >> 12) & 15; }
inline int capturedPiece(Move m) { return (m >> 16) & 15; }
inline bool isCastle(Move m) { return (m & castleFlag) != 0; }
inline bool isEnPassant(Move m) { return (m & enPassantFlag) != 0; }
inline int promotionPiece(Move m) { return (m >> 22) & 15; }

inline int fileOf(int s) { return s & 7; }
inline int rowOf(int s) { return s >> 3; }

// Coordinate text of a move: "e2e4", plus a lowercase promotion letter when
// the move promotes and withPromotion is set ("e7e8q"). Castling is the
// king's move ("e1g1"), or the king taking its own rook ("e1h1") under
// Chess960 rules (board/castling.h). buffer needs 6 bytes.
void moveText(Move m, char* buffer, bool withPromotion);
