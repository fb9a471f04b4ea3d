// Input recording and replay. A recording holds the seed, the level and, for every frame, its
// time step and the input events applied in it, so a replay gives the same game whatever the
// window's frame times were. One JSON object per line:
//   {"brightvale_recording":1,"seed":42,"level":3,"level_file":""}   (a bot's game adds
//   "from_level_start":true,"tutorial":false)
//   {"f":17,"dt":0.016666666666666666,"e":[["d",360.0,640.0]]}      (d/u/m = pointer down/up/move, k = key)
// Frames without events are written as runs: {"dt":0.0166..,"n":12}.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Input.h"

namespace Engine {

struct RecordedFrame {
  double dt = 0;
  std::vector<Engine::InputEvent> events;
};

struct Recording {
  uint64_t seed = 0;
  int level = 0;
  std::string levelFile;
  // The level checker's bot records from the level's start (its first frame follows the start of
  // play), on a board without the tutorial; the game records from the process's first frame.
  bool fromLevelStart = false;
  bool tutorial = true;
  std::vector<RecordedFrame> frames;
};

class Recorder {
 public:
  // Opens the file and writes the header; false (with a message in error) when it cannot.
  bool Open(const std::string& path, const Recording& header, std::string& error);
  void AddFrame(double dt, const std::vector<Engine::InputEvent>& events);
  // Writes what is left and closes; false when any write of the recording failed (a full disk).
  bool Close();
  ~Recorder() { Close(); }
  // The first failed write ("" while every write went through); the recording is incomplete.
  const std::string& Error() const { return error_; }

 private:
  void FlushRun();
  void Check();
  std::ofstream out_;
  std::string path_;
  std::string error_;
  double runDt_ = 0;
  int runCount_ = 0;
};

// The most frames a recording may hold: 5 hours at 60 frames a second (a replay plays every one).
inline constexpr uint64_t kMaxRecordedFrames = 5 * 216000;

// Reads a recording; false with a message naming the line when the file is missing or malformed,
// is not a regular file of at most Engine::kMaxRecordingBytes, or holds more than
// kMaxRecordedFrames frames.
bool LoadRecording(const std::string& path, Recording& out, std::string& error);

}  // namespace Engine
