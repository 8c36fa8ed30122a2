#include "eval/weights.h"

const EvalWeights tunedWeights = classicWeights;
