// Our own buffered reader over file descriptor 0 (inputsource.h brings the
// bytes). The engine reads tokens,
// single characters and lines, and the search must ask whether input is
// waiting without blocking and without taking it: with one buffer for
// everything, bytes already read off the descriptor are never hidden from
// that question, which a stdio stream in between would do.
#include "platform/input.h"

#include <climits>
#include <cstdlib>

#include "platform/inputsource.h"

namespace {

int inputFd = 0;
unsigned char buffer[4096];
int bufferStart = 0, bufferEnd = 0;
// Characters given back by pushBackInputChar, read before the buffer.
int pushedBack[16];
int pushedCount = 0;
bool ended = false;

bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// One wait for bytes into the empty buffer. End of input and errors are
// sticky.
bool fillBuffer() {
    bufferStart = bufferEnd = 0;
    if (ended) return false;
    int n = waitForInputBytes(inputFd, buffer, (int)sizeof buffer);
    if (n > 0) {
        bufferEnd = n;
        return true;
    }
    ended = true;
    return false;
}

// Drops whitespace waiting in front of the next character; true when a
// non-blank character is then already in memory.
bool bufferedNonBlank() {
    while (pushedCount > 0 && isBlank(pushedBack[pushedCount - 1])) pushedCount--;
    if (pushedCount > 0) return true;
    while (bufferStart < bufferEnd && isBlank(buffer[bufferStart])) bufferStart++;
    return bufferStart < bufferEnd;
}

}  // namespace

int readInputChar() {
    if (pushedCount > 0) return pushedBack[--pushedCount];
    if (bufferStart < bufferEnd) return buffer[bufferStart++];
    if (!fillBuffer()) return -1;
    return buffer[bufferStart++];
}

void pushBackInputChar(int c) {
    if (c < 0 || pushedCount == (int)(sizeof pushedBack / sizeof pushedBack[0])) return;
    pushedBack[pushedCount++] = c;
}

bool readInputToken(char* text, int size) {
    int c;
    do c = readInputChar(); while (isBlank(c));
    int length = 0;
    while (c >= 0 && !isBlank(c)) {
        if (length < size - 1) text[length++] = (char)c;
        c = readInputChar();
    }
    text[length] = 0;
    // The delimiter stays in the input, as a "%s" scan leaves it.
    pushBackInputChar(c);
    return length > 0;
}

bool readInputLine(char* text, int size) {
    int length = 0;
    int c = readInputChar();
    if (c < 0) {
        text[0] = 0;
        return false;
    }
    while (c >= 0 && c != '\n') {
        if (length < size - 1) text[length++] = (char)c;
        c = readInputChar();
    }
    if (length > 0 && text[length - 1] == '\r') length--;
    text[length] = 0;
    return true;
}

bool readInputInt(int* value) {
    int c;
    do c = readInputChar(); while (isBlank(c));
    int sign = 1;
    int signChar = -1;
    if (c == '+' || c == '-') {
        signChar = c;
        sign = c == '-' ? -1 : 1;
        c = readInputChar();
    }
    if (!isDigit(c)) {
        pushBackInputChar(c);
        pushBackInputChar(signChar);
        return false;
    }
    // Out-of-range numbers are held at the limits of int.
    long long magnitude = 0;
    while (isDigit(c)) {
        if (magnitude <= (long long)INT_MAX + 1) magnitude = magnitude * 10 + (c - '0');
        c = readInputChar();
    }
    pushBackInputChar(c);
    long long result = sign * magnitude;
    if (result > INT_MAX) result = INT_MAX;
    if (result < INT_MIN) result = INT_MIN;
    *value = (int)result;
    return true;
}

bool readInputDouble(double* value) {
    int c;
    do c = readInputChar(); while (isBlank(c));
    char text[64];
    int length = 0;
    auto keep = [&](int ch) {
        if (length < (int)sizeof text - 1) text[length++] = (char)ch;
    };
    int signChar = -1;
    if (c == '+' || c == '-') {
        signChar = c;
        keep(c);
        c = readInputChar();
    }
    int digits = 0;
    while (isDigit(c)) {
        keep(c);
        digits++;
        c = readInputChar();
    }
    bool point = false;
    if (c == '.') {
        point = true;
        keep(c);
        c = readInputChar();
        while (isDigit(c)) {
            keep(c);
            digits++;
            c = readInputChar();
        }
    }
    if (digits == 0) {
        // Nothing numeric: give back what was taken, last character first.
        pushBackInputChar(c);
        if (point) pushBackInputChar('.');
        pushBackInputChar(signChar);
        return false;
    }
    if (c == 'e' || c == 'E') {
        int e = c, expSign = -1;
        c = readInputChar();
        if (c == '+' || c == '-') {
            expSign = c;
            c = readInputChar();
        }
        if (isDigit(c)) {
            keep(e);
            if (expSign >= 0) keep(expSign);
            while (isDigit(c)) {
                keep(c);
                c = readInputChar();
            }
        } else {
            pushBackInputChar(c);
            pushBackInputChar(expSign);
            c = e;
        }
    }
    pushBackInputChar(c);
    text[length] = 0;
    *value = strtod(text, nullptr);
    return true;
}

int inputPending() {
    if (bufferedNonBlank() || ended) return 1;
    for (;;) {
        // bufferedNonBlank left the buffer empty: take what waits into it.
        int n = takeWaitingInputBytes(inputFd, buffer, (int)sizeof buffer);
        if (n == 0) return 0;
        if (n < 0) {
            ended = true;
            return 1;
        }
        bufferStart = 0;
        bufferEnd = n;
        if (bufferedNonBlank()) return 1;
    }
}

bool inputEnded() { return ended; }

void resetInputReader(int fd) {
    inputFd = fd;
    bufferStart = bufferEnd = 0;
    pushedCount = 0;
    ended = false;
}
