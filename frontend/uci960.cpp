// The UCI_Chess960 option: GUIs set it before sending Chess960 positions.
// It switches the board's Chess960 rules: FEN castling fields in
// Shredder-FEN or X-FEN, castling written and read as the king taking its
// own rook, and no opening book (ucigo.cpp).
#include <cctype>

#include "board/castling.h"
#include "frontend/uci.h"

void sendChess960Option() { uciSend("option name UCI_Chess960 type check default false"); }

bool setChess960Option(const std::string& key, const std::string& value) {
    if (key != "uci_chess960") return false;
    std::string v;
    for (char c : value) v += (char)tolower((unsigned char)c);
    if (v == "true" || v == "false")
        chess960Rules = v == "true";
    else
        uciSend("info string UCI_Chess960 must be true or false, not '%s'", value.c_str());
    return true;
}

void resetChess960Option() { chess960Rules = false; }
