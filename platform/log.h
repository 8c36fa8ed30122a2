// The per-game debug log game.NNN, in the working directory unless the user
// chose another directory or none, written one line at a time (open, append,
// close).
#pragma once

const int logPathSize = 4096;
extern char logFileName[logPathSize];   // empty: nothing is logged

// Where the logs go, set once at start-up before the first chooseLogFile:
// null or "" for the working directory, "off" for no log, else a directory.
// A directory that cannot be used is reported in one line on standard error
// and no log is written; false then.
bool setLogPlace(const char* setting);
void chooseLogFile();
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes a text as it stands, never taken as a format.
void logText(const char* text);
