// A sideways include: the book may not know the evaluation.
#include "eval/eval.h"
