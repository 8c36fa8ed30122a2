// libFuzzer entry point of the polyglotbook target (see fuzz/harness.h).
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzPolyglotBook(data, size); }
