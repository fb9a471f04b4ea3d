// The command line: values the option library would wrap or take silently are refused with a
// message, and a recording that cannot be written ends the program with a failure status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace {

// Builds argv as a real main would see it, with the program name in front. The insert comes before
// any pointer is taken, since it moves the strings and their buffers.
App::AppOptions Parse(std::vector<std::string> args, int& exitCode) {
  args.insert(args.begin(), "brightvale");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return App::ParseOptions(static_cast<int>(argv.size()), argv.data(), exitCode);
}

// The program's exit status and what it wrote to stderr.
std::pair<int, std::string> RunGame(const std::string& args) {
  // The order of the redirections matters: stderr goes to the pipe first, then stdout alone is
  // dropped. The other way round both would be lost.
  std::string cmd = std::string(BV_BINARY_DIR) + "/brightvale " + args + " 2>&1 >/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  char buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  // release() keeps the deleter from closing the pipe a second time. A pipe that did not open, or
  // a program ended by a signal, gives -1 as the exit status.
  int status = pipe ? pclose(pipe.release()) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace

TEST(AppOptions, SeedsOutsideSixtyFourBitsOrNotWholeAreRefused) {
  // The first value is 2^64, one more than the largest seed taken.
  for (const char* bad : {"18446744073709551616", "-1", "1.5", "0x10", "", "12abc", "+3"}) {
    int exitCode = -1;
    testing::internal::CaptureStderr();
    auto o = Parse({"--seed", bad}, exitCode);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 2) << bad;
    EXPECT_FALSE(o.seed.has_value()) << bad;
    EXPECT_NE(err.find("--seed wants a whole number from 0 to 18446744073709551615"), std::string::npos) << err;
  }
  for (auto [text, value] : {std::pair{"0", uint64_t{0}}, {"18446744073709551615", UINT64_MAX}, {"42", 42}}) {
    int exitCode = -1;
    auto o = Parse({"--seed", text}, exitCode);
    // An exit code left at -1 means the program should go on; the refusals above set it to 2.
    EXPECT_EQ(exitCode, -1) << text;
    EXPECT_EQ(o.seed, value) << text;
  }
}

TEST(AppOptions, ARecordingThatCannotBeWrittenEndsTheRunWithAFailure) {
  auto profile = std::filesystem::temp_directory_path() / ("bv-options-" + std::to_string(::getpid()));
  // On Linux /dev/full can be opened but answers every write with "no space left", so the failure
  // comes from writing and not from opening.
  auto [status, err] =
      RunGame("--headless --profile " + profile.string() + " --level 1 --frames 30 --record /dev/full");
  std::filesystem::remove_all(profile);
  EXPECT_EQ(status, 1) << err;
  EXPECT_NE(err.find("could not write the recording file /dev/full (No space left on device)"), std::string::npos)
      << err;
}
