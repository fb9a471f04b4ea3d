/*
 * Writes a recording to a temporary file with Recorder, reads it back with LoadRecording and
 * compares header, frame steps and events exactly. Then it feeds the loader broken texts and a
 * path with no file, and expects a refusal each time. Both tests delete the file they wrote at the
 * end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/Recording.h"

using namespace Engine;

namespace {
// Per process: two checkouts may run their tests at the same time.
std::string TempFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)).string();
}
}  // namespace

TEST(Recording, RoundTripKeepsFrameStepsAndEvents) {
  std::string path = TempFile("bv_recording_test.jsonl");
  Recording header;
  header.seed = 42;
  header.level = 7;
  header.fromLevelStart = true;
  header.tutorial = false;
  std::string error;
  {
    // The inner scope destroys the Recorder before the file is loaded, so the writer is finished
    // by the time the reader opens it.
    Recorder r;
    ASSERT_TRUE(r.Open(path, header, error)) << error;
    r.AddFrame(1.0 / 60, {});
    r.AddFrame(1.0 / 60, {});
    // A step with many digits shows any rounding in the text form. The coordinates are exact in
    // binary, so the position can be compared with == after the round trip.
    r.AddFrame(0.0171234567891234, {{Engine::InputEvent::Kind::PointerDown, {100.5f, 200.25f}}});
    r.AddFrame(1.0 / 30, {});
    r.AddFrame(1.0 / 60, {{Engine::InputEvent::Kind::KeyDown, {}, Engine::Key::Back}});
  }
  Recording back;
  ASSERT_TRUE(LoadRecording(path, back, error)) << error;
  EXPECT_EQ(back.seed, 42u);
  EXPECT_EQ(back.level, 7);
  EXPECT_TRUE(back.fromLevelStart);
  EXPECT_FALSE(back.tutorial);
  ASSERT_EQ(back.frames.size(), 5u);
  EXPECT_EQ(back.frames[1].dt, 1.0 / 60);  // exact: steps are kept to the last bit
  EXPECT_EQ(back.frames[2].dt, 0.0171234567891234);
  ASSERT_EQ(back.frames[2].events.size(), 1u);
  EXPECT_EQ(back.frames[2].events[0].position, (Engine::Vec2{100.5f, 200.25f}));
  EXPECT_EQ(back.frames[3].dt, 1.0 / 30);
  EXPECT_EQ(back.frames[4].events[0].key, Engine::Key::Back);
  std::remove(path.c_str());
}

TEST(Recording, MalformedFilesAreRefusedWithTheLine) {
  // Each expected text is only a part of the error message. Where a second line is present the
  // header is well formed, so the refusal comes from that line; the last case breaks the header
  // itself with a string for a boolean.
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"", "empty recording"},
      {"{\"seed\":1}\n", "not a Brightvale recording"},
      {"{\"brightvale_recording\":1,\"seed\":1,\"level\":2}\nnot json\n", ":2: not a JSON object"},
      {"{\"brightvale_recording\":1,\"seed\":1,\"level\":2}\n{\"dt\":-1,\"n\":1}\n", "dt"},
      {"{\"brightvale_recording\":1,\"seed\":1,\"level\":2}\n{\"dt\":0.1,\"e\":[[\"x\",1,2]]}\n", "unknown event kind"},
      {"{\"brightvale_recording\":1,\"seed\":1,\"level\":2,\"tutorial\":\"no\"}\n",
       "\"tutorial\" must be true or false"},
  };
  std::string path = TempFile("bv_recording_bad.jsonl");
  for (auto& c : cases) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load. Opening it also truncates the file, which clears the previous case.
    std::ofstream(path) << c.text;
    Recording r;
    std::string error;
    EXPECT_FALSE(LoadRecording(path, r, error)) << c.text;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
  std::remove(path.c_str());
  std::string error;
  Recording r;
  // No test writes this name, so the open itself must fail. Only the refusal is checked, not its
  // message.
  EXPECT_FALSE(LoadRecording(TempFile("bv_no_such_recording.jsonl"), r, error));
}
