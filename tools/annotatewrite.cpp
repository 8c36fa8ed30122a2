// The annotated game as PGN: the players' tags, moves, comments and
// variations as they were, with an [%eval] comment after every move, the
// marks of the mistakes and the engine's better line after them.
#include <cctype>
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

// What the players wrote after a move, sorted the way strict readers
// (chess.js) take it: the NAGs, one comment, the variations.
struct Notes {
    std::vector<std::string> nags, variations;
    std::string comment;
};

// The end of the variation that opens at text[from], nested ones and
// comments inside.
size_t variationEnd(const std::string& text, size_t from) {
    int depth = 0;
    for (size_t i = from; i < text.size(); i++) {
        if (text[i] == '{') {
            i = text.find('}', i);
            if (i == std::string::npos) break;
        } else if (text[i] == '(') {
            depth++;
        } else if (text[i] == ')' && --depth == 0) {
            return i + 1;
        }
    }
    return text.size();
}

// The comments' text joined, without the evaluations of an earlier review,
// which this one replaces.
Notes sortedNotes(const std::string& notes) {
    Notes sorted;
    for (size_t i = 0; i < notes.size();) {
        size_t end = i + 1;
        if (notes[i] == '{') {
            end = notes.find('}', i);
            end = end == std::string::npos ? notes.size() : end + 1;
            std::string text = notes.substr(i + 1, end - i - 2);
            size_t at;
            while ((at = text.find("[%eval")) != std::string::npos) {
                size_t close = text.find(']', at);
                text.erase(at, close == std::string::npos ? std::string::npos : close + 1 - at);
            }
            size_t first = text.find_first_not_of(" \n"), last = text.find_last_not_of(" \n");
            if (first != std::string::npos)
                sorted.comment += (sorted.comment.empty() ? "" : " ") + text.substr(first, last + 1 - first);
        } else if (notes[i] == '(') {
            end = variationEnd(notes, i);
            sorted.variations.push_back(notes.substr(i, end - i));
        } else if (notes[i] == '$') {
            while (end < notes.size() && isdigit((unsigned char)notes[end])) end++;
            sorted.nags.push_back(notes.substr(i, end - i));
        }
        i = end;
    }
    return sorted;
}

// One comment of our text and the players': "{ours theirs}".
std::string comment(const std::string& ours, const std::string& theirs) {
    return "{" + ours + (ours.empty() || theirs.empty() ? "" : " ") + theirs + "}";
}

// Words of a text that may break at a space (a comment or a variation),
// but not inside an [%eval] command, which some readers want on one line.
void addWords(std::vector<std::string>& words, const std::string& text) {
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find(' ', at);
        size_t open = text.find('[', at);
        if (open < end) end = text.find(' ', text.find(']', open));
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(at, end - at));
    }
}

std::string moveNumber(int number, int side) { return std::to_string(number) + (side == White ? "." : "..."); }

std::string evalTag(const PositionReview& p) { return "[%eval " + evalText(p) + "]"; }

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
        if (i == 0) text += " {" + evalTag(afterBest(before, side)) + "}";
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
    std::string summary = engineNote + ". " + reviewSummary(game, review) + ".";
    for (char& c : summary)
        if (c == '}') c = ')';
    Notes intro = sortedNotes(game.intro);
    addWords(words, comment(summary, intro.comment));
    for (const std::string& variation : intro.variations) words.push_back(variation);
    int number = review.firstMoveNumber, side = review.firstSide;
    for (size_t i = 0; i < review.moves.size(); i++) {
        const MoveReview& m = review.moves[i];
        Notes notes = sortedNotes(game.notes[i]);
        words.push_back(moveNumber(number, side));
        words.push_back(m.san + markText[m.mark]);
        for (const std::string& nag : notes.nags) words.push_back(nag);
        addWords(words, comment(evalTag(review.positions[i + 1]), notes.comment));
        for (const std::string& variation : notes.variations) words.push_back(variation);
        // A long line may break at any space, inside its comment too.
        if (m.mark != NoMark) addWords(words, betterLine(review.positions[i], number, side));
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
