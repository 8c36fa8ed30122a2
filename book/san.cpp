// Reader of moves in standard algebraic notation (and the xboard coordinate
// form) for the book builder. A SAN token is cut down from both ends into a
// set of conditions (piece, origin file/row, destination, capture,
// promotion, check) and the generated moves of the position are filtered by
// them, so anything that fits two legal moves is refused as ambiguous.
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "platform/log.h"

namespace {

const char pieceLetters[] = "  PpNnBBRrQqKk";
const char promotionLetters[] = "  PpNnBbRrQqKk";
const int noCondition = -1;
const int matchesNothing = 99;  // a piece or promotion value no move has

struct SanConditions {
    int piece = noCondition;
    int fromFile = noCondition, fromRow = noCondition;
    int toFile = noCondition, toRow = noCondition;
    bool captureRequired = false;
    int promotion = 0;  // 0 = not given
    bool checkRequired = false;
};

bool isFile(char c) { return c >= 'a' && c <= 'h'; }
bool isRank(char c) { return c >= '1' && c <= '8'; }

// Type of a letter in one of the two letter texts, or matchesNothing.
int letterType(const char* letters, char c) {
    const char* found = c && c != ' ' ? strchr(letters, c) : nullptr;
    return found ? (int)(found - letters) / 2 : matchesNothing;
}

bool ownMan(int code, int side) { return side == White ? code > 0 : code < 0; }

bool legalFit(MoveEntry entry, int ply, int side, bool checkRequired);

// Coordinate form ("e2e4", "e7e8q"): built from the board without a
// legality test, except that castling and en passant get the flags that
// make and unmake need to play them correctly. What the board code cannot
// play soundly is refused all the same: taking a king, a pawn left on the
// first or last rank, a promotion that is not a pawn reaching its last rank,
// and a move that leaves the mover's own king attacked (the next move could
// take it).
bool readCoordinateMove(const char* token, int ply, int side, MoveEntry* entry) {
    int from = 8 * ('8' - token[1]) + (token[0] - 'a');
    int to = 8 * ('8' - token[3]) + (token[2] - 'a');
    int promotion = 0;
    switch (token[4]) {
    case 'q': promotion = Queen; break;
    case 'r': promotion = Rook; break;
    case 'b': promotion = Bishop; break;
    case 'n': promotion = Knight; break;
    }
    int moving = position.board[from];
    if (!ownMan(moving, side) || ownMan(position.board[to], side)) return false;
    int piece = std::abs(moving);
    int captured = std::abs(position.board[to]);
    if (captured == King) return false;
    bool promotionRow = rowOf(to) == (side == White ? 0 : 7);
    bool edgeRow = rowOf(to) == 0 || rowOf(to) == 7;
    if (piece == Pawn && edgeRow && !(promotionRow && promotion)) return false;
    if (promotion && !(piece == Pawn && promotionRow)) return false;
    Move move = buildMove(from, to, piece, captured, promotion);

    bool kingHome = from == E1 || from == E8;
    if (piece == King && kingHome && (to == from + 2 || to == from - 2)) {
        // Castling in this form needs only the rook in its corner with
        // nothing between (rights and attacks are not asked for); otherwise
        // the rook's half of the move could not be played or taken back.
        if (!castlingPathClear(side, from, to)) return false;
        move |= castleFlag;
    }
    // A pawn's diagonal step onto an empty square behind an enemy pawn is
    // the en-passant capture of that pawn.
    int forward = side == White ? -1 : 1;  // row step of the mover's pawns
    int enemyPawn = side == White ? -Pawn : Pawn;
    bool diagonalStep = std::abs(fileOf(to) - fileOf(from)) == 1 && rowOf(to) - rowOf(from) == forward;
    if (piece == Pawn && diagonalStep && captured == 0 && position.board[to - 8 * forward] == enemyPawn)
        move = buildMove(from, to, Pawn, Pawn, promotion) | enPassantFlag;
    if (!legalFit(MoveEntry{move, 0}, ply, side, false)) return false;
    *entry = MoveEntry{move, 0};
    return true;
}

// The conditions of a SAN token other than castling, read by cutting the
// token down from both ends: check mark, promotion, destination square,
// piece letter and capture mark, and what is left is the origin.
void parseSan(char* text, SanConditions& c) {
    if (text[0] == 'b' && text[1] == 'b') text[0] = 'B';
    if (char* plus = strchr(text, '+')) {
        *plus = 0;
        c.checkRequired = true;
    }
    if (char* equals = strchr(text, '=')) {
        c.promotion = letterType(promotionLetters, equals[1]);
        *equals = 0;
    }
    size_t length = strlen(text);
    if (length && isRank(text[length - 1])) c.toRow = '8' - text[--length];
    text[length] = 0;
    if (length && isFile(text[length - 1])) c.toFile = text[--length] - 'a';
    text[length] = 0;

    bool pieceLetter = false;
    if (text[0] && strchr(pieceLetters, text[0])) {
        c.piece = letterType(pieceLetters, text[0]);
        pieceLetter = true;
        memmove(text, text + 1, length--);
    }
    if (length && text[length - 1] == 'x') {
        text[--length] = 0;
        c.captureRequired = true;
    }
    if (!pieceLetter) c.piece = Pawn;
    if (length == 0) return;
    if (isFile(text[0])) {
        c.fromFile = text[0] - 'a';
        if (length == 2) c.fromRow = isRank(text[1]) ? '8' - text[1] : matchesNothing;
    } else if (isRank(text[0])) {
        c.fromRow = '8' - text[0];
    } else {
        c.piece = matchesNothing;
    }
}

bool fits(Move m, const SanConditions& c) {
    int from = fromSquare(m), to = toSquare(m);
    if (movedPiece(m) != c.piece) return false;
    if (c.fromFile != noCondition && fileOf(from) != c.fromFile) return false;
    if (c.fromRow != noCondition && rowOf(from) != c.fromRow) return false;
    if (c.toFile != noCondition && fileOf(to) != c.toFile) return false;
    if (c.toRow != noCondition && rowOf(to) != c.toRow) return false;
    if (c.captureRequired && capturedPiece(m) == 0) return false;
    if (c.promotion && promotionPiece(m) != c.promotion) return false;
    return true;
}

bool legalFit(MoveEntry entry, int ply, int side, bool checkRequired) {
    makeMove(ply, entry, side);
    bool ok = !inCheck(side) && (!checkRequired || inCheck(side ^ 1));
    unmakeMove(entry, side);
    return ok;
}

}  // namespace

bool readSanMove(const char* token, int ply, int side, MoveEntry* entry) {
    if (!token[0]) return false;
    if (isFile(token[0]) && isRank(token[1]) && isFile(token[2]) && isRank(token[3]))
        return readCoordinateMove(token, ply, side, entry);

    char text[64];
    if (strlen(token) >= sizeof text) {
        logLine("Illegal move: %s\n", token);
        return false;
    }
    strcpy(text, token);
    if (char* mate = strchr(text, '#')) *mate = 0;

    SanConditions c;
    static const char* const kingSide[] = {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+"};
    static const char* const queenSide[] = {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0", "0-0-0+"};
    bool castling = false;
    for (int i = 0; i < 6; i++) {
        if (strcmp(text, kingSide[i]) == 0) castling = true, c.toFile = 6;
        if (strcmp(text, queenSide[i]) == 0) castling = true, c.toFile = 2;
    }
    if (castling) {
        c.piece = King;
        c.fromFile = 4;
        c.fromRow = c.toRow = side == White ? 7 : 0;
    } else {
        parseSan(text, c);
    }

    MoveList list;
    list.count = 0;
    list.cursor = 0;
    generateCaptures(ply, side, list);
    generateQuietMoves(side, list);
    int found = 0;
    MoveEntry match = {0, 0};
    for (int i = 0; i < list.count; i++) {
        if (!fits(list.entries[i].move, c)) continue;
        if (!legalFit(list.entries[i], ply, side, c.checkRequired)) continue;
        if (found++ == 0) match = list.entries[i];
    }
    if (found == 1) {
        *entry = match;
        return true;
    }
    logLine(found ? "Illegal move (ambiguous): %s\n" : "Illegal move: %s\n", token);
    return false;
}

bool readEpdSanMove(const char* token, int ply, int side, MoveEntry* entry) {
    // Test suites write promotions as "e8=Q" or "e8Q" and may keep an
    // annotation ("!", "?") or "e.p." after the move; the reader takes the
    // first form only.
    std::string text = token;
    while (!text.empty() && (text.back() == '!' || text.back() == '?')) text.pop_back();
    if (text.size() > 4 && text.compare(text.size() - 4, 4, "e.p.") == 0) text.erase(text.size() - 4);
    size_t end = text.find_first_of("+#");
    if (end == std::string::npos) end = text.size();
    if (end >= 3 && isFile(text[0]) && (text[end - 2] == '1' || text[end - 2] == '8') &&
        strchr("NBRQnbrq", text[end - 1]) && text.find('=') == std::string::npos)
        text.insert(end - 1, "=");
    return readSanMove(text.c_str(), ply, side, entry);
}

std::string sanText(Move move, int ply, int side) {
    if (isCastle(move)) return fileOf(toSquare(move)) == 6 ? "O-O" : "O-O-O";
    static const char pieceNames[] = " PNBRQK";
    int piece = movedPiece(move), from = fromSquare(move), to = toSquare(move);
    std::string text;
    static MoveList list;
    list.count = 0;
    generateLegalMoves(ply, side, list);
    if (piece == Pawn) {
        if (capturedPiece(move)) text += (char)('a' + fileOf(from));
    } else {
        text += pieceNames[piece];
        // The origin only as far as it tells this move from another of the
        // same kind of man going to the same square.
        bool other = false, sameFile = false, sameRow = false;
        for (int i = 0; i < list.count; i++) {
            Move m = list.entries[i].move;
            if (movedPiece(m) != piece || toSquare(m) != to || fromSquare(m) == from) continue;
            other = true;
            if (fileOf(fromSquare(m)) == fileOf(from)) sameFile = true;
            if (rowOf(fromSquare(m)) == rowOf(from)) sameRow = true;
        }
        if (other && (!sameFile || sameRow)) text += (char)('a' + fileOf(from));
        if (other && sameFile) text += (char)('8' - rowOf(from));
    }
    if (capturedPiece(move)) text += 'x';
    text += (char)('a' + fileOf(to));
    text += (char)('8' - rowOf(to));
    if (promotionPiece(move)) {
        text += '=';
        text += pieceNames[promotionPiece(move)];
    }
    MoveEntry entry = {move, 0};
    makeMove(ply, entry, side);
    if (inCheck(side ^ 1)) {
        list.count = 0;
        generateLegalMoves(ply + 1, side ^ 1, list);
        text += list.count ? '+' : '#';
    }
    unmakeMove(entry, side);
    return text;
}
