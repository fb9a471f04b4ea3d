// The last good copy of a first session: a fresh profile plays one level to its end (the
// autopilot, through the real screens), the store is then damaged, and the next open puts the
// progress back instead of starting empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Autopilot.h"
#include "app/StartupSupport.h"
#include "engine/Random.h"
#include "engine/Store.h"

TEST(StoreAfterOneRun, AProfileOfOneLevelPlayedIsRestoredAfterDamage) {
  auto profile = StartupTest::FreshProfile("one-level");
  {
    StartupTest::OfflineAutopilotStart run(profile, 3);
    StartupTest::Start& start = run.start;
    // Until the first level is won and its stars are kept, well inside the first minutes (the
    // periodic copy is minutes away).
    auto& store = Engine::Store::Shared();
    while (start.rt->Time().time < 300 && store.GetInt("level_stars_1", 0) == 0) start.rt->Frame();
    ASSERT_GT(store.GetInt("level_stars_1", 0), 0) << "the autopilot did not win level 1";
    ASSERT_EQ(store.GetInt("next_level", 0), 2);
    EXPECT_LT(start.rt->Time().time, 180);
  }
  Engine::Store::CloseShared();
  const auto file = profile / "store.db";
  ASSERT_TRUE(std::filesystem::exists(profile / "store.db.last-good")) << "no copy after the first level";

  // Damage: the file's first pages overwritten, its journal gone.
  {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    const std::string junk(8192, '\x5a');
    out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  std::filesystem::remove(profile / "store.db-wal");
  std::filesystem::remove(profile / "store.db-shm");

  Engine::Store reopened(profile);
  EXPECT_EQ(reopened.RecoveryFound(), Engine::Store::Recovery::Restored);
  EXPECT_EQ(reopened.GetInt("next_level", 0), 2);
  EXPECT_GT(reopened.GetInt("level_stars_1", 0), 0);
  std::filesystem::remove_all(profile);
}
