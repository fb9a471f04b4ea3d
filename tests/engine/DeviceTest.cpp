/*
 * Checks how the device's language, profile directory, id and screen are worked out, and which
 * links may be opened. Device keeps its state in statics that outlive a test, so the fixture
 * resets it on both sides of each test and gives each one its own temporary directory. The tests
 * use the same reset to imitate a new run of the program, where only what was written to disk
 * remains. Values that come from the environment are changed through EnvGuard.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Device.h"
#include "engine/HeadlessBackend.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
 public:
  void Set(const char* name, const char* value) {
    // Only the first change of a name saves the old value. The language test sets LC_ALL three
    // times; saving each time would put back the test's own value at the end.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // The text is copied because the pointer from getenv may no longer be valid after setenv. An
      // empty optional means the variable was not set, which differs from set but empty.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    // A null value removes the variable.
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Being a destructor, this also runs when an ASSERT leaves the test early.
  ~EnvGuard() {
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

struct DeviceFixture : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/bv-device-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    Device::ResetForTests();
  }
  void TearDown() override {
    Device::ResetForTests();
    fs::remove_all(dir);
  }
};

}  // namespace

// The region is dropped except for Chinese, where it decides the script: TW, HK and Hant give
// "zh-tw", while CN and Hans give "zh-cn". A bare "zh" or "cn" stays as it is. An empty result
// means that the text names no language.
TEST(Device, NormalizeLanguage) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"en_US.UTF-8", "en"},
      {"de_DE.UTF-8@euro", "de"},
      {"fr", "fr"},
      {"pt-BR", "pt"},
      {"zh_CN.UTF-8", "zh-cn"},
      {"zh_TW", "zh-tw"},
      {"zh-HK", "zh-tw"},
      {"zh_Hans", "zh-cn"},
      {"zh", "zh"},
      {"JA_JP", "ja"},
      {"jp", "ja"},
      {"cn_sc", "zh-cn"},
      {"cn-tr", "zh-tw"},
      {"zh-hant", "zh-tw"},
      {"cn", "cn"},
      {"C", ""},
      {"POSIX", ""},
      {"C.UTF-8", ""},
      {"", ""},
      {"e", ""},
      {"12_34", ""},
  };
  for (auto& c : cases) EXPECT_EQ(Device::NormalizeLanguage(c.in), c.out) << c.in;
}

TEST_F(DeviceFixture, LanguageFromOverrideThenEnvironment) {
  EnvGuard env;
  // All three variables are cleared first, or the settings of the machine running the test would
  // decide the answer.
  env.Set("LC_ALL", nullptr);
  env.Set("LC_MESSAGES", nullptr);
  env.Set("LANG", nullptr);
  EXPECT_EQ(Device::Language(), "en");
  env.Set("LANG", "de_DE.UTF-8");
  EXPECT_EQ(Device::Language(), "de");
  env.Set("LC_MESSAGES", "fr_FR.UTF-8");
  EXPECT_EQ(Device::Language(), "fr");
  env.Set("LC_ALL", "zh_TW.UTF-8");
  EXPECT_EQ(Device::Language(), "zh-tw");
  // LC_MESSAGES still says French and LANG German, yet the answer is the default: the highest
  // variable that is set decides alone, even if it names no language.
  env.Set("LC_ALL", "C");
  EXPECT_EQ(Device::Language(), "en");
  Device::SetLanguageOverride("ru");
  EXPECT_EQ(Device::Language(), "ru");
  Log::Capture cap;
  // LC_ALL is still "C" here, so "en" below also shows that the earlier "ru" override is gone.
  Device::SetLanguageOverride("??");
  EXPECT_TRUE(cap.Contains("??"));
  EXPECT_EQ(Device::Language(), "en");  // a bad override falls back to the system's
}

TEST_F(DeviceFixture, ProfileDirectoryDefaultsAndIsCreated) {
  EnvGuard env;
  env.Set("XDG_DATA_HOME", (dir / "xdg").c_str());
  EXPECT_EQ(Device::ProfileDirectory(), dir / "xdg" / "brightvale");
  EXPECT_TRUE(fs::is_directory(dir / "xdg" / "brightvale"));
  // XDG_DATA_HOME goes before HOME, so it must be unset for the second path to be used.
  env.Set("XDG_DATA_HOME", nullptr);
  env.Set("HOME", (dir / "home").c_str());
  EXPECT_EQ(Device::ProfileDirectory(), dir / "home" / ".local" / "share" / "brightvale");
  Device::SetProfileDirectory(dir / "given");
  EXPECT_EQ(Device::ProfileDirectory(), dir / "given");
  EXPECT_TRUE(fs::is_directory(dir / "given"));
}

TEST_F(DeviceFixture, DeviceIdIsMadeOnceAndKept) {
  Device::SetProfileDirectory(dir);
  std::string id = Device::DeviceId();
  // Stops the test on a wrong length, since the index below needs it: 32 hex digits and 4 hyphens.
  ASSERT_EQ(id.size(), 36u);
  // Index 14 follows a group of eight, a hyphen, a group of four and another hyphen; a UUID keeps
  // its version there.
  EXPECT_EQ(id[14], '4');   // a version 4 UUID
  Device::ResetForTests();  // as a new run
  Device::SetProfileDirectory(dir);
  EXPECT_EQ(Device::DeviceId(), id);
  std::ifstream in(dir / "device_id");
  std::string stored;
  in >> stored;
  EXPECT_EQ(stored, id);

  // A damaged file gets a fresh id, which is then kept.
  std::ofstream(dir / "device_id") << "garbage";
  Device::ResetForTests();
  Device::SetProfileDirectory(dir);
  Log::Capture cap;
  std::string fresh = Device::DeviceId();
  EXPECT_TRUE(cap.Contains("device id"));
  EXPECT_NE(fresh, id);
  EXPECT_EQ(fresh.size(), 36u);
  Device::ResetForTests();
  Device::SetProfileDirectory(dir);
  EXPECT_EQ(Device::DeviceId(), fresh);
}

TEST_F(DeviceFixture, OpenURLStartsTheOpenerWithoutAShellAndOnlyForWebAndStoreLinks) {
  std::vector<std::vector<std::string>> launched;
  // Records the command instead of starting it and reports success, so no browser opens during the
  // test.
  Device::SetLauncher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  EXPECT_TRUE(Device::OpenURL("https://example.org/privacy?a=1&b=2"));
  EXPECT_TRUE(Device::OpenURL("HTTP://example.org"));
  EXPECT_TRUE(Device::OpenURL("market://details?id=org.example.game"));
  ASSERT_EQ(launched.size(), 3u);
  // The whole link is one argument, so its "&" has no special meaning to anything on the way.
  EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://example.org/privacy?a=1&b=2"}));

  Log::Capture cap;
  // Covers schemes that are not allowed, white space and line breaks, a text that would read as an
  // option, links with nothing after the scheme, and the empty text.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a.org/x y", "https://a.org/\n--help",
                          "-h", "http:", "http://", "ftp://example.org", ""}) {
    EXPECT_FALSE(Device::OpenURL(bad)) << bad;
  }
  EXPECT_EQ(launched.size(), 3u);
  EXPECT_TRUE(cap.Contains("refused"));
}

TEST_F(DeviceFixture, ScreenAndSafeAreaComeFromTheBackend) {
  RuntimeOptions options;
  // Device is never handed this backend; it finds the size through the Runtime that is alive.
  options.backend = std::make_unique<HeadlessBackend>(Vec2{1080, 1920});
  Runtime rt(std::move(options));
  EXPECT_EQ(Device::ScreenSize(), (Vec2{1080, 1920}));
  EXPECT_EQ(Device::SafeArea(), (Rect{0, 0, 1080, 1920}));
  Log::Capture cap;
  Device::Vibrate(40);
  EXPECT_TRUE(cap.Contains("40"));
  // Not every system has this file, so the version is checked only where it exists.
  if (fs::exists("/etc/os-release")) {
    EXPECT_FALSE(Device::OSVersion().empty());
  }
}
