// What a test needs from the machine (a display server, a font). A developer's machine without it
// skips the test; under ./test and CI (BV_TESTS_STRICT or CI set) it fails instead, because a
// skip counts as a pass and a run without Xvfb would report every window test as passed.
//
//   BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace TestSupport {
inline bool StrictRun() { return std::getenv("BV_TESTS_STRICT") || std::getenv("CI"); }
}  // namespace TestSupport

#define BV_NEED(condition, why)                                                          \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      if (::TestSupport::StrictRun()) GTEST_FAIL() << why << " (required under ./test)"; \
      GTEST_SKIP() << why;                                                               \
    }                                                                                    \
  } while (0)
