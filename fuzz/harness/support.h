// What the fuzz targets share: a scratch working directory, a clean engine
// state per input, captured standard output, and the invariant checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/position.h"

// Stops the process with a message naming the broken invariant.
[[noreturn]] void fuzzFailure(const char* where, const char* what);
#define FUZZ_CHECK(cond, where) \
    do { if (!(cond)) fuzzFailure(where, #cond); } while (0)

// Every target runs its input inside one of these: on first use it prepares
// the tables, the generated keys and a small transposition table; then it
// makes an emptied scratch directory the working directory (the debug log
// and the book files go there) and goes back to the caller's directory at
// the end, where libFuzzer keeps its corpus and artifacts.
struct FuzzScope {
    FuzzScope();
    ~FuzzScope();
};
// Writes a file into the scratch directory; returns its name.
std::string writeScratchFile(const char* name, const void* data, size_t size);
std::string readScratchFile(const char* name, bool* exists);

// Start position, White to move, front-end flags and search state as at
// start-up, the generated keys, the book's generator at its start.
void freshGame();
// Sets up a FEN that the harness knows to be good.
void setupKnownFen(const char* fen);

// A game position kept for quick restoring: the part of the record before
// the constant tables (placement, derived fields, history, en-passant
// squares) and the side to move. Restoring assumes the tables are intact,
// as they are after freshGame.
struct SavedGame {
    unsigned char bytes[offsetof(Position, whitePawnAttacks)];
    int32_t sideToMove;
};
void saveGame(SavedGame& saved);
void restoreGame(const SavedGame& saved);

// Standard output into memory while an input runs.
void beginCapture();
// Bytes written so far (flushes stdout first).
size_t capturedSize();
// The last byte written, or -1 when nothing was.
int capturedLastByte();
// What was written from byte `from` on.
std::string capturedText(size_t from);
void endCapture();

// The legal moves of `side` at search ply p (1 for the game position, whose
// en-passant square stands at index 1).
void legalMoves(int side, MoveList& list, int p = 1);

// Invariants of the position record.
// Every derived field agrees with the mailbox board: checked against a fresh
// setupPosition of the board in a scratch copy of the record, the constant
// tables included.
void checkAgainstRebuild(const char* where);
// The same for the fields a move changes, computed directly from the board
// (board/invariants.h): cheap enough to run after every move.
void checkDerivedFields(const char* where);
// The en-passant entries at search ply p agree with the last move played
// (board/invariants.h); `exact` at the game position.
void checkEnPassant(int p, bool exact, const char* where);
// Indices and counters that the engine uses to address its arrays.
void checkBounds(const char* where);
// One king per side and no pawn on the first or last rank.
bool boardSane();
// Takes the whole history back (each move for the side of the man on its
// target square), checking the record after every step, then plays it
// forward again and checks that the same position results.
void checkHistoryWalk(const char* where);
// Makes and unmakes every legal move of `side` at search ply p, checking the
// record after each and that nothing is left changed.
void checkMoveWalk(int side, const char* where, int p = 1);

// The game state (placement, derived fields, counters and the history below
// ply), for before/after comparisons.
struct GameState {
    int32_t ply, fiftyCount, sideToMove;
    int8_t castleFlags;
    int8_t board[64];
    uint64_t hashKey;
    Bitboard occupied, whiteOccupied, blackOccupied;
    int32_t whiteMaterial, blackMaterial, whiteKingSquare, blackKingSquare;
    MoveEntry moveHistory[historySize];
    uint64_t keyHistory[historySize];
};
void captureGameState(GameState& state);
void checkGameStateUnchanged(const GameState& before, const char* where);
