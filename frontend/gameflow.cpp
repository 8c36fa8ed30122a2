// What the main loop does with every token: the board editor, the commands,
// "undo", the user's move, and the engine's reply with the game-end tests,
// the search, the summary lines and the statistics.
#include <climits>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/book.h"
#include "frontend/boardlog.h"
#include "frontend/commands.h"
#include "frontend/editor.h"
#include "frontend/gameflow.h"
#include "frontend/searchchoice.h"
#include "frontend/state.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "search/pvline.h"
#include "search/stats.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/timecontrol.h"

namespace {


// The result line that follows the engine's move when that move ended the
// game; empty otherwise.
char resultAfterMove[outputTextSize];

// Analysis bookkeeping: whether the token under way ran a search, whether
// the last analysis was broken off by input, and whether the position set
// up by the last token still waits for its analysis.
bool searchedForToken = false;
bool analysisBrokenOff = false;
bool analysisWaiting = false;


// True when the move, played by `side`, leaves its own king attacked. The
// trial changes nothing: makeMove also writes the mover's en-passant entry
// p + 1 and the history slots of the current ply, which unmakeMove leaves
// behind; a stale en-passant square from a refused double step would let
// the next search capture a pawn that never moved.
bool leavesKingAttacked(int p, MoveEntry entry, int side) {
    int epWhite = position.epSquareWhite[p + 1], epBlack = position.epSquareBlack[p + 1];
    int ply = position.ply;
    MoveEntry move = position.moveHistory[ply];
    int32_t castle = position.castleHistory[ply], fifty = position.fiftyHistory[ply];
    uint64_t key = position.keyHistory[ply];

    makeMove(p, entry, side);
    bool attacked = attackedBy(kingSquare(side), 1 - side) != 0;
    unmakeMove(entry, side);

    position.epSquareWhite[p + 1] = epWhite;
    position.epSquareBlack[p + 1] = epBlack;
    position.moveHistory[ply] = move;
    position.castleHistory[ply] = castle;
    position.fiftyHistory[ply] = fifty;
    position.keyHistory[ply] = key;
    return attacked;
}

// The move is taken back for the side that made it, the colour of the man
// on its target square: "white" and "black" may have changed the side to
// move since, and unmaking for the wrong side would corrupt the board.
void takeBackOnePly() {
    if (position.ply == 0) return;
    sideToMove = takeBackLastMove();
    restoreEnPassantFromHistory();
}

int moveNumber() { return position.ply / 2 + 1; }

// The square named by two characters of a coordinate move. The characters
// are not checked (a wrong one names some square that then fails the tests
// of the move), and the result always lies within 0..63.
int parseSquare(unsigned char file, unsigned char rank) {
    int value = (file + 8 * (48 - rank) + 31) % 64;
    return value < 0 ? value + 64 : value;
}

int parsePromotion(char c) {
    switch (c) {
        case 'q': return Queen;
        case 'r': return Rook;
        case 'b': return Bishop;
        case 'n': return Knight;
        default: return NoPiece;
    }
}

bool ownMan(int square, int side) {
    int code = position.board[square];
    return side == White ? code > 0 : code < 0;
}

void refuse(char* output, const char* message, const char* token) {
    snprintf(output, outputTextSize, "%s: %s", message, token);
    logText(output);
}

}  // namespace

// The en-passant square a move opens for the opponent: the square a pawn's
// double step passed over, else -1.
static int passedSquare(Move m) {
    int from = fromSquare(m), to = toSquare(m);
    if (movedPiece(m) != Pawn || (from - to != 16 && to - from != 16)) return -1;
    return (from + to) / 2;
}

// Index 1 of the en-passant arrays must describe the last move still on the
// board, not moves taken back. Only that move can leave an en-passant
// square: the one before it was the side to move's own, whose square expired
// when the opponent answered. A double step tells its side by its direction:
// White pawns move to lower squares.
void restoreEnPassantFromHistory() {
    position.epSquareWhite[1] = position.epSquareBlack[1] = -1;
    if (position.ply == 0) return;
    Move last = position.moveHistory[position.ply - 1].move;
    int square = passedSquare(last);
    if (square < 0) return;
    if (fromSquare(last) > toSquare(last))
        position.epSquareWhite[1] = square;
    else
        position.epSquareBlack[1] = square;
}

// The user's move in coordinate notation; false with the refusal in output.
bool playUserMove(const char* token, char* output) {
    int side = sideToMove;
    logLine(side == White ? "Blanc (%d): %s" : "Noir (%d): %s", moveNumber(), token);
    if (!positionIsSane()) {
        refuse(output, "Illegal move (illegal position)", token);
        return false;
    }
    if (position.ply >= maxGamePly) {
        refuse(output, "Illegal move (game too long)", token);
        return false;
    }
    if (strlen(token) < 4) {
        refuse(output, "Illegal move (parsing)", token);
        return false;
    }
    int from = parseSquare(token[0], token[1]);
    int to = parseSquare(token[2], token[3]);
    int promotion = parsePromotion(token[4]);
    // Under Chess960 rules castling is written as the king taking its rook.
    bool ontoOwnRook = chess960Rules && position.board[from] == (side ? King : -King) &&
                       position.board[to] == (side ? Rook : -Rook);
    if (!ownMan(from, side) || (ownMan(to, side) && !ontoOwnRook)) {
        refuse(output, "Illegal move (parsing)", token);
        return false;
    }

    static MoveList list;
    list.count = 0;
    generateCaptures(1, side, list);
    generateQuietMoves(side, list);
    const MoveEntry* found = nullptr;
    for (int i = 0; i < list.count && !found; i++) {
        Move m = list.entries[i].move;
        if (fromSquare(m) == from && castlingTextTarget(m) == to && promotionPiece(m) == promotion)
            found = &list.entries[i];
    }
    if (!found) {
        refuse(output, "Illegal move", token);
        return false;
    }
    MoveEntry entry = *found;
    if (leavesKingAttacked(0, entry, side)) {
        snprintf(output, outputTextSize, "Illegal move: %s", token);
        logLine("Coup illégale, met en echec: %s", token);
        return false;
    }
    playGameMove(entry, side);
    if (frontEnd.force) printf("%s\n", token);
    sideToMove = 1 - sideToMove;
    frontEnd.engineToMove = !frontEnd.engineToMove;
    return true;
}

namespace {

// ---- Game end ----

int squareColour(int s) { return (rowOf(s) + fileOf(s)) & 1; }

// A draw is claimed only where no sequence of legal moves can mate: kings
// alone, kings and one minor piece, or kings and bishops that all stand on
// squares of one colour. (The search scores more endings as drawn, K+B
// against K+N or two knights among them; mates exist there, so no claim.)
bool insufficientMaterial() {
    const int8_t* w = position.whiteCount;
    const int8_t* b = position.blackCount;
    // pawns, rooks and queens can always mate, helped by the other side
    if (w[0] || b[0] || w[3] || b[3] || w[4] || b[4]) return false;
    int knights = w[1] + b[1], bishops = w[2] + b[2];
    if (knights + bishops <= 1) return true;
    if (knights > 0) return false;
    Bitboard men = position.whiteBishops | position.blackBishops;
    int colour = -1;
    for (int s = 0; s < 64; s++) {
        if (!((men >> s) & 1)) continue;
        if (colour >= 0 && squareColour(s) != colour) return false;
        colour = squareColour(s);
    }
    return true;
}

// The current position stood twice before with the same side to move, since
// the last capture or pawn move.
bool thirdRepetition() {
    if (position.ply <= 2) return false;
    int seen = 0;
    int oldest = position.ply - position.fiftyCount;
    if (oldest < 0) oldest = 0;
    for (int j = position.ply - 2; j >= oldest; j -= 2)
        if (position.keyHistory[j] == position.hashKey && ++seen == 2) return true;
    return false;
}

bool drawByRule() {
    return position.fiftyCount > 99 || insufficientMaterial() || thirdRepetition();
}

bool announce(char* output, const char* result) {
    snprintf(output, outputTextSize, "%s", result);
    logText(output);
    return false;
}

// ---- Reporting the engine's move ----

// The principal variation as "e2e4 e7e5 ", with promotion letters, as far
// as it can be played from the position searched.
void principalVariationText(char* text, int size) {
    playableLineText(pvRows[1], pvLast[1], sideToMove, text, size);
}

void reportMove(int result, int elapsed) {
    int score = pvRows[1][0].score;
    int nodes = totalNodes();
    int secs = elapsed / 100 < 1 ? 1 : elapsed / 100;
    static char line[(maxSearchPly + 1) * 6 + 1];
    principalVariationText(line, sizeof line);

    if (!frontEnd.xboardMode) {
        // Whole seconds come off the console clock; a clock set near the
        // bottom of the int range stops there instead of wrapping.
        int used = 100 * (elapsed / 100);
        frontEnd.time = frontEnd.time < INT_MIN + used ? INT_MIN : frontEnd.time - used;
        printf("\n\nd: %d s: %7.2f nps: %d c: %s\n", iterationDepth, score / 100.0, nodes / secs, line);
        logLine("d: %d s: %3.2f nps: %d c: %s\n", iterationDepth, score / 100.0, nodes / secs, line);
    } else if (result == bookScore) {
        const char* book = bookListText();
        printf("%d %d %d %d %s\n", iterationDepth, 0, elapsed, 0, book);
        logLine("Book move - temps: %4.2f %s", (double)elapsed, book);
        if (frontEnd.whisper) printf("tellics whisper %s\n", book);
    } else {
        printf("%d %d %d %d %s\n", iterationDepth, score, elapsed, nodes, line);
        logLine("Move - %d %d %d %d %s", iterationDepth, score, elapsed, nodes, line);
        if (frontEnd.whisper)
            printf("tellics whisper ply=%d; eval=%7.2f; nps=%dk\n", iterationDepth, score / 100.0,
                   nodes / secs / 1000);
    }
}

// The move the search left in pvRows[1][0], as the legal entry it names.
// Should the search have left nothing playable, the first legal move stands.
MoveEntry chosenMove(const MoveList& legal) {
    Move best = pvRows[1][0].move;
    for (int i = 0; i < legal.count; i++) {
        Move m = legal.entries[i].move;
        if (fromSquare(m) == fromSquare(best) && toSquare(m) == toSquare(best) &&
            promotionPiece(m) == promotionPiece(best))
            return legal.entries[i];
    }
    return legal.entries[0];
}

// The game-end tests of the reply step for `side` to move, with its legal
// moves left in `legal`: mate, stalemate, and the draws by rule. True with
// the announcement in output (and the log) when the game is over.
bool gameIsOver(int side, MoveList& legal, char* output) {
    generateLegalMoves(1, side, legal);
    if (legal.count == 0) {
        if (inCheck(side)) announce(output, side == White ? "0-1 {Black mates}" : "1-0 {White mates}");
        else announce(output, "1/2-1/2 {Stalemate}");
        return true;
    }
    if (!drawByRule()) return false;
    announce(output, "1/2-1/2\n");
    return true;
}

// The game's state as the search needs it; depth, book and input polling
// stay as the program set them.
void handGameToSearch() {
    thinkLimits.analysis = frontEnd.analyzeMode;
    thinkLimits.xboardOutput = frontEnd.xboardMode;
    thinkLimits.post = frontEnd.post;
    thinkLimits.clockCs = frontEnd.time;
    thinkLimits.movesPerControl = frontEnd.movesPerControl;
}

// The search of the position for `side`, after the debug log got the board.
int searchPosition(int side) {
    logBoard();
    logText("");
    handGameToSearch();
    searchStartCs = centiseconds();
    searchedForToken = true;
    ThinkLimits saved = thinkLimits;
    applyStrengthLevel(thinkLimits);
    int result = think(side);
    thinkLimits = saved;
    // Input (or a signal) ended this analysis, not its own end.
    analysisBrokenOff = frontEnd.analyzeMode && stopRequested;
    return result;
}

// The search of an analysis, once the game-end tests found the game going
// on: false with the announcement in output when there is nothing to search.
bool analysisSearch(char* output) {
    if (position.ply >= maxGamePly) return announce(output, "Game too long");
    int result = searchPosition(sideToMove);
    if (result == 0 && drawByRule()) return announce(output, "result 1/2-1/2\n");
    return true;
}

bool replyStep(char* output) {
    int side = sideToMove;
    if (!positionIsSane()) return announce(output, "Illegal position");

    static MoveList legal;
    if (gameIsOver(side, legal, output)) return false;

    if (frontEnd.force && !frontEnd.analyzeMode) {
        // Force mode: the engine does not reply, and nothing but the echo
        // of the move is printed.
        frontEnd.engineToMove = !frontEnd.engineToMove;
        output[0] = 0;
        return false;
    }
    if (frontEnd.analyzeMode) {
        if (!analysisSearch(output)) return false;
        frontEnd.engineToMove = !frontEnd.engineToMove;
        return true;
    }
    if (position.ply >= maxGamePly) return announce(output, "Game too long");

    int result = searchPosition(side);
    if (result == 0 && drawByRule()) return announce(output, "result 1/2-1/2\n");

    int elapsed = centiseconds() - searchStartCs;
    reportMove(result, elapsed);
    MoveEntry played = chosenMove(legal);
    playGameMove(played, side);
    sideToMove = 1 - sideToMove;

    int secs = elapsed / 100 < 1 ? 1 : elapsed / 100;
    logLine("\n\nTransposition hits: %d, collisions: %d\n", searchStats.ttHits, searchStats.ttCollisions);
    logLine("Refutation: %d\n", searchStats.refutationCount);
    logLine("nps: %dk", totalNodes() / secs / 1000);
    logLine("eps: %dk", searchStats.evalCount / secs / 1000);
    moveText(played.move, output, true);
    logLine("My move: %s", output);
    logLine("pvsresearch: %d\n", searchStats.pvsresearch);

    // A move that ends the game is followed by the result the reply step
    // would announce for the other side, so that no one waits for a reply.
    static MoveList replies;
    if (!gameIsOver(sideToMove, replies, resultAfterMove)) resultAfterMove[0] = 0;
    frontEnd.engineToMove = !frontEnd.engineToMove;
    return true;
}

// "remove" takes back the last two plies, the user's move and the engine's
// reply, as two "undo"s would but without a search after them; at the first
// plies it takes back what there is.
void removeTwoPlies() {
    takeBackOnePly();
    takeBackOnePly();
}

// Commands after which the position is a new one to analyse.
bool setsUpPosition(const char* token) {
    static const char* const words[] = {"analyze", "new", "loadpos", "white", "black"};
    for (const char* word : words)
        if (strcmp(token, word) == 0) return true;
    return false;
}

bool handleToken(const char* token, char* output, bool& newPosition) {
    if (frontEnd.editMode) {
        editToken(token, output);
        logLine("Edit command: %s", token);
        newPosition = !frontEnd.editMode;   // "." took the edited board over
        return false;
    }
    if (interpretCommand(token, output)) {
        logLine("Command: %s", token);
        newPosition = setsUpPosition(token);
        return false;
    }
    if (strcmp(token, "remove") == 0) {
        removeTwoPlies();
        logLine("Command: %s", token);
        newPosition = true;
        return false;
    }
    if (strcmp(token, "undo") == 0) {
        takeBackOnePly();
    } else if (!(frontEnd.engineToMove && !frontEnd.force)) {
        if (!playUserMove(token, output)) return false;
    }
    return replyStep(output);
}

}  // namespace

bool processToken(const char* token, char* output) {
    logLine("force = %d", frontEnd.force ? 1 : 0);
    resultAfterMove[0] = 0;
    searchedForToken = false;
    // Any input ends a running analysis; unless this token searches again,
    // the analysis resumes after it.
    bool brokenOff = analysisBrokenOff;
    analysisBrokenOff = false;
    bool newPosition = false;
    bool moved = handleToken(token, output, newPosition);
    analysisWaiting = frontEnd.analyzeMode && !frontEnd.editMode && !searchedForToken &&
                      (newPosition || brokenOff) && strcmp(token, "quit") != 0;
    return moved;
}

const char* engineMoveResult() { return resultAfterMove; }

bool analysisDue() { return analysisWaiting; }

bool analyseNow(char* output) {
    analysisWaiting = false;
    searchedForToken = false;
    output[0] = 0;
    if (!positionIsSane()) return announce(output, "Illegal position");
    static MoveList legal;
    if (gameIsOver(sideToMove, legal, output)) return false;
    return analysisSearch(output);
}
