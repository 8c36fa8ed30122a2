// The EPD reader of the suite runner.
#include "tools/epdfile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "board/fen.h"
#include "book/book.h"

namespace {

// Turns one line of a suite into a record by reading four position fields, setting up that
// position and splitting the rest into operations, each an opcode with its operands. Move operands
// are then read against the position just set up, so the position must be loaded before them. A
// bad move in bm, am or the c8 point lists rejects the line with a reason, while a c0 text that
// does not fit the points form is ignored. The scoring functions at the end work on the finished
// record alone.
struct Operation {
    std::string code;
    std::vector<std::string> operands;   // quoted strings without their quotes
};

// The operations after the four position fields; false when a quote is left
// open.
bool splitOperations(const std::string& text, size_t at, std::vector<Operation>& operations) {
    // For example, bm f5 Bg4; id "a b"; gives bm with the operands f5 and Bg4, and id with the
    // single operand a b.
    Operation current;
    std::string word;
    bool inWord = false;
    // The first word of an operation is its code and later ones are operands. Without a word in
    // progress it does nothing, so runs of blanks are harmless.
    auto endWord = [&]() {
        if (!inWord) return;
        if (current.code.empty())
            current.code = word;
        else
            current.operands.push_back(word);
        word.clear();
        inWord = false;
    };
    for (size_t i = at; i < text.size(); i++) {
        char c = text[i];
        if (c == '"') {
            // Everything up to the closing quote is one operand, so blanks and semicolons inside
            // it do not split it.
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos) return false;
            // Finishes a word that touches the quote, so id"x" still yields the code id before its
            // operand.
            endWord();
            if (current.code.empty()) return false;
            current.operands.push_back(text.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == ';') {
            endWord();
            // Empty operations, as between two semicolons in a row, are dropped.
            if (!current.code.empty()) operations.push_back(current);
            current = Operation();
        } else if (isspace((unsigned char)c)) {
            endWord();
        } else {
            word += c;
            inWord = true;
        }
    }
    endWord();
    // The last operation may lack its ';'.
    if (!current.code.empty()) operations.push_back(current);
    return true;
}

// With a repeated opcode the first one counts. The pointer refers into the vector, so it is valid
// only while that vector is left unchanged.
const Operation* findOperation(const std::vector<Operation>& operations, const char* code) {
    for (const Operation& op : operations)
        if (op.code == code) return &op;
    return nullptr;
}

std::vector<std::string> wordsOf(const std::string& text, const char* separators) {
    std::vector<std::string> words;
    std::string word;
    // The separator added at the end flushes the last word, so no extra step is needed after the
    // loop.
    for (char c : text + separators[0]) {
        if (strchr(separators, c)) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// The words of a one-string operand ("f5 Bg4") or of several operands.
std::vector<std::string> operandWords(const Operation& op) {
    std::vector<std::string> words;
    for (const std::string& operand : op.operands)
        for (const std::string& w : wordsOf(operand, " \t")) words.push_back(w);
    return words;
}

// Moves from the generator, the coordinate reader and the search may differ
// in their flag bits; they are the same move when these agree.
bool sameMove(Move a, Move b) {
    return fromSquare(a) == fromSquare(b) && toSquare(a) == toSquare(b) && promotionPiece(a) == promotionPiece(b);
}

bool readMove(const std::string& token, Move* move) {
    MoveEntry entry;
    // Reads the token for the side to move in the current position. The result is written only on
    // success.
    if (!readEpdSanMove(token.c_str(), 1, sideToMove, &entry)) return false;
    *move = entry.move;
    return true;
}

// moves and texts grow in step, so equal indexes belong to the same move. An operation without any
// move is an error, as is the first move that cannot be read.
bool readMoves(const Operation& op, std::vector<Move>& moves, std::vector<std::string>& texts,
               std::string& error) {
    for (const std::string& token : operandWords(op)) {
        Move m;
        if (!readMove(token, &m)) {
            error = op.code + " " + token + " is no legal move here";
            return false;
        }
        moves.push_back(m);
        texts.push_back(token);
    }
    if (moves.empty()) {
        error = op.code + " names no move";
        return false;
    }
    return true;
}

bool readPointCount(const std::string& text, int* points) {
    // Digits only, so signs are refused. Six of them reach at most 999999, which fits an int.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *points = atoi(text.c_str());
    return true;
}

// c8 "10 2 2 3" with the moves in c9 (coordinates) or c7 (SAN), in order.
bool readPointLists(const Operation& values, const Operation& moves, std::vector<EpdPoints>& points,
                    std::string& error) {
    std::vector<std::string> counts = operandWords(values), tokens = operandWords(moves);
    // Points and moves are paired by index, so unequal counts would give points to the wrong
    // moves. With "10 2 2 3" the first move earns 10 and the fourth 3.
    if (counts.size() != tokens.size()) {
        error = "c8 gives " + std::to_string(counts.size()) + " points for " + std::to_string(tokens.size()) +
                " moves in " + moves.code;
        return false;
    }
    for (size_t i = 0; i < counts.size(); i++) {
        EpdPoints p;
        if (!readPointCount(counts[i], &p.points)) {
            error = "c8 point count " + counts[i] + " is no whole number";
            return false;
        }
        if (!readMove(tokens[i], &p.move)) {
            error = moves.code + " " + tokens[i] + " is no legal move here";
            return false;
        }
        points.push_back(p);
    }
    return true;
}

// c0 "f5=10, Be5+=2": used only when every item has that form (c0 is a
// plain comment in most suites).
void readPointComment(const Operation& comment, std::vector<EpdPoints>& points) {
    std::string text;
    // The added comma keeps the last item of one operand apart from the first item of the next.
    for (const std::string& operand : comment.operands) text += operand + ",";
    // Items collect here first, so a comment that fails halfway leaves the record's points
    // untouched.
    std::vector<EpdPoints> found;
    for (const std::string& item : wordsOf(text, ", ")) {
        // "e8=Q=10": the points follow the last '='.
        size_t equals = item.rfind('=');
        EpdPoints p;
        // "Be5+=2" splits into the move Be5+ and 2 points. One item without this form ends the
        // reading without an error.
        if (equals == std::string::npos || !readPointCount(item.substr(equals + 1), &p.points) ||
            !readMove(item.substr(0, equals), &p.move))
            return;
        found.push_back(p);
    }
    points = found;
}

}  // namespace

bool readEpdLine(const std::string& text, int line, EpdRecord& record, std::string& error) {
    error.clear();
    // Clears what an earlier line may have left in a reused record.
    record = EpdRecord();
    record.line = line;
    std::istringstream in(text);
    std::string fields[4];
    if (!(in >> fields[0]) || fields[0][0] == '#') return false;
    for (int i = 1; i < 4; i++)
        if (!(in >> fields[i])) {
            error = "fewer than four position fields";
            return false;
        }
    // EPD has no move counters, so 0 and 1 are added to complete the six FEN fields.
    record.fen = fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3] + " 0 1";
    char fenError[128];
    if (!loadFen(record.fen.c_str(), fenError)) {
        error = fenError;
        return false;
    }
    std::vector<Operation> operations;
    // When the fourth field ends the line, the stream is at its end and tellg() would return -1,
    // so the text's size is used and no operations are found.
    size_t at = in.eof() ? text.size() : (size_t)in.tellg();
    if (!splitOperations(text, at, operations)) {
        error = "a quoted operand is not closed";
        return false;
    }
    if (const Operation* op = findOperation(operations, "id"))
        record.id = op->operands.empty() ? "" : op->operands[0];
    const Operation* bm = findOperation(operations, "bm");
    const Operation* am = findOperation(operations, "am");
    if (bm && !readMoves(*bm, record.best, record.bestText, error)) return false;
    if (am && !readMoves(*am, record.avoid, record.avoidText, error)) return false;
    const Operation* c8 = findOperation(operations, "c8");
    const Operation* pointMoves = findOperation(operations, "c9");
    // c9 is preferred; c7 is consulted only when c9 is absent.
    if (!pointMoves) pointMoves = findOperation(operations, "c7");
    if (c8 && pointMoves) {
        if (!readPointLists(*c8, *pointMoves, record.points, error)) return false;
    } else if (const Operation* c0 = findOperation(operations, "c0")) {
        // Reached also when c8 is present without a move list. When both are there, c0 is not
        // looked at.
        readPointComment(*c0, record.points);
    }
    return true;
}

int maxPoints(const EpdRecord& record) {
    int most = 0;
    for (const EpdPoints& p : record.points) most = std::max(most, p.points);
    return most;
}

int pointsOf(const EpdRecord& record, Move move) {
    // If a move is listed twice, its first entry decides.
    for (const EpdPoints& p : record.points)
        if (sameMove(p.move, move)) return p.points;
    return 0;
}

bool hasAnswer(const EpdRecord& record) { return !record.best.empty() || !record.avoid.empty(); }

bool solves(const EpdRecord& record, Move move) {
    if (!hasAnswer(record)) return false;
    auto among = [move](const std::vector<Move>& moves) {
        return std::any_of(moves.begin(), moves.end(), [move](Move m) { return sameMove(m, move); });
    };
    // An absent bm list sets no condition, so with am alone a found move outside that list solves
    // the position. A move in both lists does not solve it.
    return (record.best.empty() || among(record.best)) && !among(record.avoid);
}
