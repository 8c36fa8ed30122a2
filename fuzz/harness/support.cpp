/*
 * Gives every fuzz input the same starting engine and the means to check the global position
 * afterwards. Entering a FuzzScope does the one-time preparation, which saves the generated keys
 * and the start position that freshGame later copies back, so a scope must come before freshGame.
 * Captures swing descriptor 1 over to one memory file, and the checks compare the position with a
 * rebuilt record, a snapshot or fixed limits. A broken check ends in fuzzFailure, which puts
 * standard output and the working directory back before it aborts. All of this lives in globals
 * and statics, so one input runs at a time.
 */
#include "fuzz/harness/support.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/invariants.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/tables.h"
#include "book/book.h"
#include "book/bookdir.h"
#include "frontend/show.h"
#include "platform/log.h"
#include "frontend/state.h"
#include "fuzz/harness.h"
#include "platform/log.h"
#include "search/stats.h"
#include "search/strength.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

namespace {

const char* inputLabel = "";
char scratchPath[64];
ZobristKeys standardKeys;
// The start position as setupPosition builds it with the generated keys:
// copying it is much cheaper than rebuilding the tables for every input.
Position* startRecord;
int captureFd = -1;
// Duplicate of the real descriptor 1 while a capture runs, otherwise -1; endCapture and
// fuzzFailure use that to tell whether there is anything to put back.
int savedStdout = -1;
int callerDirectory = -1;

// Runs at exit, when the scratch directory need no longer be the working one, hence the full
// paths. abort skips atexit handlers, so a broken invariant leaves the scratch files in place.
void removeScratch() {
    DIR* dir = opendir(scratchPath);
    if (dir) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            std::string path = std::string(scratchPath) + "/" + e->d_name;
            unlink(path.c_str());
        }
        closedir(dir);
    }
    rmdir(scratchPath);
}

}  // namespace

// Only the pointer is kept, so the label must stay valid until it is replaced.
void setFuzzInputLabel(const char* label) { inputLabel = label ? label : ""; }

void fuzzFailure(const char* where, const char* what) {
    // Flushed before descriptor 1 is switched back, so that captured text still in the buffer goes
    // to the memory file and not to the real output.
    fflush(stdout);
    if (savedStdout >= 0) dup2(savedStdout, 1);
    // A failure here is only printed, because calling fuzzFailure again would recurse.
    if (callerDirectory >= 0 && fchdir(callerDirectory) != 0) perror("fchdir");
    fprintf(stderr, "\nfuzz invariant broken in %s: %s (input %s)\n", where, what, inputLabel);
    abort();
}

namespace {

// Deletes from whatever the working directory is, so it may only run once chdir into the scratch
// directory has succeeded.
void cleanScratch() {
    DIR* dir = opendir(".");
    if (!dir) fuzzFailure("cleanScratch", "scratch directory unreadable");
    while (dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        unlink(e->d_name);
    }
    closedir(dir);
}

void prepareOnce() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    // mkdtemp replaces the X characters in place, so the template has to sit in a writable array;
    // scratchPath then holds the final name.
    strcpy(scratchPath, "/tmp/orvek-fuzz-XXXXXX");
    if (!mkdtemp(scratchPath)) fuzzFailure("fuzz start-up", "no scratch directory");
    atexit(removeScratch);
    captureFd = memfd_create("orvek-fuzz-stdout", 0);
    if (captureFd < 0) fuzzFailure("fuzz start-up", "no memory file for standard output");

    bookDirectory[0] = 0;
    buildHighBit16();
    generateKeys();
    // Saved together with the record built below: its hashKey belongs to these keys, and freshGame
    // restores both as a pair.
    standardKeys = zobristKeys;
    resetPosition();
    setupPosition();
    startRecord = new Position(position);

    beginCapture();  // the table prints its size lines
    bool created = createTable(1);
    endCapture();
    if (!created) fuzzFailure("fuzz start-up", "no transposition table");
}

}  // namespace

// Scopes must not nest, since callerDirectory holds a single descriptor. prepareOnce comes first
// because it fills in scratchPath.
FuzzScope::FuzzScope() {
    prepareOnce();
    callerDirectory = open(".", O_RDONLY | O_DIRECTORY);
    if (callerDirectory < 0 || chdir(scratchPath) != 0)
        fuzzFailure("FuzzScope", "cannot enter the scratch directory");
    cleanScratch();
}

FuzzScope::~FuzzScope() {
    if (fchdir(callerDirectory) != 0) fuzzFailure("FuzzScope", "cannot leave the scratch directory");
    close(callerDirectory);
    // Back to -1 so that a failure outside a scope does not call fchdir on a closed descriptor
    // number.
    callerDirectory = -1;
}

std::string writeScratchFile(const char* name, const void* data, size_t size) {
    FILE* file = fopen(name, "wb");
    if (!file) fuzzFailure("writeScratchFile", name);
    if (size && fwrite(data, 1, size, file) != size) fuzzFailure("writeScratchFile", name);
    fclose(file);
    return name;
}

// A missing file and an empty one both give an empty string; only *exists tells them apart. Zero
// bytes in the file are kept.
std::string readScratchFile(const char* name, bool* exists) {
    std::string text;
    FILE* file = fopen(name, "rb");
    *exists = file != nullptr;
    if (!file) return text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    fclose(file);
    return text;
}

void freshGame() {
    zobristKeys = standardKeys;
    resetFrontEnd();
    position = *startRecord;
    sideToMove = White;
    clearSearchState();
    stopRequested = 0;
    timeUp = 0;
    timeextension = 0;
    timeBudget = 0;
    bookRandomState = 1;
    bookCandidateCount = 0;
    // Strength levels and the diagram are settings of a run, and the level's
    // draw must repeat itself as the book's does.
    strength = StrengthSetting{false, strongestElo};
    showAfterMoves = false;
    seedStrengthRandom(1);
    // Picks one more than the highest game.* number present. With logs in the working directory
    // and no such file written yet in this scope, highest stays 0 and the name is game.001, the
    // same for each input.
    chooseLogFile();
}

void setupKnownFen(const char* fen) {
    char error[256];
    if (!loadFen(fen, error)) fuzzFailure(fen, error);
}

// Copies the record only up to whitePawnAttacks, so a field that changes during play has to be
// declared before that member to be saved.
void saveGame(SavedGame& saved) {
    memcpy(saved.bytes, &position, sizeof saved.bytes);
    saved.sideToMove = sideToMove;
}

void restoreGame(const SavedGame& saved) {
    memcpy(&position, saved.bytes, sizeof saved.bytes);
    sideToMove = saved.sideToMove;
}

// ---- Standard output ----

void beginCapture() {
    // Text buffered so far belongs to the real output and must leave before the switch.
    fflush(stdout);
    if (ftruncate(captureFd, 0) != 0 || lseek(captureFd, 0, SEEK_SET) != 0)
        fuzzFailure("beginCapture", "cannot reset the memory file");
    // Captures do not nest: a second begin would save the memory file as if it were the real
    // output.
    savedStdout = dup(1);
    dup2(captureFd, 1);
}

// After dup2, descriptor 1 and captureFd share one file offset, so the current position is the
// number of bytes written since beginCapture rewound the file.
size_t capturedSize() {
    fflush(stdout);
    off_t end = lseek(captureFd, 0, SEEK_CUR);
    return end > 0 ? (size_t)end : 0;
}

int capturedLastByte() {
    size_t size = capturedSize();
    unsigned char c;
    // pread leaves the shared offset alone; a plain read would move the place where the next
    // output lands. The byte is unsigned, so 255 stays distinct from -1.
    if (size == 0 || pread(captureFd, &c, 1, (off_t)size - 1) != 1) return -1;
    return c;
}

std::string capturedText(size_t from) {
    size_t size = capturedSize();
    // A start beyond the end gives an empty string instead of wrapping round: with 10 bytes
    // captured, from = 4 yields 6 bytes and from = 12 yields none.
    std::string text(size > from ? size - from : 0, '\0');
    if (!text.empty() && pread(captureFd, &text[0], text.size(), (off_t)from) != (ssize_t)text.size())
        fuzzFailure("capturedText", "cannot read the memory file");
    return text;
}

// The memory file keeps its contents, so the captured text can still be read until the next
// beginCapture. Without a running capture only the flush happens.
void endCapture() {
    fflush(stdout);
    if (savedStdout < 0) return;
    dup2(savedStdout, 1);
    close(savedStdout);
    savedStdout = -1;
}

// ---- Moves ----

void legalMoves(int side, MoveList& list, int p) {
    generateLegalMoves(p, side, list);
    list.cursor = 0;
}

// ---- Invariants ----

void checkAgainstRebuild(const char* where) {
    static Position* incremental = new Position;
    *incremental = position;
    // setupPosition works on the global record, so that record is wiped and rebuilt from the board
    // alone, while the copy keeps the original and is put back before any failure is reported.
    clearPosition();
    memcpy(position.board, incremental->board, sizeof position.board);
    setupPosition();
    const Position& fresh = position;
    const Position& kept = *incremental;
    bool same = true;
    const char* field = "";
// Compares the raw bytes of one member. Once a difference is found the remaining fields are
// skipped, so the message names the first one in the list.
#define SAME(f)                                               \
    if (same && memcmp(&fresh.f, &kept.f, sizeof fresh.f) != 0) { \
        same = false;                                         \
        field = #f;                                           \
    }
    // Castling flags, en-passant squares, counters and history are left out, because a board alone
    // does not determine them. A new derived field has to be added here to be checked.
    SAME(hashKey) SAME(whiteNonPawnCount) SAME(whiteCount) SAME(whiteTotalCount)
    SAME(blackNonPawnCount) SAME(blackCount) SAME(blackTotalCount)
    SAME(whiteKingSquare) SAME(blackKingSquare) SAME(whiteMaterial) SAME(blackMaterial)
    SAME(occupied) SAME(occupiedRot90) SAME(occupiedA1H8) SAME(occupiedA8H1)
    SAME(whiteOccupied) SAME(blackOccupied) SAME(empty) SAME(whitePawns) SAME(blackPawns)
    SAME(rank3Mask) SAME(rank6Mask) SAME(whiteKnights) SAME(blackKnights)
    SAME(whiteBishops) SAME(blackBishops) SAME(whiteRooks) SAME(blackRooks)
    SAME(whiteQueens) SAME(blackQueens) SAME(whiteKing) SAME(blackKing)
    SAME(whitePawnAttacks) SAME(blackPawnAttacks) SAME(knightAttacks) SAME(kingAttacks)
    SAME(rankAttacks) SAME(fileAttacks) SAME(diagA8H1Attacks) SAME(diagA1H8Attacks)
    SAME(rays) SAME(lightSquares) SAME(darkSquares) SAME(direction)
#undef SAME
    position = kept;
    if (!same) fuzzFailure(where, (std::string("field differs from a fresh setup: ") + field).c_str());
}

void checkDerivedFields(const char* where) {
    if (const char* field = placementMismatch()) fuzzFailure(where, field);
}

void checkEnPassant(int p, bool exact, const char* where) {
    if (const char* field = enPassantMismatch(p, exact)) fuzzFailure(where, field);
}

void checkBounds(const char* where) {
    const Position& p = position;
    FUZZ_CHECK(p.ply >= 0 && p.ply <= maxGamePly, where);
    FUZZ_CHECK(p.fiftyCount >= 0, where);
    FUZZ_CHECK(p.castleFlags >= 0 && p.castleFlags <= 15, where);
    FUZZ_CHECK(sideToMove == White || sideToMove == Black, where);
    for (int i = 0; i < maxSearchPly; i++) {
        // The pawn an en-passant capture takes stands one row beyond the
        // square (the book reader's coordinate form lets a pawn step two
        // rows from anywhere, so the rank itself is not fixed).
        int w = p.epSquareWhite[i], b = p.epSquareBlack[i];
        // -1 means no square. The range 8 to 55 keeps the square one row away in either direction
        // on the board: 8 - 8 = 0 and 55 + 8 = 63.
        FUZZ_CHECK(w == -1 || (w >= 8 && w < 56), where);
        FUZZ_CHECK(b == -1 || (b >= 8 && b < 56), where);
        FUZZ_CHECK(p.moveLists[i].count >= 0 && p.moveLists[i].count <= moveListSize, where);
        FUZZ_CHECK(pvLast[i] >= 0 && pvLast[i] <= maxSearchPly + 1, where);
    }
    for (int i = 0; i < p.ply; i++) {
        Move m = p.moveHistory[i].move;
        FUZZ_CHECK(movedPiece(m) >= Pawn && movedPiece(m) <= King, where);
        FUZZ_CHECK(capturedPiece(m) <= Queen, where);
    }
}

// White men have positive codes and Black men negative ones. The result is returned rather than
// enforced, so a caller can also use it as a plain test.
bool boardSane() {
    int whiteKings = 0, blackKings = 0;
    for (int s = 0; s < 64; s++) {
        int c = position.board[s];
        if (c == King) whiteKings++;
        if (c == -King) blackKings++;
        if ((c == Pawn || c == -Pawn) && (s < 8 || s >= 56)) return false;
    }
    return whiteKings == 1 && blackKings == 1;
}

void captureGameState(GameState& state) {
    const Position& p = position;
    state.ply = p.ply;
    state.fiftyCount = p.fiftyCount;
    state.sideToMove = sideToMove;
    state.castleFlags = p.castleFlags;
    memcpy(state.board, p.board, sizeof state.board);
    state.hashKey = p.hashKey;
    state.occupied = p.occupied;
    state.whiteOccupied = p.whiteOccupied;
    state.blackOccupied = p.blackOccupied;
    state.whiteMaterial = p.whiteMaterial;
    state.blackMaterial = p.blackMaterial;
    state.whiteKingSquare = p.whiteKingSquare;
    state.blackKingSquare = p.blackKingSquare;
    // The snapshot may be taken before ply has been checked, so an out-of-range ply copies no
    // history instead of overrunning the arrays. Entries from n on keep their old contents.
    int n = p.ply >= 0 && p.ply <= historySize ? p.ply : 0;
    memcpy(state.moveHistory, p.moveHistory, (size_t)n * sizeof(MoveEntry));
    memcpy(state.keyHistory, p.keyHistory, (size_t)n * sizeof(uint64_t));
}

void checkGameStateUnchanged(const GameState& before, const char* where) {
    const Position& p = position;
    // ply is compared first because the loop below runs to it: once equal, only entries that the
    // snapshot filled are read.
    FUZZ_CHECK(p.ply == before.ply && p.fiftyCount == before.fiftyCount, where);
    FUZZ_CHECK(sideToMove == before.sideToMove && p.castleFlags == before.castleFlags, where);
    FUZZ_CHECK(memcmp(p.board, before.board, sizeof p.board) == 0, where);
    FUZZ_CHECK(p.hashKey == before.hashKey && p.occupied == before.occupied, where);
    FUZZ_CHECK(p.whiteOccupied == before.whiteOccupied && p.blackOccupied == before.blackOccupied, where);
    FUZZ_CHECK(p.whiteMaterial == before.whiteMaterial && p.blackMaterial == before.blackMaterial, where);
    FUZZ_CHECK(p.whiteKingSquare == before.whiteKingSquare && p.blackKingSquare == before.blackKingSquare,
               where);
    for (int i = 0; i < p.ply; i++) {
        FUZZ_CHECK(p.moveHistory[i].move == before.moveHistory[i].move, where);
        FUZZ_CHECK(p.keyHistory[i] == before.keyHistory[i], where);
    }
}

void checkHistoryWalk(const char* where) {
    static GameState* before = new GameState;
    captureGameState(*before);
    int plies = position.ply;
    int sides[historySize];
    for (int i = plies - 1; i >= 0; i--) {
        MoveEntry entry = position.moveHistory[i];
        // Read before the move is taken back, while the moved man still stands on its target; the
        // sign of its code gives the side. An empty target means that board and history disagree.
        int code = position.board[toSquare(entry.move)];
        FUZZ_CHECK(code != 0, where);
        sides[i] = code > 0 ? White : Black;
        unmakeMove(entry, sides[i]);
        checkDerivedFields(where);
        FUZZ_CHECK(position.castleFlags >= 0 && position.castleFlags <= 15, where);
    }
    for (int i = 0; i < plies; i++) {
        // Replays from the snapshot, so nothing depends on what unmaking left in the live history.
        // A move made at search ply 1 leaves its en-passant entry at 2, which is where it is
        // checked.
        makeMove(1, before->moveHistory[i], sides[i]);
        checkDerivedFields(where);
        checkEnPassant(2, false, where);
    }
    checkGameStateUnchanged(*before, where);
}

void checkMoveWalk(int side, const char* where, int p) {
    // Allocated once and reused by later calls, like the list below, so this function must not be
    // re-entered.
    static GameState* before = new GameState;
    captureGameState(*before);
    static MoveList list;
    legalMoves(side, list, p);
    for (int i = 0; i < list.count; i++) {
        MoveEntry e = list.entries[i];
        makeMove(p, e, side);
        checkDerivedFields(where);
        checkEnPassant(p + 1, false, where);
        // The side that moved must not be left in check, which tests the generator's legality
        // filter as well as makeMove.
        FUZZ_CHECK(!inCheck(side), where);
        FUZZ_CHECK(boardSane(), where);
        unmakeMove(e, side);
        checkGameStateUnchanged(*before, where);
    }
    // With no legal moves the loop never runs, so this is then the only check of the record.
    checkDerivedFields(where);
}
