/*
 * Applies the rules of chess to a board of 64 characters. Moves are generated without regard to
 * the mover's king, then legalRawMoves plays them on copies and drops those that leave the king
 * attacked. Listing, playing, counting and reading algebraic notation all draw on that one list,
 * so they agree on what is legal. refereeFromFen fills in the board, and apply carries the turn,
 * castling rights and en passant square from one position to the next.
 */
#include "support/referee.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// File and rank are kept apart so that onBoard can stop a step at the edge; on a plain square
// index, one step right from h1 (7) would arrive at a2 (8).
struct Step {
    int file, rank;
};
const Step knightSteps[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
const Step kingSteps[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
const Step rookSteps[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
const Step bishopSteps[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

int at(int file, int rank) { return file + 8 * rank; }
bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
bool isWhite(char c) { return c >= 'A' && c <= 'Z'; }
bool isBlack(char c) { return c >= 'a' && c <= 'z'; }
bool ownedBy(char c, bool white) { return white ? isWhite(c) : isBlack(c); }
char colourPiece(char upper, bool white) { return white ? upper : (char)tolower(upper); }

std::string squareName(int s) { return std::string(1, (char)('a' + s % 8)) + (char)('1' + s / 8); }
int parseSquare(const char* text) {
    // An empty string fails on its first character, before the second is read. "e4" gives 4 + 8 *
    // 3 = 28.
    if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
    return (text[0] - 'a') + 8 * (text[1] - '1');
}

// Whether square s is attacked by the men of the given colour.
bool attacked(const RefereeBoard& b, int s, bool byWhite) {
    int f = s % 8, r = s / 8;
    // Looks back from the target to where an attacking pawn would stand. For e4, White's pawns
    // would be on d3 and f3, one rank lower; Black's on d5 and f5.
    int pawnRank = byWhite ? r - 1 : r + 1;
    for (int df : {-1, 1})
        if (onBoard(f + df, pawnRank) && b.squares[at(f + df, pawnRank)] == colourPiece('P', byWhite)) return true;
    for (const Step& k : knightSteps)
        if (onBoard(f + k.file, r + k.rank) && b.squares[at(f + k.file, r + k.rank)] == colourPiece('N', byWhite))
            return true;
    for (const Step& k : kingSteps)
        if (onBoard(f + k.file, r + k.rank) && b.squares[at(f + k.file, r + k.rank)] == colourPiece('K', byWhite))
            return true;
    auto slides = [&](const Step* steps, char piece) {
        for (int i = 0; i < 4; i++) {
            for (int nf = f + steps[i].file, nr = r + steps[i].rank; onBoard(nf, nr);
                 nf += steps[i].file, nr += steps[i].rank) {
                char c = b.squares[at(nf, nr)];
                if (c == '.') continue;
                if (c == colourPiece(piece, byWhite) || c == colourPiece('Q', byWhite)) return true;
                // The first man on the ray blocks whatever stands behind it, whichever colour it
                // has.
                break;
            }
        }
        return false;
    };
    return slides(rookSteps, 'R') || slides(bishopSteps, 'B');
}

int kingSquare(const RefereeBoard& b, bool white) {
    for (int s = 0; s < 64; s++)
        if (b.squares[s] == colourPiece('K', white)) return s;
    return -1;
}

// The castle flag marks Chess960 castling alone. Ordinary castling is a king move of two files,
// which apply recognises by its distance.
struct RawMove {
    int from, to;       // Chess960 castling: to is the rook's square
    char promotion;     // 0 or 'q', 'r', 'b', 'n'
    bool castle = false;
};

void addPawnMove(std::vector<RawMove>& moves, int from, int to) {
    int rank = to / 8;
    // One test serves both colours, since a pawn moving forward can reach just the far one of
    // these two ranks. The move is entered four times, once for each promotion piece.
    if (rank == 0 || rank == 7) {
        for (char p : {'q', 'r', 'b', 'n'}) moves.push_back({from, to, p});
    } else {
        moves.push_back({from, to, 0});
    }
}

void pawnMoves(const RefereeBoard& b, int s, std::vector<RawMove>& moves) {
    bool white = b.whiteToMove;
    int f = s % 8, r = s / 8, dir = white ? 1 : -1;
    int startRank = white ? 1 : 6;
    if (onBoard(f, r + dir) && b.squares[at(f, r + dir)] == '.') {
        addPawnMove(moves, s, at(f, r + dir));
        // Being inside the single-step test ensures that the square passed over is empty. From the
        // start rank two steps stay on the board, so no onBoard is needed.
        if (r == startRank && b.squares[at(f, r + 2 * dir)] == '.') moves.push_back({s, at(f, r + 2 * dir), 0});
    }
    for (int df : {-1, 1}) {
        if (!onBoard(f + df, r + dir)) continue;
        int to = at(f + df, r + dir);
        // With no en passant square the field is -1, which no target on the board equals.
        if (ownedBy(b.squares[to], !white) || to == b.enPassant) addPawnMove(moves, s, to);
    }
}

void stepMoves(const RefereeBoard& b, int s, const Step* steps, int count, bool slide, std::vector<RawMove>& moves) {
    int f = s % 8, r = s / 8;
    for (int i = 0; i < count; i++) {
        for (int nf = f + steps[i].file, nr = r + steps[i].rank; onBoard(nf, nr);
             nf += steps[i].file, nr += steps[i].rank) {
            char c = b.squares[at(nf, nr)];
            if (ownedBy(c, b.whiteToMove)) break;
            moves.push_back({s, at(nf, nr), 0});
            // A capture ends the ray after its square has been added, while an own man ends it
            // before. Knights and kings stop after one step.
            if (c != '.' || !slide) break;
        }
    }
}

void castlingMoves(const RefereeBoard& b, std::vector<RawMove>& moves) {
    bool white = b.whiteToMove;
    int home = white ? 4 : 60;
    // The king may not castle out of check, so an attacked home square rules out both sides at
    // once.
    if (b.squares[home] != colourPiece('K', white) || attacked(b, home, !white)) return;
    int kingSide = white ? 0 : 2;
    // Tests the square the king crosses, f1 for White. The landing square g1 is left to
    // legalRawMoves, which looks at the king after the move.
    if (b.castling[kingSide] && b.squares[home + 3] == colourPiece('R', white) && b.squares[home + 1] == '.' &&
        b.squares[home + 2] == '.' && !attacked(b, home + 1, !white))
        moves.push_back({home, home + 2, 0});
    // The b-file square must be empty for the rook to pass, but it may be attacked, since the king
    // does not cross it.
    if (b.castling[kingSide + 1] && b.squares[home - 4] == colourPiece('R', white) && b.squares[home - 1] == '.' &&
        b.squares[home - 2] == '.' && b.squares[home - 3] == '.' && !attacked(b, home - 1, !white))
        moves.push_back({home, home - 2, 0});
}

// Chess960 castling for right i: king to the g- or c-file, rook to the f-
// or d-file; every square either crosses or lands on is empty but for the
// two of them, and no square of the king's way is attacked (its last one is
// tested after the move, with the rook gone from its start).
void castlingMoves960(const RefereeBoard& b, std::vector<RawMove>& moves) {
    bool white = b.whiteToMove;
    int king = b.kingHome[white ? 0 : 1];
    if (b.squares[king] != colourPiece('K', white)) return;
    for (int i = white ? 0 : 2, end = i + 2; i < end; i++) {
        int rook = b.rookHome[i];
        if (!b.castling[i] || b.squares[rook] != colourPiece('R', white)) continue;
        int rank = king / 8;
        bool kingSide = i % 2 == 0;
        int kingTo = at(kingSide ? 6 : 2, rank), rookTo = at(kingSide ? 5 : 3, rank);
        bool clear = true;
        for (int s = std::min({king, kingTo, rook, rookTo}); s <= std::max({king, kingTo, rook, rookTo}); s++) {
            bool crossed = (s >= std::min(king, kingTo) && s <= std::max(king, kingTo)) ||
                           (s >= std::min(rook, rookTo) && s <= std::max(rook, rookTo));
            if (crossed && s != king && s != rook && b.squares[s] != '.') clear = false;
        }
        // Begins at the lower end of the king's way and includes its starting square, which rules
        // out castling out of check.
        for (int s = std::min(king, kingTo); clear && s <= std::max(king, kingTo); s++)
            if (attacked(b, s, !white)) clear = false;
        // Naming the rook's square keeps the move distinct even when the king stays put: a king on
        // g1 with its rook on h1 castles as g1h1.
        if (clear) moves.push_back({king, rook, 0, true});
    }
}

std::vector<RawMove> pseudoLegalMoves(const RefereeBoard& b) {
    std::vector<RawMove> moves;
    for (int s = 0; s < 64; s++) {
        char c = b.squares[s];
        if (!ownedBy(c, b.whiteToMove)) continue;
        switch (toupper(c)) {
            case 'P': pawnMoves(b, s, moves); break;
            case 'N': stepMoves(b, s, knightSteps, 8, false, moves); break;
            case 'B': stepMoves(b, s, bishopSteps, 4, true, moves); break;
            case 'R': stepMoves(b, s, rookSteps, 4, true, moves); break;
            case 'Q':
                stepMoves(b, s, rookSteps, 4, true, moves);
                stepMoves(b, s, bishopSteps, 4, true, moves);
                break;
            case 'K': stepMoves(b, s, kingSteps, 8, false, moves); break;
        }
    }
    if (b.chess960)
        castlingMoves960(b, moves);
    else
        castlingMoves(b, moves);
    return moves;
}

// Plays a pseudo-legal move without any test.
void apply(RefereeBoard& b, const RawMove& m) {
    bool white = b.whiteToMove;
    char piece = b.squares[m.from];
    int ep = b.enPassant;
    // An en passant chance lasts one move, so it is cleared here for every kind of move; the old
    // value, saved above, is still needed to recognise the capture.
    b.enPassant = -1;
    if (toupper(piece) == 'P') {
        // The captured pawn stands one rank behind the target: after White's e5d6 to square 43,
        // the pawn on d5, square 35, goes.
        if (m.to == ep) b.squares[m.to + (white ? -8 : 8)] = '.';
        // A double step is 16 squares and the one passed over is the mean: e2e4 goes from 12 to 28
        // and leaves 20, e3.
        if (std::abs(m.to - m.from) == 16) b.enPassant = (m.from + m.to) / 2;
        if (m.promotion) piece = colourPiece((char)toupper(m.promotion), white);
    }
    if (m.castle) {
        int rank = m.from / 8;
        bool kingSide = m.to > m.from;
        // Both men are lifted before either is put down, because their squares may overlap. A king
        // on f1 and a rook on g1 simply change places; clearing afterwards would wipe one of them
        // out.
        b.squares[m.from] = '.';
        b.squares[m.to] = '.';
        b.squares[at(kingSide ? 6 : 2, rank)] = piece;
        b.squares[at(kingSide ? 5 : 3, rank)] = colourPiece('R', white);
        // This branch returns early, so it must end the rights and pass the turn itself.
        for (int i = white ? 0 : 2, end = i + 2; i < end; i++) b.castling[i] = false;
        b.whiteToMove = !white;
        return;
    }
    // An ordinary king step changes the index by 1, 7, 8 or 9, so a difference of 2 can come from
    // castlingMoves alone.
    if (toupper(piece) == 'K' && std::abs(m.to - m.from) == 2) {
        bool kingSide = m.to > m.from;
        int rookFrom = kingSide ? m.from + 3 : m.from - 4, rookTo = kingSide ? m.from + 1 : m.from - 1;
        b.squares[rookTo] = b.squares[rookFrom];
        b.squares[rookFrom] = '.';
    }
    b.squares[m.to] = piece;
    b.squares[m.from] = '.';
    // A right dies when the king or the rook leaves home or the rook is taken.
    for (int i = 0; i < 4; i++)
        if (m.from == b.rookHome[i] || m.to == b.rookHome[i]) b.castling[i] = false;
    if (m.from == b.kingHome[0]) b.castling[0] = b.castling[1] = false;
    if (m.from == b.kingHome[1]) b.castling[2] = b.castling[3] = false;
    b.whiteToMove = !white;
}

std::string moveName(const RawMove& m) {
    std::string text = squareName(m.from) + squareName(m.to);
    if (m.promotion) text += m.promotion;
    return text;
}

std::vector<RawMove> legalRawMoves(const RefereeBoard& b) {
    std::vector<RawMove> legal;
    for (const RawMove& m : pseudoLegalMoves(b)) {
        RefereeBoard next = b;
        apply(next, m);
        // apply has passed the turn in the copy, so the mover is still read from b. This one test
        // covers pins, king steps into attack, en passant captures that open a line and the
        // landing square of castling. Without a king on the board no move counts as legal.
        int king = kingSquare(next, b.whiteToMove);
        if (king >= 0 && !attacked(next, king, !b.whiteToMove)) legal.push_back(m);
    }
    return legal;
}

}  // namespace

RefereeBoard refereeStart() {
    RefereeBoard b;
    refereeFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", b);
    return b;
}

// The Chess960 rights of a castling field: K/Q (k/q) the outermost rook on
// that side of the king, a file letter the rook on that file.
void readCastling960(const std::string& field, RefereeBoard& r) {
    // The kings must be found before the field is read, since both the rook search and the choice
    // of side compare with the king's file.
    for (int white = 1; white >= 0; white--) {
        int rank = white ? 0 : 7, side = white ? 0 : 1;
        for (int f = 0; f < 8; f++)
            if (r.squares[at(f, rank)] == colourPiece('K', white)) r.kingHome[side] = at(f, rank);
    }
    for (char c : field) {
        bool white = isWhite(c);
        int side = white ? 0 : 1, rank = white ? 0 : 7;
        int kingFile = r.kingHome[side] % 8;
        char upper = (char)toupper(c);
        int file = -1;
        if (upper == 'K' || upper == 'Q') {
            int step = upper == 'K' ? -1 : 1;
            // Walks from the edge towards the king and stops at the first rook. With the king on
            // e1 and rooks on f1 and h1, 'K' means the one on h1.
            for (int f = upper == 'K' ? 7 : 0; f != kingFile && file < 0; f += step)
                if (r.squares[at(f, rank)] == colourPiece('R', white)) file = f;
        } else if (upper >= 'A' && upper <= 'H') {
            file = upper - 'A';
        }
        // Characters that name no rook, such as '-', leave file at -1 and grant nothing.
        if (file < 0 || file == kingFile) continue;
        // White's rights are 0 and 1, Black's 2 and 3, king's side first. For a black king on e8,
        // 'a' gives 2 * 1 + 1 = 3.
        int right = 2 * side + (file > kingFile ? 0 : 1);
        r.castling[right] = true;
        r.rookHome[right] = at(file, rank);
    }
}

bool refereeFromFen(const std::string& fen, RefereeBoard& b, bool chess960) {
    std::istringstream in(fen);
    // Reading past the end of the text leaves a string as it was, so these defaults stand in for
    // absent fields.
    std::string placement, side = "w", castling = "-", ep = "-";
    in >> placement >> side >> castling >> ep;
    // The position is built apart and copied at the end, so a malformed placement leaves the
    // caller's board alone.
    RefereeBoard result;
    memset(result.squares, '.', sizeof result.squares);
    int file = 0, rank = 7;
    for (char c : placement) {
        if (c == '/') {
            file = 0;
            rank--;
        } else if (c >= '1' && c <= '8') {
            // A digit may carry the file past the edge; a man placed after it on that rank is then
            // refused by the file test below.
            file += c - '0';
        } else if (strchr("PNBRQKpnbrqk", c) && file < 8 && rank >= 0) {
            result.squares[at(file++, rank)] = c;
        } else {
            return false;
        }
    }
    result.whiteToMove = side != "b";
    const char rights[4] = {'K', 'Q', 'k', 'q'};
    result.chess960 = chess960;
    if (chess960)
        readCastling960(castling, result);
    else
        for (int i = 0; i < 4; i++) result.castling[i] = castling.find(rights[i]) != std::string::npos;
    // Any field that is not two characters long, "-" among them, means no en passant square.
    result.enPassant = ep.size() == 2 ? parseSquare(ep.c_str()) : -1;
    b = result;
    return true;
}

std::vector<std::string> refereeLegalMoves(const RefereeBoard& b) {
    std::vector<std::string> names;
    for (const RawMove& m : legalRawMoves(b)) names.push_back(moveName(m));
    return names;
}

bool refereeInCheck(const RefereeBoard& b) {
    int king = kingSquare(b, b.whiteToMove);
    return king >= 0 && attacked(b, king, !b.whiteToMove);
}

bool refereePlay(RefereeBoard& b, const std::string& move) {
    for (const RawMove& m : legalRawMoves(b)) {
        // Names are compared in full, so a promotion has to carry its letter: "e7e8" does not
        // match "e7e8q".
        if (moveName(m) != move) continue;
        apply(b, m);
        return true;
    }
    return false;
}

// The board is taken by value, so playing through the line leaves the caller's position as it was.
int refereePlayablePrefix(RefereeBoard b, const std::vector<std::string>& line) {
    int n = 0;
    for (const std::string& move : line) {
        if (!refereePlay(b, move)) break;
        n++;
    }
    return n;
}

long long refereePerft(const RefereeBoard& b, int depth) {
    std::vector<RawMove> moves = legalRawMoves(b);
    // At depth 1 the number of legal moves is the leaf count, which saves playing them. From the
    // start position depth 1 gives 20, and depth 2 adds up 20 replies to each of those for 400.
    if (depth <= 1) return depth <= 0 ? 1 : (long long)moves.size();
    long long total = 0;
    for (const RawMove& m : moves) {
        RefereeBoard next = b;
        apply(next, m);
        total += refereePerft(next, depth - 1);
    }
    return total;
}

std::string refereeMoveFromSan(const RefereeBoard& b, const std::string& san) {
    std::string word = san;
    while (!word.empty() && strchr("+#!?", word.back())) word.pop_back();
    std::vector<RawMove> legal = legalRawMoves(b);
    std::string found;
    int matches = 0;
    auto take = [&](const RawMove& m) {
        found = moveName(m);
        matches++;
    };
    if (word == "O-O" || word == "O-O-O" || word == "0-0" || word == "0-0-0") {
        // Three characters mean the king's side and file g, five the queen's side and file c. A
        // plain king step from the e-file reaches neither.
        int toFile = word.size() == 3 ? 6 : 2;
        for (const RawMove& m : legal)
            if (toupper(b.squares[m.from]) == 'K' && m.from % 8 == 4 && m.to % 8 == toFile) take(m);
        return matches == 1 ? found : "";
    }
    // Capital letters alone name a piece, so "bxc3" is read as a pawn from the b-file and "Bxc3"
    // as a bishop.
    char piece = !word.empty() && strchr("NBRQK", word[0]) ? word[0] : 'P';
    if (piece != 'P') word.erase(0, 1);
    char promotion = 0;
    size_t equals = word.find('=');
    // "e8=Q" leaves 'q' as the promotion and "e8" as the word, so that the target square is again
    // its last two characters.
    if (equals != std::string::npos && equals + 1 < word.size()) {
        promotion = (char)tolower(word[equals + 1]);
        word.erase(equals);
    }
    if (word.size() < 2) return "";
    int to = parseSquare(word.c_str() + word.size() - 2);
    if (to < 0) return "";
    // In "Nbxd2" the piece letter is already gone, the target is d2 and the hints are "bx": the b
    // limits the search to knights from the b-file, and the x is passed over without checking for
    // a capture.
    std::string hints = word.substr(0, word.size() - 2);   // disambiguation and 'x'
    for (const RawMove& m : legal) {
        // Promotions must agree in both directions, so "e8" without a piece does not find a pawn
        // move to the last rank.
        if (m.to != to || toupper(b.squares[m.from]) != piece || m.promotion != promotion) continue;
        bool fits = true;
        for (char c : hints) {
            if (c >= 'a' && c <= 'h') fits = fits && m.from % 8 == c - 'a';
            else if (c >= '1' && c <= '8') fits = fits && m.from / 8 == c - '1';
            else if (c != 'x') fits = false;
        }
        if (fits) take(m);
    }
    // Two knights that can both reach the square give two matches, and the word is refused rather
    // than settled by order.
    return matches == 1 ? found : "";
}
