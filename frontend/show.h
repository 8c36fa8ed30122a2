// The console's readable board: a diagram with coordinates, the side to
// move and the last move, on request ("show") or after each engine move
// ("show on", "show off").
#pragma once

// The diagram of the current position, every line ended.
void printDiagram();
// "show [on|off]", the argument on the same line; a command only at the
// console.
bool showCommand();
// After an engine move at the console: the diagram when it was asked for.
void showAfterEngineMove();
// Whether "show on" is in force (off at start-up).
extern bool showAfterMoves;
