// The assert tier: a failed invariant names itself, its file and line, and stops the program;
// without live asserts the condition is not even evaluated.
#include <gtest/gtest.h>

#include "engine/Assert.h"

namespace {

TEST(Assert, AHeldInvariantDoesNothing) {
  int evaluated = 0;
  BV_ASSERT(++evaluated == 1);
  EXPECT_EQ(evaluated, BV_ASSERTS_LIVE ? 1 : 0);
}

#if BV_ASSERTS_LIVE
TEST(AssertDeathTest, ABrokenInvariantLogsFileAndLineAndAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int cells = 3;
  EXPECT_DEATH(BV_ASSERT(cells == 4), "assertion failed: cells == 4 \\(.*AssertTest\\.cpp:[0-9]+\\)");
}
#endif

}  // namespace
