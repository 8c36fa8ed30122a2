// Another UCI engine driven over a pipe, for tools that compare it with ours
// on the same positions (orvek-tool epd --engine).
#pragma once

#include <string>
#include <vector>

struct UciEngine {
    int pid = -1;
    int toEngine = -1, fromEngine = -1;
    std::string pending;    // read but not yet a whole line
    std::string name;       // from "id name"
    std::string command;
    std::vector<std::string> options;   // the names its handshake offers
};

// Starts the command (words split at spaces, searched in PATH) and makes
// the handshake; false with the reason in error.
bool startUciEngine(const std::string& command, UciEngine& engine, std::string& error);
bool sendToEngine(UciEngine& engine, const std::string& line);
// The next line within timeoutMs; false on timeout or when the engine ended.
bool readEngineLine(UciEngine& engine, std::string& line, int timeoutMs);
// Reads lines until one starts with `prefix`; false as readEngineLine.
bool waitForEngine(UciEngine& engine, const std::string& prefix, std::string& line, int timeoutMs);
// Whether the handshake offered the option (names compared whatever their case).
bool engineHasOption(const UciEngine& engine, const std::string& name);
// "quit", then the end of the process (killed when it lingers).
void stopUciEngine(UciEngine& engine);
