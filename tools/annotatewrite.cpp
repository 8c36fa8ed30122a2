// The annotated game as PGN: the players' tags, moves, comments and
// variations as they were, with an [%eval] comment after every move, the
// marks of the mistakes and the engine's better line after them.
#include <cstdio>
#include <cstdlib>

#include "search/scores.h"
#include "tools/annotate.h"

namespace {

const size_t lineWidth = 79;
const char* const rosterTags[] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};
const char* const rosterDefaults[] = {"?", "?", "????.??.??", "?", "?", "?", "*"};

bool isResultText(const std::string& r) { return r == "1-0" || r == "0-1" || r == "1/2-1/2" || r == "*"; }

std::string resultOf(const PgnGame& game) { return isResultText(game.result) ? game.result : "*"; }

std::string quoted(const std::string& value) {
    std::string text = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') text += '\\';
        if (c != '\n' && c != '\r') text += c;
    }
    return text + "\"";
}

const std::string* tagValue(const PgnGame& game, const std::string& name) {
    for (const PgnTag& tag : game.tags)
        if (tag.name == name) return &tag.value;
    return nullptr;
}

// The seven tags every PGN game has, in their order, then the others.
std::string tagSection(const PgnGame& game) {
    std::string text;
    for (int i = 0; i < 7; i++) {
        const std::string* value = tagValue(game, rosterTags[i]);
        std::string v = i == 6 ? resultOf(game) : value ? *value : rosterDefaults[i];
        text += std::string("[") + rosterTags[i] + " " + quoted(v) + "]\n";
    }
    for (const PgnTag& tag : game.tags) {
        bool roster = false;
        for (const char* name : rosterTags) roster = roster || tag.name == name;
        if (!roster) text += "[" + tag.name + " " + quoted(tag.value) + "]\n";
    }
    if (!tagValue(game, "Annotator")) text += "[Annotator \"Orvek 2.2.2\"]\n";
    return text;
}

// The players' notes without the evaluations of an earlier review, which
// this one replaces.
std::string withoutEvals(std::string notes) {
    size_t at;
    while ((at = notes.find("[%eval")) != std::string::npos) {
        size_t end = notes.find(']', at);
        notes.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    for (const char* empty : {"{ }", "{}"})
        while ((at = notes.find(empty)) != std::string::npos) notes.erase(at, std::string(empty).size());
    size_t first = notes.find_first_not_of(' ');
    return first == std::string::npos ? "" : notes.substr(first);
}

std::string moveNumber(int number, int side) { return std::to_string(number) + (side == White ? "." : "..."); }

std::string evalComment(const PositionReview& p) { return "{[%eval " + evalText(p) + "]}"; }

// The evaluation after the engine's move from `before`, where `side` is to
// move: the same score, a mate of that side one move nearer.
PositionReview afterBest(const PositionReview& before, int side) {
    PositionReview after = before;
    int sign = side == White ? 1 : -1;
    if (before.mate * sign > 0) {
        after.mate -= sign;
        after.terminal = after.mate == 0;
    }
    return after;
}

// The engine's line from the position before move `number` of `side`.
std::string betterLine(const PositionReview& before, int number, int side) {
    std::string text = "(";
    for (size_t i = 0; i < before.lineSan.size(); i++) {
        if (i == 0 || side == White) text += (i ? " " : "") + moveNumber(number, side) + " ";
        else text += " ";
        text += before.lineSan[i];
        if (i == 0) text += " " + evalComment(afterBest(before, side));
        if (side == Black) number++;
        side ^= 1;
    }
    return text + ")";
}

// Words joined into lines of at most lineWidth where they allow it.
std::string wrapped(const std::vector<std::string>& words) {
    std::string text, line;
    for (const std::string& word : words) {
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > lineWidth) {
            text += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return text + line + "\n";
}

std::string sideName(const PgnGame& game, int side) {
    const std::string& name = side == White ? game.white : game.black;
    return std::string(side == White ? "White" : "Black") + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace

std::string evalText(const PositionReview& p) {
    if (p.terminal && p.whiteScore) return "#0";
    if (p.mate) return "#" + std::to_string(p.mate);
    int score = p.whiteScore;
    char text[32];
    snprintf(text, sizeof text, "%s%d.%02d", score < 0 ? "-" : "", abs(score) / 100, abs(score) % 100);
    return text;
}

std::string reviewSummary(const PgnGame& game, const GameReview& review) {
    std::string text;
    for (int side : {White, Black}) {
        const SideSummary& s = review.sides[side];
        char part[256];
        snprintf(part, sizeof part, "%s: average loss %d, ?! %d, ? %d, ?? %d, accuracy %.1f%%", sideName(game, side).c_str(),
                 s.averageLoss(), s.marks[Inaccuracy], s.marks[Mistake], s.marks[Blunder], s.accuracy());
        text += (text.empty() ? "" : "; ") + std::string(part);
    }
    return text;
}

std::string annotatedGame(const PgnGame& game, const GameReview& review, const std::string& engineNote) {
    std::vector<std::string> words;
    std::string summary = engineNote + ". " + reviewSummary(game, review);
    for (char& c : summary)
        if (c == '}') c = ')';
    words.push_back("{" + summary + "}");
    words.push_back(withoutEvals(game.intro));
    int number = review.firstMoveNumber, side = review.firstSide;
    for (size_t i = 0; i < review.moves.size(); i++) {
        const MoveReview& m = review.moves[i];
        words.push_back(moveNumber(number, side));
        words.push_back(m.san + markText[m.mark]);
        words.push_back(evalComment(review.positions[i + 1]));
        words.push_back(withoutEvals(game.notes[i]));
        if (m.mark != NoMark) {
            // A long line may break at any space, inside its comment too.
            std::string line = betterLine(review.positions[i], number, side);
            for (size_t at = 0, end; at < line.size(); at = end + 1) {
                end = line.find(' ', at);
                if (end == std::string::npos) end = line.size();
                words.push_back(line.substr(at, end - at));
            }
        }
        if (side == Black) number++;
        side ^= 1;
    }
    words.push_back(resultOf(game));
    return tagSection(game) + "\n" + wrapped(words) + "\n";
}

std::string copiedGame(const std::string& text, const PgnGame& game) {
    std::string copy;
    for (size_t i = game.begin; i < game.end && i < text.size(); i++)
        if (text[i] != '\r') copy += text[i];
    return copy + "\n\n";
}
