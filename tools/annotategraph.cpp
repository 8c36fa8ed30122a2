// The evaluation graph of a reviewed game as SVG: White's expected score
// from the odds over the moves (readable in won positions, where the
// centipawns run off the scale), the marks at the mistakes, the players and
// the result as its title.
#include <cstdio>

#include "tools/annotate.h"

namespace {

const int width = 800, height = 300;
// SVG counts y downwards, so top is the smaller number. The plot is 740 units wide and 230 high,
// and the margin left of it holds the scale's labels.
const int left = 40, right = 780, top = 40, bottom = 270;
// Indexed by Mark, so the order must follow that enum. The empty first entry stands for NoMark,
// which marks() skips.
const char* const markColour[] = {"", "#e6b800", "#e67300", "#d62728"};

// Tag values and move text must pass through here before they enter the XML. Control characters
// other than tab are dropped, line ends included; the unsigned cast keeps the bytes from 0x80 up,
// so UTF-8 letters survive.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if ((unsigned char)c >= 0x20 || c == '\t') out += c;
    }
    return out;
}

std::string number(double value) {
    char text[32];
    snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Spaces the positions evenly from left to right: with 81 of them, index 40 lies at 40 + 40 * 740
// / 80 = 410. A single position would divide by zero, so it is put at the left edge.
double xAt(size_t index, size_t count) {
    return left + (count > 1 ? (double)index * (right - left) / (double)(count - 1) : 0.0);
}

// An expected score of 1 gives y 40, 0.5 gives 155 and 0 gives 270.
double yAt(double whiteExpected) { return top + (1 - whiteExpected) * (bottom - top); }

// Returns plain text that the caller must escape. The bytes between the names are an en dash in
// UTF-8, and the date is shown only together with an event.
std::string title(const PgnGame& game) {
    std::string white = game.white.empty() ? "?" : game.white, black = game.black.empty() ? "?" : game.black;
    std::string text = white + " \xE2\x80\x93 " + black + ", " + (game.result.empty() ? "*" : game.result);
    if (!game.event.empty() && game.event != "?") text += " (" + game.event + (game.date.empty() ? "" : ", " + game.date) + ")";
    return text;
}

// White's share of the graph: the area under the curve.
std::string area(const GameReview& review) {
    size_t n = review.positions.size();
    // The outline starts and ends on the bottom edge, so that closing the polygon fills everything
    // below the curve.
    std::string points = number(left) + "," + number(bottom);
    for (size_t i = 0; i < n; i++)
        points += " " + number(xAt(i, n)) + "," + number(yAt(review.positions[i].whiteExpected));
    points += " " + number(xAt(n - 1, n)) + "," + number(bottom);
    return "<polygon points=\"" + points + "\" fill=\"#f4f4f4\" stroke=\"#888\" stroke-width=\"1\"/>\n";
}

std::string moveAxis(const GameReview& review) {
    size_t n = review.positions.size();
    std::string text;
    // There is one position more than there are moves. Games of more than 160 plies get a line
    // every 20 moves instead of 10, which keeps the numbers apart.
    int plies = (int)n - 1, step = plies > 160 ? 20 : 10;
    for (int move = step; 2 * (move - review.firstMoveNumber) < plies; move += step) {
        // The index of the position before White's move of this number. From move 1 with White to
        // start, move 10 gives 18; if Black starts, it gives 17, since White's first half of move
        // 1 is absent.
        int ply = 2 * (move - review.firstMoveNumber) + (review.firstSide == White ? 0 : -1);
        // A game set up from a FEN may start at move 35, and move 10 would then give a negative
        // index, which must not reach the cast to size_t.
        if (ply < 0) continue;
        double x = xAt((size_t)ply, n);
        text += "<line x1=\"" + number(x) + "\" y1=\"" + number(top) + "\" x2=\"" + number(x) + "\" y2=\"" +
                number(bottom) + "\" stroke=\"#999\" stroke-width=\"0.5\"/>\n";
        text += "<text x=\"" + number(x) + "\" y=\"" + number(bottom + 16) +
                "\" font-size=\"11\" text-anchor=\"middle\">" + std::to_string(move) + "</text>\n";
    }
    return text;
}

std::string marks(const GameReview& review) {
    size_t n = review.positions.size();
    std::string text;
    int number_ = review.firstMoveNumber, side = review.firstSide;
    for (size_t i = 0; i < review.moves.size(); i++) {
        const MoveReview& m = review.moves[i];
        if (m.mark != NoMark) {
            // The circle sits on the position the move led to; i + 1 is valid because positions
            // holds one entry more than moves.
            const PositionReview& after = review.positions[i + 1];
            std::string label = std::to_string(number_) + (side == 1 ? ". " : "... ") + m.san + markText[m.mark] +
                                " " + evalText(after);
            text += "<circle cx=\"" + number(xAt(i + 1, n)) + "\" cy=\"" + number(yAt(after.whiteExpected)) +
                    "\" r=\"4\" fill=\"" + markColour[m.mark] + "\" stroke=\"#222\" stroke-width=\"0.8\"><title>" +
                    escaped(label) + "</title></circle>\n";
        }
        // The move number rises after Black's move only, also when Black made the first one.
        if (side == 0) number_++;
        side ^= 1;
    }
    return text;
}

}  // namespace

// SVG paints later elements over earlier ones, so the order of the appended parts decides what
// stays visible.
std::string reviewGraph(const PgnGame& game, const GameReview& review) {
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "\" font-family=\"sans-serif\">\n";
    svg += "<title>" + escaped(title(game)) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg += "<text x=\"" + std::to_string(width / 2) + "\" y=\"24\" font-size=\"15\" text-anchor=\"middle\">" +
           escaped(title(game)) + "</text>\n";
    // The dark ground of the plot. What area() leaves uncovered of it reads as Black's share.
    svg += "<rect x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) + "\" width=\"" +
           std::to_string(right - left) + "\" height=\"" + std::to_string(bottom - top) + "\" fill=\"#3a3a3a\"/>\n";
    // area() counts on at least one position, as it ends its outline at index n - 1.
    if (!review.positions.empty()) svg += area(review);
    double middle = yAt(0.5);
    svg += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + number(middle) + "\" x2=\"" + std::to_string(right) +
           "\" y2=\"" + number(middle) + "\" stroke=\"#d08000\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/>\n";
    svg += moveAxis(review);
    svg += "<text x=\"" + std::to_string(left - 4) + "\" y=\"" + std::to_string(top + 10) +
           "\" font-size=\"10\" text-anchor=\"end\">1</text>\n";
    // The two bytes are the one-half sign in UTF-8. Text is placed by its baseline, so 4 units
    // more centre it roughly on the middle line.
    svg += "<text x=\"" + std::to_string(left - 4) + "\" y=\"" + number(middle + 4) +
           "\" font-size=\"10\" text-anchor=\"end\">\xC2\xBD</text>\n";
    svg += "<text x=\"" + std::to_string(left - 4) + "\" y=\"" + std::to_string(bottom) +
           "\" font-size=\"10\" text-anchor=\"end\">0</text>\n";
    // Turned about its own anchor point, so the label stays at x 12 and reads upwards.
    svg += "<text x=\"12\" y=\"" + number(middle) + "\" font-size=\"10\" text-anchor=\"middle\" transform=\"rotate(-90 12 " +
           number(middle) + ")\">White's expected score</text>\n";
    // The circles come last, so that neither the curve nor the grid lines cover them.
    svg += marks(review);
    return svg + "</svg>\n";
}
