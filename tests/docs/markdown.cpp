/*
 * Splits a markdown text into lines and walks them once, keeping two states: inside a fence and
 * inside a table. Ordinary lines gather in a block, which is searched for code spans as a whole
 * once something ends it, so a span may cross a line break. Fence and table lines flush that block
 * first, which keeps the spans in document order. The helpers above the entry point classify
 * single lines or scan for backtick runs, and hold no state between calls.
 */
#include "docs/markdown.h"

#include <cctype>

namespace {

// Line feeds are not stripped, but a carriage return is, so lines with CRLF ends classify like the
// others.
std::string trim(const std::string& s) {
    size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// Gives 0 when `at` is not on a backtick or is at the end of the string.
size_t backtickRun(const std::string& s, size_t at) {
    size_t end = at;
    while (end < s.size() && s[end] == '`') end++;
    return end - at;
}

// Where the run of exactly `length` backticks that closes a span opened
// before `from` starts, or npos: a longer or shorter run closes nothing.
size_t closingRun(const std::string& s, size_t from, size_t length) {
    for (size_t i = from; i < s.size();) {
        size_t run = backtickRun(s, i);
        if (run == length) return i;
        // A run of the wrong length is skipped whole, or its tail could pass for a match: for
        // length 1 in "a``b`" the answer is 4, not 2.
        i += run ? run : 1;
    }
    return std::string::npos;
}

// A fence opens with three or more backticks or tildes and closes with at
// least as many of the same mark.
bool fenceRun(const std::string& line, char& mark, size_t& length) {
    // `mark` and `length` are written only on success. Text after the run is accepted here; the
    // caller rules it out for a closing fence.
    std::string t = trim(line);
    if (t.size() < 3 || (t[0] != '`' && t[0] != '~')) return false;
    size_t n = 0;
    while (n < t.size() && t[n] == t[0]) n++;
    if (n < 3) return false;
    mark = t[0];
    length = n;
    return true;
}

bool isTableLine(const std::string& line) { return trim(line).rfind('|', 0) == 0; }

// A line that starts a block of its own: a code span never reaches back
// into the lines before it.
bool startsBlock(const std::string& line) {
    std::string t = trim(line);
    if (t.empty()) return false;
    if (t[0] == '#' || t[0] == '>') return true;
    if ((t[0] == '-' || t[0] == '*' || t[0] == '+') && t.size() > 1 && t[1] == ' ') return true;
    size_t digits = 0;
    while (digits < t.size() && isdigit((unsigned char)t[digits])) digits++;
    // "12. x" has two digits, then a dot and a space, so it starts a block; "2024 was" does not.
    return digits > 0 && digits + 1 < t.size() && (t[digits] == '.' || t[digits] == ')') && t[digits + 1] == ' ';
}

// The code spans of one block whose first line is firstLine; a line break
// inside a span reads as a space.
void collectSpans(const std::string& block, int firstLine, std::vector<CodeSpan>& spans) {
    int line = firstLine;
    for (size_t i = 0; i < block.size();) {
        char c = block[i];
        if (c == '\\' && i + 1 < block.size()) {  // an escaped backtick opens nothing
            if (block[i + 1] == '\n') line++;
            i += 2;
            continue;
        }
        if (c != '`') {
            if (c == '\n') line++;
            i++;
            continue;
        }
        size_t run = backtickRun(block, i);
        size_t close = closingRun(block, i + run, run);
        if (close == std::string::npos) {
            // A run that nothing closes is plain text; the scan goes on right after it.
            i += run;
            continue;
        }
        std::string text = block.substr(i + run, close - i - run);
        int breaks = 0;
        for (char& t : text)
            if (t == '\n') {
                t = ' ';
                breaks++;
            }
        spans.push_back({line, trim(text)});
        line += breaks;
        i = close + run;
    }
}

std::vector<std::string> splitCells(const std::string& line) {
    std::string t = trim(line);
    if (!t.empty() && t[0] == '|') t.erase(0, 1);
    // The closing pipe goes, unless a backslash makes it part of the last cell.
    if (!t.empty() && t.back() == '|' && (t.size() < 2 || t[t.size() - 2] != '\\')) t.pop_back();
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 0; i < t.size();) {
        if (t[i] == '\\' && i + 1 < t.size()) {
            cell += t.substr(i, 2);
            i += 2;
        } else if (t[i] == '`') {
            // A pipe inside a code span does not split: "| a | `b|c` |" gives "a" and "`b|c`".
            size_t run = backtickRun(t, i);
            size_t close = closingRun(t, i + run, run);
            size_t end = close == std::string::npos ? i + run : close + run;
            cell += t.substr(i, end - i);
            i = end;
        } else if (t[i] == '|') {
            cells.push_back(trim(cell));
            cell.clear();
            i++;
        } else {
            cell += t[i++];
        }
    }
    cells.push_back(trim(cell));
    return cells;
}

bool isDelimiterRow(const std::string& line) {
    if (!isTableLine(line)) return false;
    for (const std::string& cell : splitCells(line)) {
        std::string c = cell;
        if (!c.empty() && c.front() == ':') c.erase(0, 1);
        if (!c.empty() && c.back() == ':') c.pop_back();
        // At least one dash must remain, so ":--:" passes while ":" or an empty cell fails.
        if (c.empty() || c.find_first_not_of('-') != std::string::npos) return false;
    }
    return true;
}

}  // namespace

MarkdownParts readMarkdown(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    MarkdownParts parts;
    std::string block;
    int blockLine = 0;
    auto flush = [&] {
        if (!block.empty()) collectSpans(block, blockLine, parts.spans);
        block.clear();
    };
    bool inFence = false, inTable = false;
    char fenceMark = 0;
    size_t fenceLength = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& line = lines[i];
        int number = (int)i + 1;
        char mark;
        size_t length;
        if (inFence) {
            // `mark` and `length` are unset until fenceRun succeeds, so it must be tested first. A
            // line such as "```cpp" inside a fence stays content.
            if (fenceRun(line, mark, length) && mark == fenceMark && length >= fenceLength &&
                trim(line).find_first_not_of(mark) == std::string::npos)
                inFence = false;
            else
                parts.fencedLines.push_back({number, line});
            continue;
        }
        if (fenceRun(line, fenceMark, fenceLength)) {
            flush();
            inFence = true;
            inTable = false;
            continue;
        }
        if (isTableLine(line)) {
            flush();
            collectSpans(line, number, parts.spans);
            if (inTable) {
                parts.tables.back().rows.push_back({number, splitCells(line)});
            } else if (i + 1 < lines.size() && isDelimiterRow(lines[i + 1])) {
                parts.tables.push_back({{number, splitCells(line)}, {}});
                inTable = true;
                // Steps over the delimiter row, which would otherwise be stored as the first row.
                i++;
            }
            continue;
        }
        inTable = false;
        if (trim(line).empty() || startsBlock(line)) flush();
        if (trim(line).empty()) continue;
        // Blank lines never get here, so an empty block means this line is its first. The line
        // feeds put between lines are what collectSpans counts.
        if (block.empty())
            blockLine = number;
        else
            block += '\n';
        block += line;
    }
    // The last block may have no blank line after it to end it.
    flush();
    return parts;
}
