// A Polyglot opening book in place of the own book: the UCI options
// BookFile and BookBestMove, and "-book FILE" on the command line (the only
// way the console and xboard modes take one).
#pragma once

#include <string>

const char* const bookOption = "-book";

// "-book FILE": loads the last one given, before the banner. A file that is
// refused is reported on standard error and the own book is played.
void bookFromArguments(int argc, char** argv);

// The option lines of the UCI handshake.
void sendBookOptions();
// Sets BookFile or BookBestMove (key in lower case); false when the key is
// neither. An empty BookFile (or "<empty>") is the own book again; a file
// that is refused leaves the book as it was, with an info string why.
bool setBookOption(const std::string& key, const std::string& value);
