// Forsyth-Edwards Notation reader. The text is checked completely on a
// scratch board before the position is touched; the one test that needs the
// attack tables (the side not to move must not be in check) runs on the
// rebuilt position, which is restored from a copy when it fails.
#include "board/fen.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/position.h"
#include "board/tables.h"

const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

namespace {

const int errorSize = 128;

struct FenState {
    int8_t board[64];
    int side;
    int castleFlags;   // rights lost
    int kingHome[2];   // the castling layout, read under Chess960 rules
    int rookHome[2][2];
    int epSquare;      // -1 when none
    int fiftyCount;
};

std::vector<std::string> splitFields(const char* text) {
    std::vector<std::string> fields;
    std::string field;
    for (const char* c = text; *c; c++) {
        if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r') {
            if (!field.empty()) fields.push_back(field);
            field.clear();
        } else {
            field += *c;
        }
    }
    if (!field.empty()) fields.push_back(field);
    return fields;
}

int pieceCodeOf(char c) {
    static const char letters[] = "pnbrqk";
    const char* found = c ? strchr(letters, tolower((unsigned char)c)) : nullptr;
    if (!found) return 0;
    int type = (int)(found - letters) + 1;
    return isupper((unsigned char)c) ? type : -type;
}

bool fail(char* error, const char* message, const char* detail = "") {
    snprintf(error, errorSize, "bad FEN: %s%s", message, detail);
    return false;
}

// Ranks from 8 down to 1, each exactly eight squares wide.
bool readPlacement(const std::string& text, FenState& fen, char* error) {
    memset(fen.board, 0, sizeof fen.board);
    int row = 0, file = 0;
    for (char c : text) {
        if (c == '/') {
            if (file != 8) return fail(error, "a rank does not have 8 squares");
            if (++row > 7) return fail(error, "more than 8 ranks");
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) return fail(error, "a rank has more than 8 squares");
        } else {
            int code = pieceCodeOf(c);
            if (!code) return fail(error, "bad character in the placement: ", std::string(1, c).c_str());
            if (file > 7) return fail(error, "a rank has more than 8 squares");
            fen.board[row * 8 + file++] = (int8_t)code;
        }
    }
    if (row != 7 || file != 8) return fail(error, "the placement needs 8 ranks of 8 squares");
    return true;
}

// One king per side, no pawn on the first or last rank, and no more men
// than a game can have: the generators and the search rely on all three.
bool checkMen(const FenState& fen, char* error) {
    int kings[2] = {0, 0}, pawns[2] = {0, 0}, men[2] = {0, 0};
    for (int s = 0; s < 64; s++) {
        int c = fen.board[s];
        if (!c) continue;
        int side = c > 0 ? White : Black;
        men[side]++;
        if (std::abs(c) == King) kings[side]++;
        if (std::abs(c) == Pawn) {
            pawns[side]++;
            if (s < 8 || s > 55) return fail(error, "a pawn stands on the first or last rank");
        }
    }
    if (kings[White] != 1 || kings[Black] != 1) return fail(error, "each side needs exactly one king");
    if (pawns[White] > 8 || pawns[Black] > 8) return fail(error, "more than 8 pawns on one side");
    if (men[White] > 16 || men[Black] > 16) return fail(error, "more than 16 men on one side");
    return true;
}

// Rights whose king or rook is not at home are dropped: they could never
// be used, and keeping them would only confuse the castling flags.
bool readCastling(const std::string& text, FenState& fen, char* error) {
    static const char letters[] = "KQkq";
    static const int kingHome[4] = {E1, E1, E8, E8};
    static const int rookHome[4] = {H1, A1, H8, A8};
    static const int lostBit[4] = {whiteKingSideLost, whiteQueenSideLost, blackKingSideLost, blackQueenSideLost};
    fen.castleFlags = allRightsLost;
    if (text == "-") return true;
    for (char c : text) {
        const char* found = strchr(letters, c);
        if (!found || !c) return fail(error, "bad castling field: ", text.c_str());
        int right = (int)(found - letters);
        if (!(fen.castleFlags & lostBit[right])) return fail(error, "castling right listed twice: ", text.c_str());
        fen.castleFlags &= ~lostBit[right];
        int sign = right < 2 ? 1 : -1;
        if (fen.board[kingHome[right]] != sign * King || fen.board[rookHome[right]] != sign * Rook)
            fen.castleFlags |= lostBit[right];
    }
    return true;
}

// The castling rook of `side` for a Shredder-FEN or X-FEN letter: a file
// names the rook there, K and Q the outermost rook on that side of the
// king. -1 when the king is not on its first rank or no such rook stands.
int castlingRookOf(const FenState& fen, int side, char letter, int king) {
    int row = side ? 7 : 0;
    int8_t rook = (int8_t)(side ? Rook : -Rook);
    if (king < 0) return -1;
    int kingFile = fileOf(king);
    if (letter == 'K' || letter == 'Q') {
        int step = letter == 'K' ? -1 : 1;
        for (int f = letter == 'K' ? 7 : 0; f != kingFile; f += step)
            if (fen.board[row * 8 + f] == rook) return row * 8 + f;
        return -1;
    }
    int square = row * 8 + (letter - 'A');
    return fen.board[square] == rook ? square : -1;
}

// Chess960 castling field: Shredder-FEN ("HAha"), X-FEN ("KQkq", the
// outermost rook) or a mix. As in standard chess, a right whose king or
// rook is not on its first rank is dropped.
bool readCastling960(const std::string& text, FenState& fen, char* error) {
    static const int defaultRooks[2][2] = {{H8, A8}, {H1, A1}};
    int kings[2] = {-1, -1};
    for (int side = 0; side < 2; side++) {
        int row = side ? 7 : 0;
        for (int f = 0; f < 8; f++)
            if (fen.board[row * 8 + f] == (side ? King : -King)) kings[side] = row * 8 + f;
        fen.kingHome[side] = kings[side] >= 0 ? kings[side] : (side ? E1 : E8);
        for (int wing = 0; wing < 2; wing++) fen.rookHome[side][wing] = defaultRooks[side][wing];
    }
    fen.castleFlags = allRightsLost;
    if (text == "-") return true;
    int listed = 0;
    for (char c : text) {
        char letter = (char)toupper((unsigned char)c);
        if (!(letter == 'K' || letter == 'Q' || (letter >= 'A' && letter <= 'H')))
            return fail(error, "bad castling field: ", text.c_str());
        int side = isupper((unsigned char)c) ? White : Black;
        int king = kings[side];
        if (king < 0) continue;   // no king on its first rank: the right is dropped
        int wing = letter == 'K' ? kingSide : letter == 'Q' ? queenSide : -1;
        if (wing < 0) {
            if (letter - 'A' == fileOf(king)) return fail(error, "castling rook on the king's file: ", text.c_str());
            wing = letter - 'A' > fileOf(king) ? kingSide : queenSide;
        }
        int bit = castlingRightBit(side, wing);
        if (listed & bit) return fail(error, "castling right listed twice: ", text.c_str());
        listed |= bit;
        int rook = castlingRookOf(fen, side, letter, king);
        if (rook < 0) continue;
        fen.castleFlags &= ~bit;
        fen.rookHome[side][wing] = rook;
    }
    return true;
}

// The square a pawn of the side that just moved passed over: rank 3 after a
// White double step (Black to move), rank 6 after a Black one.
bool readEnPassant(const std::string& text, FenState& fen, char* error) {
    fen.epSquare = -1;
    if (text == "-") return true;
    if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || (text[1] != '3' && text[1] != '6'))
        return fail(error, "bad en-passant square: ", text.c_str());
    int square = ('8' - text[1]) * 8 + (text[0] - 'a');
    bool whiteMoved = text[1] == '3';
    if (whiteMoved == (fen.side == White))
        return fail(error, "en-passant square on the wrong rank for the side to move: ", text.c_str());
    int pawnSquare = whiteMoved ? square - 8 : square + 8;
    int startSquare = whiteMoved ? square + 8 : square - 8;
    int pawn = whiteMoved ? Pawn : -Pawn;
    if (fen.board[pawnSquare] != pawn || fen.board[square] || fen.board[startSquare])
        return fail(error, "no double step can have made the en-passant square ", text.c_str());
    fen.epSquare = square;
    return true;
}

bool readCounter(const std::string& text, int& value, const char* name, char* error) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return fail(error, name, text.c_str());
    value = atoi(text.c_str());
    return true;
}

bool parseFen(const char* text, FenState& fen, char* error) {
    std::vector<std::string> fields = splitFields(text);
    if (fields.size() < 4) return fail(error, "needs placement, side to move, castling and en-passant fields");
    if (fields.size() > 6) return fail(error, "too many fields");
    if (!readPlacement(fields[0], fen, error) || !checkMen(fen, error)) return false;
    if (fields[1] != "w" && fields[1] != "b") return fail(error, "side to move must be w or b: ", fields[1].c_str());
    fen.side = fields[1] == "w" ? White : Black;
    bool castlingRead = chess960Rules ? readCastling960(fields[2], fen, error) : readCastling(fields[2], fen, error);
    if (!castlingRead || !readEnPassant(fields[3], fen, error)) return false;
    fen.fiftyCount = 0;
    int moveNumber = 1;
    if (fields.size() > 4 && !readCounter(fields[4], fen.fiftyCount, "bad half-move clock: ", error)) return false;
    if (fields.size() > 5 && !readCounter(fields[5], moveNumber, "bad move number: ", error)) return false;
    return true;
}

void installPosition(const FenState& fen) {
    clearPosition();
    memcpy(position.board, fen.board, sizeof position.board);
    setupPosition();
    if (chess960Rules) setCastlingLayout(fen.kingHome, fen.rookHome);
    position.castleFlags = (int8_t)fen.castleFlags;
    position.fiftyCount = fen.fiftyCount;
    if (fen.epSquare >= 0) {
        if (fen.side == White)
            position.epSquareBlack[1] = fen.epSquare;
        else
            position.epSquareWhite[1] = fen.epSquare;
    }
    sideToMove = fen.side;
}

}  // namespace

bool loadFen(const char* text, char* error) {
    FenState fen;
    if (!parseFen(text, fen, error)) return false;
    // The record is large; one saved copy is enough for the reader's rare
    // calls from the tool and the tests.
    static Position saved;
    saved = position;
    int savedSide = sideToMove;
    installPosition(fen);
    if (inCheck(fen.side ^ 1)) {
        position = saved;
        sideToMove = savedSide;
        return fail(error, "the side not to move is in check");
    }
    return true;
}
