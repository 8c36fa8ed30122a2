// An independent referee for the tests: a plain mailbox board with its own
// move rules, sharing no code with the engine, that tells whether moves in
// coordinate notation can be played.
#pragma once

#include <string>
#include <vector>

struct RefereeBoard {
    char squares[64];     // index file + 8 * rank, a1 = 0 .. h8 = 63; '.' empty,
                          // "PNBRQK" White, "pnbrqk" Black
    bool whiteToMove = true;
    bool castling[4] = {false, false, false, false};   // White O-O, O-O-O, Black O-O, O-O-O
    int enPassant = -1;   // the square a double step passed over, or -1
    // Chess960: castling is read and written as the king taking its rook,
    // the rook of each right standing on rookHome[i] and the king on
    // kingHome (White, Black).
    bool chess960 = false;
    int rookHome[4] = {7, 0, 63, 56};
    int kingHome[2] = {4, 60};
};

// The start position.
RefereeBoard refereeStart();
// A FEN record of one to six fields (missing ones: White to move, no
// castling, no en passant). False for a malformed placement. With chess960
// the castling field is Shredder-FEN or X-FEN (KQkq: the outermost rook).
bool refereeFromFen(const std::string& fen, RefereeBoard& board, bool chess960 = false);

// Every legal move, as "e2e4", castling as the king's move (Chess960: the
// king taking its rook, "e1h1"), promotions with a lowercase letter
// ("e7e8q").
std::vector<std::string> refereeLegalMoves(const RefereeBoard& board);
bool refereeInCheck(const RefereeBoard& board);
// Plays the move when it is legal; false (board unchanged) when it is not.
bool refereePlay(RefereeBoard& board, const std::string& move);
// The legal move a word of standard algebraic notation names ("Nf3",
// "exd5", "O-O", "e8=Q+"), as "g1f3"; "" when it names none, or more than one.
std::string refereeMoveFromSan(const RefereeBoard& board, const std::string& san);
// Number of leading moves of the line that can be played in turn.
int refereePlayablePrefix(RefereeBoard board, const std::vector<std::string>& line);
// Leaf count of the legal move tree to the given depth.
long long refereePerft(const RefereeBoard& board, int depth);
