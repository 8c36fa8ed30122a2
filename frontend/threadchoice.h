// The number of search threads as the user chooses it: "-threads N" on the
// command line (console and xboard) and the UCI option Threads.
#pragma once

#include <string>

// Takes the last "-threads N" among the arguments and starts the threads;
// false after printing why when N is missing or out of range.
bool threadsFromArguments(int argc, char** argv);
// The threads a search at full strength uses.
int chosenThreads();
// The option's line of the UCI handshake.
std::string threadsOptionLine();
// "setoption name Threads value N": a bad value leaves the count as it was
// and says why.
void setThreadsOption(const std::string& value);
