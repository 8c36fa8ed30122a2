// docs-check ROOT ENGINE TOOL: fails when README.md, CONTRIBUTING.md or
// doc/*.md under ROOT name something that is not there, so that the
// documents cannot go stale unnoticed. What the programs accept is asked of
// the programs themselves, never listed here:
// - a code span whose first path component is a top-level entry of the
//   tree names a file or folder that exists under ROOT (build/ is made by
//   the build; a span with a space, '*', '<', '>' or '$' is no path);
// - `orvek-tool WORD ...`, and a fenced line starting with orvek-tool,
//   build/orvek-tool or ./orvek-tool, names a command the tool lists;
// - the table headed "UCI option" lists exactly the options the engine
//   offers after "uci";
// - `orvek64 ...` and `orvek32 ...` use only flags the engine takes.
// Each failure is printed as FILE:LINE: reason.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "docs/markdown.h"
#include "support/runner.h"

namespace fs = std::filesystem;

namespace {

struct Failure {
    std::string file;
    int line;
    std::string reason;
};

// The tree's top-level entries, whether or not a fixture tree has them: a
// root file named before it is written is missing, not unknown.
const char* const topLevelEntries[] = {
    "board",     "search",   "tools",          "doc",       "tests",   "web",          "bench",
    "frontend",  "eval",     "book",           "platform",  "fuzz",    "cmake",        ".ci",
    "README.md", "build.sh", "Makefile",       "CMakeLists.txt",       "LICENSE",      "CHANGELOG.md",
    "CONTRIBUTING.md",
};

bool isBuildOutput(const std::string& name) { return name == "build" || name.rfind("build-", 0) == 0; }

std::set<std::string> topLevelNames(const fs::path& root) {
    std::set<std::string> names(std::begin(topLevelEntries), std::end(topLevelEntries));
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        std::string name = entry.path().filename().string();
        if (!isBuildOutput(name)) names.insert(name);
    }
    return names;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> found;
    for (std::string w; in >> w;) found.push_back(w);
    return found;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::vector<std::string> outputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What the engine and the tool accept, asked of them.
class Programs {
public:
    Programs(std::string engine, std::string tool) : engine_(std::move(engine)), tool_(std::move(tool)) {}

    // The commands of the tool's usage, one per indented line.
    const std::set<std::string>& toolCommands() {
        if (commands_.empty()) {
            ProgramRun run;
            run.program = tool_;
            run.workDir = scratch_.path;
            for (const std::string& line : outputLines(runProgram(run).err)) {
                std::vector<std::string> w = words(line);
                if (startsWith(line, "  ") && !w.empty()) commands_.insert(w[0]);
            }
            if (commands_.empty()) throw std::runtime_error(tool_ + " listed no commands");
        }
        return commands_;
    }

    // The options the engine offers after "uci", in its order.
    const std::vector<std::string>& uciOptions() {
        if (options_.empty()) {
            const std::string prefix = "option name ";
            for (const std::string& line : outputLines(engineRun({}, "uci\nquit\n").out)) {
                size_t type = line.find(" type ");
                if (startsWith(line, prefix) && type != std::string::npos)
                    options_.push_back(line.substr(prefix.size(), type - prefix.size()));
            }
            if (options_.empty()) throw std::runtime_error(engine_ + " offered no UCI option");
        }
        return options_;
    }

    // The engine has no list of its flags and passes over a word it does not
    // know. Every flag it takes wants a value, and given last without one
    // it says so (or stops): a flag it takes changes the run, an unknown
    // word leaves it as without.
    bool takesFlag(const std::string& flag) {
        if (!plainRun_) {
            plain_ = engineRun({}, "quit\n");
            plainRun_ = true;
        }
        auto known = flags_.find(flag);
        if (known != flags_.end()) return known->second;
        ProgramResult r = engineRun({flag}, "quit\n");
        bool takes = r.exitCode != plain_.exitCode || r.out != plain_.out || r.err != plain_.err;
        flags_[flag] = takes;
        return takes;
    }

private:
    ProgramResult engineRun(std::vector<std::string> args, const std::string& input) {
        ProgramRun run;
        run.program = engine_;
        run.args = std::move(args);
        run.input = input;
        run.workDir = scratch_.path;
        run.env = {{"ORVEKLOG", "off"}};
        return runProgram(run);
    }

    std::string engine_, tool_;
    ScratchDir scratch_;
    std::set<std::string> commands_;
    std::vector<std::string> options_;
    ProgramResult plain_;
    bool plainRun_ = false;
    std::map<std::string, bool> flags_;
};

class Checker {
public:
    Checker(fs::path root, Programs& programs)
        : root_(std::move(root)), topLevel_(topLevelNames(root_)), programs_(programs) {}

    void checkDocument(const std::string& name) {
        std::ifstream in(root_ / name);
        if (!in) {
            fail(name, 0, "cannot be read");
            return;
        }
        std::stringstream text;
        text << in.rdbuf();
        MarkdownParts parts = readMarkdown(text.str());
        size_t first = failures_.size();
        for (const CodeSpan& span : parts.spans) {
            checkPath(name, span);
            std::vector<std::string> w = words(span.text);
            if (w.size() > 1 && w[0] == "orvek-tool") checkToolCommand(name, span.line, w[1]);
            if (!w.empty() && (w[0] == "orvek64" || w[0] == "orvek32")) checkEngineFlags(name, span.line, w);
        }
        for (const FencedLine& fenced : parts.fencedLines) {
            std::vector<std::string> w = words(fenced.text);
            if (w.size() > 1 && (w[0] == "orvek-tool" || w[0] == "build/orvek-tool" || w[0] == "./orvek-tool"))
                checkToolCommand(name, fenced.line, w[1]);
        }
        for (const Table& table : parts.tables)
            if (!table.header.cells.empty() && table.header.cells[0] == "UCI option") checkOptionTable(name, table);
        std::stable_sort(failures_.begin() + first, failures_.end(),
                         [](const Failure& a, const Failure& b) { return a.line < b.line; });
    }

    const std::vector<Failure>& failures() const { return failures_; }

private:
    void fail(const std::string& file, int line, const std::string& reason) {
        failures_.push_back({file, line, reason});
    }

    void checkPath(const std::string& file, const CodeSpan& span) {
        std::string path = span.text;
        if (path.empty() || path.find_first_of(" \t*<>$") != std::string::npos) return;
        if (startsWith(path, "./")) path.erase(0, 2);
        std::string first = path.substr(0, path.find('/'));
        if (first == "build" || !topLevel_.count(first)) return;
        if (!fs::exists(root_ / path)) fail(file, span.line, "`" + span.text + "` does not exist");
    }

    void checkToolCommand(const std::string& file, int line, const std::string& command) {
        if (!programs_.toolCommands().count(command))
            fail(file, line, "orvek-tool has no command `" + command + "`");
    }

    void checkEngineFlags(const std::string& file, int line, const std::vector<std::string>& w) {
        for (size_t i = 1; i < w.size(); i++)
            if (w[i].size() > 1 && w[i][0] == '-' && !programs_.takesFlag(w[i]))
                fail(file, line, w[0] + " takes no flag `" + w[i] + "`");
    }

    void checkOptionTable(const std::string& file, const Table& table) {
        const std::vector<std::string>& offered = programs_.uciOptions();
        std::set<std::string> listed;
        for (const TableRow& row : table.rows) {
            const std::string& cell = row.cells.empty() ? std::string() : row.cells[0];
            if (cell.size() < 3 || cell.front() != '`' || cell.back() != '`') {
                fail(file, row.line, "the first cell of a UCI option row is no option name in backticks");
                continue;
            }
            std::string name = cell.substr(1, cell.size() - 2);
            if (!listed.insert(name).second)
                fail(file, row.line, "UCI option `" + name + "` is listed twice");
            else if (std::find(offered.begin(), offered.end(), name) == offered.end())
                fail(file, row.line, "the engine offers no UCI option `" + name + "`");
        }
        std::string missing;
        for (const std::string& name : offered)
            if (!listed.count(name)) missing += (missing.empty() ? "`" : ", `") + name + "`";
        if (!missing.empty()) fail(file, table.header.line, "the UCI option table lacks " + missing);
    }

    fs::path root_;
    std::set<std::string> topLevel_;
    Programs& programs_;
    std::vector<Failure> failures_;
};

std::vector<std::string> documentsOf(const fs::path& root) {
    std::vector<std::string> names = {"README.md"};
    if (fs::exists(root / "CONTRIBUTING.md")) names.push_back("CONTRIBUTING.md");
    std::vector<std::string> docs;
    if (fs::is_directory(root / "doc"))
        for (const fs::directory_entry& entry : fs::directory_iterator(root / "doc"))
            if (entry.is_regular_file() && entry.path().extension() == ".md")
                docs.push_back("doc/" + entry.path().filename().string());
    std::sort(docs.begin(), docs.end());
    names.insert(names.end(), docs.begin(), docs.end());
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: docs-check ROOT ENGINE TOOL\n");
        return 2;
    }
    try {
        // The programs run in a scratch directory.
        Programs programs(fs::absolute(argv[2]).string(), fs::absolute(argv[3]).string());
        Checker checker(argv[1], programs);
        std::vector<std::string> documents = documentsOf(argv[1]);
        for (const std::string& name : documents) checker.checkDocument(name);
        for (const Failure& f : checker.failures())
            printf("%s:%d: %s\n", f.file.c_str(), f.line, f.reason.c_str());
        if (!checker.failures().empty()) {
            printf("%zu failure(s) in the documents\n", checker.failures().size());
            return 1;
        }
        printf("the %zu documents name only what exists\n", documents.size());
        return 0;
    } catch (const std::exception& e) {
        fprintf(stderr, "docs-check: %s\n", e.what());
        return 2;
    }
}
