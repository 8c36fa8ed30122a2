// A test suite that searches with a transposition table of its own: made
// once for the suite (its size lines kept off the test's output) and freed
// after it.
#pragma once

#include <gtest/gtest.h>

#include "search/ttable.h"
#include "support/frontend_harness.h"

template <int megabytes>
class TableSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        captureStdout([] { ASSERT_TRUE(createTable(megabytes)); });
    }
    static void TearDownTestSuite() { destroyTable(); }
};
