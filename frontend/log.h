// The per-game debug log game.NNN in the working directory, written one
// line at a time (open, append, close).
#pragma once

extern char logFileName[256];

void chooseLogFile();
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes a text as it stands, never taken as a format.
void logText(const char* text);
void logBoard();
