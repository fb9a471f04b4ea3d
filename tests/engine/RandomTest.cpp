#include <gtest/gtest.h>

#include <vector>

#include "engine/Random.h"

using Engine::Random;

// Values computed once with this generator and pasted: a change here breaks every replay and
// golden board, so it must be deliberate.
TEST(Random, SameSeedSameSequence) {
  Random r(20260101);
  std::vector<int> ints;
  for (int i = 0; i < 6; ++i) ints.push_back(r.Range(0, 100));
  EXPECT_EQ(ints, (std::vector<int>{74, 49, 94, 20, 11, 30}));
  EXPECT_FLOAT_EQ(r.Value(), 0.270849138f);
  EXPECT_FLOAT_EQ(r.Value(), 0.970778346f);
  Random n(7);
  std::vector<int> small;
  for (int i = 0; i < 5; ++i) small.push_back(n.Range(-3, 4));
  EXPECT_EQ(small, (std::vector<int>{-2, 1, -2, -1, 2}));
  // The raw stream is the standard's mt19937_64 (its 10000th value is fixed by the standard).
  Random d;
  EXPECT_EQ(d.Next(), 14514284786278117030ull);
  for (int i = 1; i < 9999; ++i) d.Next();
  EXPECT_EQ(d.Next(), 9981545732273789042ull);
}

TEST(Random, RangeIsHalfOpenAndValueIsClosed) {
  Random r(1);
  std::vector<int> seen(5, 0);
  for (int i = 0; i < 5000; ++i) {
    int v = r.Range(10, 15);
    ASSERT_GE(v, 10);
    ASSERT_LT(v, 15);
    ++seen[static_cast<size_t>(v - 10)];
    float f = r.Value();
    ASSERT_GE(f, 0.f);
    ASSERT_LE(f, 1.f);
  }
  for (int count : seen) EXPECT_GT(count, 850);  // about 1000 each
  EXPECT_EQ(r.Range(3, 3), 3);                   // empty range answers min
  EXPECT_EQ(r.Range(5, 2), 5);
  int wide = r.Range(INT32_MIN, INT32_MAX);
  EXPECT_LT(wide, INT32_MAX);
  EXPECT_FALSE(r.Chance(0));
  EXPECT_TRUE(r.Chance(1));
}

TEST(Random, SharedInstanceIsReseedable) {
  Random::SeedShared(99);
  int a = Random::Shared().Range(0, 1000000);
  Random::SeedShared(99);
  EXPECT_EQ(Random::Shared().Range(0, 1000000), a);
  EXPECT_EQ(Random(99).Range(0, 1000000), a);
}
