// pgn2book: turns PGN files into the plain game text that "createbook"
// reads: one "[" per game followed by its SAN moves. Tags, comments,
// variations, NAGs, move numbers, results and move annotations are dropped;
// castling written with zeros becomes O-O.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tools/tool.h"

namespace {

struct PgnGame {
    std::string event, date, round, white, black;
    std::vector<std::string> moves;
    bool cut = false;  // an unreadable move ended the usable move list
};

struct Pgn2bookOptions {
    int plies = 0;  // 0 = whole games
    bool dedupe = false;
    std::vector<const char*> files;
};

struct Pgn2bookCounts {
    int games = 0, written = 0, duplicates = 0, cut = 0;
};

// Characters "createbook" takes as the start of a move.
const char moveStart[] = "PNBRQKpnrqkabcdefghOo";
const int maxMoveLength = 9;

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool endsSymbol(int c) { return isSpace(c) || (c && strchr("{}();[]$", c)); }

bool readFile(const char* name, std::string& text) {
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

// Reads the games of one PGN text in order.
struct PgnParser {
    const std::string& text;
    size_t at = 0;

    int peek() const { return at < text.size() ? (unsigned char)text[at] : EOF; }
    int next() { return at < text.size() ? (unsigned char)text[at++] : EOF; }

    void skipLine() {
        while (peek() != EOF && next() != '\n') {}
    }
    void skipComment() {
        while (peek() != EOF && next() != '}') {}
    }
    // A variation, with nested variations and comments that may hold
    // parentheses of their own.
    void skipVariation() {
        int depth = 1;
        while (depth > 0 && peek() != EOF) {
            int c = next();
            if (c == '(') depth++;
            else if (c == ')') depth--;
            else if (c == '{') skipComment();
            else if (c == ';') skipLine();
        }
    }
    std::string readQuoted() {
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
    void readTag(PgnGame& game) {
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
    }

    // Reads the next game; false at the end of the text.
    bool readGame(PgnGame& game) {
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
            if (isResult(symbol)) return true;
            std::string move = moveOfSymbol(symbol);
            if (move == "?") game.cut = true;
            else if (!move.empty() && !game.cut) game.moves.push_back(move);
        }
        return started;
    }
};

std::string gameIdentity(const PgnGame& game) {
    std::string id = game.event + '\x1f' + game.date + '\x1f' + game.round + '\x1f' + game.white + '\x1f' +
                     game.black + '\x1f';
    for (const std::string& move : game.moves) id += move + ' ';
    return id;
}

void writeGame(const PgnGame& game, int plies) {
    size_t n = game.moves.size();
    if (plies > 0 && (size_t)plies < n) n = (size_t)plies;
    fputs("[\n", stdout);
    size_t lineLength = 0;
    for (size_t i = 0; i < n; i++) {
        if (lineLength > 0 && lineLength + 1 + game.moves[i].size() > 78) {
            fputc('\n', stdout);
            lineLength = 0;
        } else if (lineLength > 0) {
            fputc(' ', stdout);
            lineLength++;
        }
        fputs(game.moves[i].c_str(), stdout);
        lineLength += game.moves[i].size();
    }
    fputc('\n', stdout);
}

bool parseOptions(int argc, char** argv, Pgn2bookOptions& options) {
    for (int i = 0; i < argc; i++) {
        if (strcmp(argv[i], "--dedupe") == 0) {
            options.dedupe = true;
        } else if (strcmp(argv[i], "--plies") == 0) {
            char* end = nullptr;
            long plies = i + 1 < argc ? strtol(argv[i + 1], &end, 10) : 0;
            if (plies <= 0 || plies > 100000 || *end) return false;
            options.plies = (int)plies;
            i++;
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return false;
        } else {
            options.files.push_back(argv[i]);
        }
    }
    return !options.files.empty();
}

}  // namespace

int toolPgn2book(int argc, char** argv) {
    Pgn2bookOptions options;
    if (!parseOptions(argc, argv, options)) {
        fprintf(stderr, "usage: orvek-tool pgn2book [--plies N] [--dedupe] IN.pgn [MORE.pgn ...] > OUT.txt\n");
        return 2;
    }
    std::set<std::string> seen;
    Pgn2bookCounts counts;
    for (const char* name : options.files) {
        std::string text;
        if (!readFile(name, text)) {
            fprintf(stderr, "pgn2book: cannot read %s\n", name);
            return 1;
        }
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // UTF-8 byte order mark
        PgnParser parser{text};
        PgnGame game;
        while (parser.readGame(game)) {
            counts.games++;
            if (game.cut) counts.cut++;
            if (game.moves.empty()) continue;
            if (options.dedupe && !seen.insert(gameIdentity(game)).second) {
                counts.duplicates++;
                continue;
            }
            writeGame(game, options.plies);
            counts.written++;
        }
    }
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "pgn2book: cannot write the output\n");
        return 1;
    }
    fprintf(stderr, "pgn2book: %d games read, %d written, %d duplicates dropped, %d cut at an unreadable move\n",
            counts.games, counts.written, counts.duplicates, counts.cut);
    return 0;
}
