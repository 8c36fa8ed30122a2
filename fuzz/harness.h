// Fuzz targets: one plain function for every path on which outside input
// reaches the engine. Each one puts the engine into a known state, feeds the
// bytes in, checks the engine's invariants afterwards and aborts the process
// when one is broken. libFuzzer drives them through fuzz/fuzz_*.cpp; the
// ordinary test suite replays the saved inputs of fuzz/corpus and
// fuzz/regressions through the same functions.
#pragma once

#include <cstddef>
#include <cstdint>

// The whole input as the engine's standard input: commands, moves, editor
// tokens and arguments, handled token by token as the main loop does.
int fuzzFrontEnd(const uint8_t* data, size_t size);
// One SAN (or coordinate) token read on a few fixed positions, for both
// sides; an accepted move is played and taken back.
int fuzzSanMove(const uint8_t* data, size_t size);
// The bytes as a position file for "loadpos".
int fuzzPositionFile(const uint8_t* data, size_t size);
// The bytes as the game file of "createbook".
int fuzzBookSource(const uint8_t* data, size_t size);
// The bytes as book.bin, loaded and probed on a few positions.
int fuzzBookFile(const uint8_t* data, size_t size);
// The bytes as a Polyglot book (BookFile, -book): refused or loaded, then
// probed on a few positions.
int fuzzPolyglotBook(const uint8_t* data, size_t size);
// The bytes as bookc.bin (repeated up to the key file's length when shorter),
// then positions set up, moves played and a small search run with its keys.
int fuzzKeyFile(const uint8_t* data, size_t size);
// The bytes as a FEN text for the tool's reader; an accepted position is
// walked with perft and a make/unmake pass over its legal moves.
int fuzzFen(const uint8_t* data, size_t size);

struct FuzzTarget {
    const char* name;  // directory name under fuzz/corpus and fuzz/regressions
    int (*run)(const uint8_t* data, size_t size);
};
extern const FuzzTarget fuzzTargets[];
extern const int fuzzTargetCount;

// Named in the message printed when an invariant breaks (the replaying
// test sets it to the file it runs).
void setFuzzInputLabel(const char* label);
