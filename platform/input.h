// The engine's own reader of standard input (file descriptor 0). Every read
// of standard input goes through it, so the non-blocking check sees every
// byte the program has received but not yet used.
#pragma once

// Reads one whitespace-delimited token into buffer (at most size - 1
// characters; the rest of a longer token is read and dropped). Returns false
// at end of input when no token was read.
bool readInputToken(char* buffer, int size);
// Next byte, or -1 at end of input. Blocks until a byte arrives.
int readInputChar();
// Puts c back so that it is read next (c >= 0).
void pushBackInputChar(int c);
// Reads the rest of the current line (without the newline) into buffer.
// Returns false at end of input with nothing read.
bool readInputLine(char* buffer, int size);
// Scans an integer as "%d" would: skips whitespace, then a sign and digits.
// When no number stands there, nothing but the whitespace is consumed.
bool readInputInt(int* value);
// Scans a decimal number as "%f" would, with the same rule.
bool readInputDouble(double* value);
// Nonzero when a non-whitespace byte is waiting, either already buffered or
// readable on the descriptor without blocking, or when input has ended or
// failed. Never blocks; may drop buffered leading whitespace.
int inputPending();
// True once a read has seen the end of input.
bool inputEnded();
// For tests: read from another descriptor and forget everything buffered.
void resetInputReader(int fd);
