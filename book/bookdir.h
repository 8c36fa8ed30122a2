// Where the engine reads its opening book.
#pragma once

extern char bookDirectory[256];

// Sets bookDirectory at start-up: ORVEKHOME when it is set; else empty (the
// working directory) when the working directory holds book.bin or bookc.bin;
// else the data directory installed with the program, when it exists.
void chooseBookDirectory();

// Path of a book file: the name inside bookDirectory, or the bare name when
// bookDirectory is empty. The result lives in a static buffer.
const char* bookPath(const char* name);
