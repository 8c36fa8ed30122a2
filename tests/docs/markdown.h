// The parts of a markdown document that name things, each with the line it
// stands on: inline code spans, the lines of fenced code blocks, tables.
#pragma once

#include <string>
#include <vector>

struct CodeSpan {
    int line;          // where the span opens
    std::string text;  // its content, a line break inside read as a space
};

struct FencedLine {
    int line;
    std::string text;
};

struct TableRow {
    int line;
    std::vector<std::string> cells;  // trimmed, code spans kept with their backticks
};

struct Table {
    TableRow header;
    std::vector<TableRow> rows;  // the delimiter row left out
};

struct MarkdownParts {
    std::vector<CodeSpan> spans;
    std::vector<FencedLine> fencedLines;
    std::vector<Table> tables;
};

MarkdownParts readMarkdown(const std::string& text);
