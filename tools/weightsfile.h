// A weight set as C++ source: what the tuner writes (eval/tunedweights.cpp is
// such a file, compiled in) and reads back as a starting point.
#pragma once

#include <string>

#include "eval/weights.h"

// The source defining `const EvalWeights NAME`, one field per line or row
// with its name in a comment, preceded by `header` (comment lines, each
// starting with "// ").
std::string weightsSource(const EvalWeights& weights, const char* name, const std::string& header);
// Reads the set back from such a source: the integers of the initializer in
// order, comments skipped. False with the reason when the text holds no
// initializer or not exactly one number per weight.
bool parseWeightsSource(const std::string& text, EvalWeights& weights, std::string& reason);
