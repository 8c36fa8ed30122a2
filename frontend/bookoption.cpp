// The Polyglot book settings of the front end; the book itself is
// book/polyglot.
#include "frontend/bookoption.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "book/polyglot.h"
#include "frontend/uci.h"
#include "platform/log.h"

namespace {

// Worded to follow "the book stays" in a refusal, so it is asked after the failed load and names
// the book still in play.
std::string currentBook() {
    return polyglotBookActive() ? "the Polyglot book " + polyglotBookPath() : std::string("the own book");
}

void setBookFile(const std::string& value) {
    // UCI GUIs send "<empty>" for an empty string option, so both spellings close the Polyglot
    // book.
    if (value.empty() || value == "<empty>") {
        closePolyglotBook();
        uciSend("info string BookFile: the own book");
        return;
    }
    std::string error;
    if (!loadPolyglotBook(value.c_str(), error)) {
        uciSend("info string BookFile refused: %s; the book stays %s", error.c_str(), currentBook().c_str());
        return;
    }
    logLine("Polyglot book %s", value.c_str());
    uciSend("info string BookFile: %s, %d entries", value.c_str(), (int)polyglotEntryCount());
}

void setBestMove(std::string value) {
    // The cast matters where char is signed: a byte above 127 would reach tolower as a negative
    // value, which is undefined.
    for (char& c : value) c = (char)tolower((unsigned char)c);
    if (value == "true" || value == "false")
        polyglotBestMove = value == "true";
    else
        uciSend("info string BookBestMove must be true or false, not '%s'", value.c_str());
}

}  // namespace

void bookFromArguments(int argc, char** argv) {
    const char* file = nullptr;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], bookOption) != 0) continue;
        // A trailing option without a file ends the scan before anything is loaded, so "-book
        // a.bin -book" drops a.bin too.
        if (i + 1 >= argc) {
            fprintf(stderr, "Option %s needs a Polyglot book file; the own book is played.\n", bookOption);
            return;
        }
        // Stepping over the file name keeps it from being read as an option itself.
        file = argv[++i];
    }
    if (!file) return;
    std::string error;
    if (!loadPolyglotBook(file, error)) {
        fprintf(stderr, "Polyglot book refused: %s; the own book is played.\n", error.c_str());
        return;
    }
    logLine("Polyglot book %s", file);
    fprintf(stderr, "Polyglot book %s: %d entries.\n", file, (int)polyglotEntryCount());
}

void sendBookOptions() {
    // The defaults sent are the current settings, so a book loaded by -book shows up here as the
    // default.
    std::string file = polyglotBookActive() ? polyglotBookPath() : "<empty>";
    uciSend("option name BookFile type string default %s", file.c_str());
    uciSend("option name BookBestMove type check default %s", polyglotBestMove ? "true" : "false");
}

// True means only that the key was recognised: a refused file or a bad boolean also returns true,
// having been reported by its setter.
bool setBookOption(const std::string& key, const std::string& value) {
    if (key == "bookfile")
        setBookFile(value);
    else if (key == "bookbestmove")
        setBestMove(value);
    else
        return false;
    return true;
}
