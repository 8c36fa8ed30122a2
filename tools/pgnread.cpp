// PGN reading shared by the tools that take games.
#include "tools/pgnread.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Characters "createbook" takes as the start of a move.
const char moveStart[] = "PNBRQKpnrqkabcdefghOo";
const int maxMoveLength = 9;

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool endsSymbol(int c) { return isSpace(c) || (c && strchr("{}();[]$", c)); }

bool readWholeFile(const char* name, std::string& text) {
    FILE* file = fopen(name, "rb");
    if (!file) return false;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

bool isResult(const std::string& token) {
    return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

// The move written in a movetext symbol, or "" when the symbol carries none
// (a move number, dots, an evaluation sign). "?" marks a symbol that is no
// move at all (a null move, an unknown word): the game cannot be followed
// beyond it.
std::string moveOfSymbol(const std::string& symbol) {
    size_t i = 0;
    while (i < symbol.size() && isdigit((unsigned char)symbol[i]) && symbol.compare(i, 3, "0-0") != 0) i++;
    while (i < symbol.size() && symbol[i] == '.') i++;
    std::string move;
    for (; i < symbol.size(); i++)
        if (symbol[i] != '!' && symbol[i] != '?') move += symbol[i];
    if (move.size() > 4 && move.compare(move.size() - 4, 4, "e.p.") == 0) move.resize(move.size() - 4);
    if (move.compare(0, 5, "0-0-0") == 0)
        move.replace(0, 5, "O-O-O");
    else if (move.compare(0, 3, "0-0") == 0)
        move.replace(0, 3, "O-O");
    bool hasLetter = false;
    for (char c : move) hasLetter = hasLetter || isalpha((unsigned char)c);
    if (move == "--") return "?";
    if (!hasLetter) return "";
    if (!strchr(moveStart, move[0]) || move.size() > (size_t)maxMoveLength) return "?";
    return move;
}

}  // namespace

bool readPgnFile(const char* name, std::string& text) {
    if (!readWholeFile(name, text)) return false;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // UTF-8 byte order mark
    return true;
}

void PgnParser::skipLine() {
    while (peek() != EOF && next() != '\n') {}
}
void PgnParser::skipComment() {
    while (peek() != EOF && next() != '}') {}
}
// A variation, with nested variations and comments that may hold
// parentheses of their own.
void PgnParser::skipVariation() {
    int depth = 1;
    while (depth > 0 && peek() != EOF) {
        int c = next();
        if (c == '(') depth++;
        else if (c == ')') depth--;
        else if (c == '{') skipComment();
        else if (c == ';') skipLine();
    }
}
std::string PgnParser::readQuoted() {
    std::string value;
    while (peek() != EOF && peek() != '"' && peek() != ']' && peek() != '\n') next();
    if (peek() != '"') return value;
    next();
    while (peek() != EOF && peek() != '"') {
        int c = next();
        if (c == '\\' && peek() != EOF) c = next();
        value += (char)c;
    }
    next();
    return value;
}
// A tag pair after its "[": [Name "value"].
void PgnParser::readTag(PgnGame& game) {
    std::string name;
    while (peek() != EOF && isSpace(peek())) next();
    while (peek() != EOF && !isSpace(peek()) && peek() != '"' && peek() != ']') name += (char)next();
    std::string value = readQuoted();
    while (peek() != EOF && next() != ']') {}
    if (name == "Event") game.event = value;
    else if (name == "Date") game.date = value;
    else if (name == "Round") game.round = value;
    else if (name == "White") game.white = value;
    else if (name == "Black") game.black = value;
    else if (name == "Result") game.result = value;
}

// Reads the next game; false at the end of the text.
bool PgnParser::readGame(PgnGame& game) {
    game = PgnGame();
    bool started = false, inMovetext = false;
    bool lineStart = at == 0 || text[at - 1] == '\n';
    while (peek() != EOF) {
        int c = peek();
        if (c == '[' && inMovetext) return true;  // a new game's tags, no result seen
        next();
        bool wasLineStart = lineStart;
        lineStart = c == '\n';
        if (isSpace(c)) continue;
        if (c == '%' && wasLineStart) { skipLine(); lineStart = true; continue; }
        if (c == '[') { readTag(game); started = true; continue; }
        if (c == '{') { skipComment(); continue; }
        if (c == ';') { skipLine(); lineStart = true; continue; }
        if (c == '(') { skipVariation(); continue; }
        if (c == ')') continue;
        if (c == '$') { while (isdigit(peek())) next(); continue; }
        std::string symbol(1, (char)c);
        while (peek() != EOF && !endsSymbol(peek())) symbol += (char)next();
        started = inMovetext = true;
        if (isResult(symbol)) {
            game.result = symbol;
            return true;
        }
        std::string move = moveOfSymbol(symbol);
        if (move == "?") game.cut = true;
        else if (!move.empty() && !game.cut) game.moves.push_back(move);
    }
    return started;
}

