// Where the input reader's bytes come from: a file descriptor on a normal
// system (input.cpp's reader sits on top), the page's messages in the
// browser build (web/inputsource.cpp).
#pragma once

// Waits until bytes arrive and copies up to `size` of them into `buffer`.
// Returns how many; 0 at the end of the input or on an error.
int waitForInputBytes(int fd, unsigned char* buffer, int size);
// Copies bytes already waiting, never blocking. Returns how many; 0 when
// none wait; -1 at the end of the input or on an error.
int takeWaitingInputBytes(int fd, unsigned char* buffer, int size);
