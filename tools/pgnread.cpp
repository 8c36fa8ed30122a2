// PGN reading shared by the tools that take games.
#include "tools/pgnread.h"

#include <algorithm>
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
void PgnParser::noteFault(PgnGame& game, const std::string& reason, int where) {
    if (!game.error.empty()) return;
    game.error = reason;
    game.errorLine = where;
}

// Notes go with the move before them, or before the first move.
std::string& PgnParser::notesOf(PgnGame& game) { return game.moves.empty() ? game.intro : game.notes.back(); }

// A value in quotes; false in *closed when the closing quote is missing
// on its line.
std::string PgnParser::readQuoted(bool* closed) {
    std::string value;
    *closed = false;
    while (peek() != EOF && peek() != '"' && peek() != ']' && peek() != '\n') next();
    if (peek() != '"') return value;
    next();
    while (peek() != EOF && peek() != '"' && peek() != '\n') {
        int c = next();
        if (c == '\\' && peek() != EOF && peek() != '\n') c = next();
        value += (char)c;
    }
    if (peek() != '"') return value;
    next();
    *closed = true;
    return value;
}

// A tag pair after its "[": [Name "value"].
void PgnParser::readTag(PgnGame& game) {
    int tagLine = line;
    std::string name;
    while (peek() != EOF && isSpace(peek()) && peek() != '\n') next();
    while (peek() != EOF && !isSpace(peek()) && peek() != '"' && peek() != ']') name += (char)next();
    bool closed;
    std::string value = readQuoted(&closed);
    while (peek() != EOF && peek() != '\n' && peek() != ']') next();
    bool ended = peek() == ']';
    if (ended) next();
    if (name.empty() || !closed || !ended) {
        noteFault(game, "broken tag" + (name.empty() ? std::string() : " " + name), tagLine);
        return;
    }
    game.tags.push_back({name, value});
    if (name == "Event") game.event = value;
    else if (name == "Date") game.date = value;
    else if (name == "Round") game.round = value;
    else if (name == "White") game.white = value;
    else if (name == "Black") game.black = value;
    else if (name == "Result") {
        game.result = value;
        if (!isResult(value)) noteFault(game, "unknown result \"" + value + "\"", tagLine);
    }
}

namespace {

// The NAG of a move's suffix ("!?" is $5), or "" when it has none or an
// unknown one.
std::string suffixNag(const std::string& symbol) {
    size_t at = symbol.find_last_not_of("!?");
    std::string suffix = at == std::string::npos ? "" : symbol.substr(at + 1);
    static const char* const suffixes[] = {"", "!", "?", "!!", "??", "!?", "?!"};
    for (int i = 1; i < 7; i++)
        if (suffix == suffixes[i]) return "$" + std::to_string(i);
    return "";
}

void addNote(std::string& notes, std::string note) {
    note.erase(std::remove(note.begin(), note.end(), '\r'), note.end());
    if (note.empty()) return;
    if (!notes.empty()) notes += ' ';
    notes += note;
}

}  // namespace

// Reads the next game; false at the end of the text.
bool PgnParser::readGame(PgnGame& game) {
    game = PgnGame();
    bool started = false, inMovetext = false;
    bool lineStart = at == 0 || text[at - 1] == '\n';
    while (peek() != EOF) {
        int c = peek();
        if (c == '[' && inMovetext) break;  // a new game's tags, no result seen
        size_t from = at;
        int fromLine = line;
        next();
        bool wasLineStart = lineStart;
        lineStart = c == '\n';
        if (isSpace(c)) continue;
        if (!started) {
            game.begin = from;
            game.line = fromLine;
        }
        if (c == '%' && wasLineStart) { skipLine(); lineStart = true; continue; }
        started = true;
        game.end = at;
        if (c == '[') { readTag(game); game.end = at; continue; }
        if (c == '{') {
            skipComment();
            addNote(notesOf(game), text.substr(from, at - from));
        } else if (c == ';') {
            skipLine();
            lineStart = true;
            std::string comment = text.substr(from + 1, at - from - 1);
            comment.erase(std::remove(comment.begin(), comment.end(), '}'), comment.end());
            comment.erase(std::remove(comment.begin(), comment.end(), '\n'), comment.end());
            addNote(notesOf(game), "{" + comment + "}");
        } else if (c == '(') {
            skipVariation();
            addNote(notesOf(game), text.substr(from, at - from));
        } else if (c == ')') {
        } else if (c == '$') {
            while (isdigit(peek())) next();
            addNote(notesOf(game), text.substr(from, at - from));
        } else {
            std::string symbol(1, (char)c);
            while (peek() != EOF && !endsSymbol(peek())) symbol += (char)next();
            inMovetext = true;
            if (isResult(symbol)) {
                game.result = symbol;
                game.end = at;
                return true;
            }
            std::string move = moveOfSymbol(symbol);
            if (move == "?") {
                if (!game.cut) noteFault(game, "unreadable move \"" + symbol + "\"", fromLine);
                game.cut = true;
            } else if (!move.empty() && !game.cut) {
                game.moves.push_back(move);
                game.notes.emplace_back();
                game.moveLines.push_back(fromLine);
                addNote(game.notes.back(), suffixNag(symbol));
            }
        }
        game.end = at;
    }
    return started;
}
