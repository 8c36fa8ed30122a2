// Reading PGN: the games of a text with their tags, result and moves in
// order (SAN as written, with annotations dropped).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct PgnTag {
    std::string name, value;
};

struct PgnGame {
    std::string event, date, round, white, black;
    std::vector<std::string> moves;
    std::string result;   // "1-0", "0-1", "1/2-1/2", or "*" / empty when unknown
    bool cut = false;  // an unreadable move ended the usable move list
    // What a writer needs to give the game back whole.
    std::vector<PgnTag> tags;          // every tag pair, in order
    std::string intro;                 // comments and variations before the first move
    std::vector<std::string> notes;    // per move: its NAGs, comments and variations as written
    std::vector<int> moveLines;        // per move: the line it stands on (from 1)
    size_t begin = 0, end = 0;         // the game's span of the text
    int line = 0;                      // the line it starts on
    // The first fault seen (a broken tag, an unreadable move, an unknown
    // result) and its line; empty when none.
    std::string error;
    int errorLine = 0;
};

// Reads a whole file into text (a UTF-8 byte order mark removed); false
// when it cannot be read.
bool readPgnFile(const char* name, std::string& text);

// Reads the games of one PGN text in order.
struct PgnParser {
    const std::string& text;
    size_t at = 0;
    int line = 1;   // the line of text[at]

    // Reads the next game; false at the end of the text.
    bool readGame(PgnGame& game);

private:
    int peek() const { return at < text.size() ? (unsigned char)text[at] : EOF; }
    int next() {
        if (at >= text.size()) return EOF;
        if (text[at] == '\n') line++;
        return (unsigned char)text[at++];
    }
    void skipLine();
    void skipComment();
    void skipVariation();
    void noteFault(PgnGame& game, const std::string& reason, int where);
    std::string& notesOf(PgnGame& game);
    std::string readQuoted(bool* closed);
    void readTag(PgnGame& game);
};
