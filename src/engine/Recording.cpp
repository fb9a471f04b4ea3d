/*
 * Writes a game's input to a file of JSON lines and reads such a file back into a Recording. Open
 * writes the header line; AddFrame then either lengthens a run of eventless frames held in memory,
 * or writes the pending run and a line for its own frame. Close writes the last run, so the file
 * is complete only after it. The first write error stays in error_, while LoadRecording stops at
 * the first bad line.
 */
#include "engine/Recording.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/FileRead.h"
#include "engine/Log.h"

namespace Engine {
namespace {

using nlohmann::json;

// LoadRecording compares against these same letters, so a code changed here must change there too,
// and recordings already written would no longer read the same.
const char* KindCode(Engine::InputEvent::Kind k) {
  switch (k) {
    case Engine::InputEvent::Kind::PointerDown:
      return "d";
    case Engine::InputEvent::Kind::PointerUp:
      return "u";
    case Engine::InputEvent::Kind::PointerMove:
      return "m";
    case Engine::InputEvent::Kind::KeyDown:
      return "k";
    case Engine::InputEvent::Kind::Wheel:
      return "w";
  }
  return "m";
}

}  // namespace

bool Recorder::Open(const std::string& path, const Recording& header, std::string& error) {
  path_ = path;
  error_.clear();
  out_.open(path, std::ios::trunc);
  if (!out_) {
    error = "cannot write the recording file " + path;
    return false;
  }
  json h = {
      {"brightvale_recording", 1}, {"seed", header.seed}, {"level", header.level}, {"level_file", header.levelFile}};
  // The flags are written only when they differ from what LoadRecording assumes for a missing key:
  // false for from_level_start, true for tutorial.
  if (header.fromLevelStart) h["from_level_start"] = true;
  if (!header.tutorial) h["tutorial"] = false;
  // The header is flushed at once, so a file that takes nothing (a full disk) is found now.
  out_ << h.dump() << "\n";
  out_.flush();
  Check();
  if (!error_.empty()) {
    error = error_;
    out_.close();
    return false;
  }
  return true;
}

// Keeps only the first failure: once error_ is set, later calls return at once, so a full disk
// logs one line rather than one per frame.
void Recorder::Check() {
  if (out_ || !error_.empty()) return;
  error_ =
      "could not write the recording file " + path_ + " (" + std::strerror(errno) + "); the recording is incomplete";
  Engine::Log::Error(error_);
}

// Does not flush or check the stream; a failed write shows at the next Check, because the stream
// stays failed.
void Recorder::FlushRun() {
  if (runCount_ == 0) return;
  out_ << json{{"dt", runDt_}, {"n", runCount_}}.dump() << "\n";
  runCount_ = 0;
}

void Recorder::AddFrame(double dt, const std::vector<Engine::InputEvent>& events) {
  if (!out_.is_open()) return;
  if (events.empty()) {
    // A run holds a single time step, compared exactly. Steps of 0.016, 0.016 and 0.02 write
    // {"dt":0.016,"n":2} and start a new run with a count of 1.
    if (runCount_ > 0 && runDt_ != dt) FlushRun();
    runDt_ = dt;
    ++runCount_;
    return;
  }
  // The pending run came before this frame and must reach the file first, or a replay would apply
  // the events too early.
  FlushRun();
  json e = json::array();
  for (auto& ev : events) {
    // A key is stored as its enum number, so renumbering Engine::Key changes what existing
    // recordings mean.
    if (ev.kind == Engine::InputEvent::Kind::KeyDown)
      e.push_back({KindCode(ev.kind), static_cast<int>(ev.key)});
    else
      e.push_back({KindCode(ev.kind), ev.position.x, ev.position.y});
  }
  out_ << json{{"dt", dt}, {"e", e}}.dump() << "\n";
  out_.flush();  // a crash report must hold the input up to the crash
  Check();
}

// May be called again, as the destructor does after an explicit Close: with the file no longer
// open it only repeats the result.
bool Recorder::Close() {
  if (out_.is_open()) {
    FlushRun();
    out_.flush();
    Check();
    out_.close();
    // Closing can fail too, so the stream is checked once more before the answer.
    Check();
  }
  return error_.empty();
}

bool LoadRecording(const std::string& path, Recording& out, std::string& error) {
  auto text = Engine::ReadFileBounded(path, Engine::kMaxRecordingBytes, error);
  if (!text) {
    error = "cannot read the recording file " + error;
    return false;
  }
  std::istringstream in(std::move(*text));
  std::string line;
  int lineNo = 0;
  bool header = false;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    json j = json::parse(line, nullptr, false);
    auto bad = [&](const std::string& what) {
      error = path + ":" + std::to_string(lineNo) + ": " + what;
      return false;
    };
    auto tooLong = [&] {
      return bad("the recording runs past " + std::to_string(kMaxRecordedFrames) + " frames (" +
                 std::to_string(kMaxRecordedFrames / 216000) + " hours at 60 frames a second)");
    };
    if (j.is_discarded() || !j.is_object()) return bad("not a JSON object");
    if (!header) {
      if (!j.contains("brightvale_recording")) return bad("not a Brightvale recording (no header line)");
      // A missing key becomes null here and fails the type test. So does a negative seed, as the
      // parser marks only non-negative integers as unsigned.
      if (!j.value("seed", json()).is_number_unsigned() || !j.value("level", json()).is_number_integer())
        return bad("the header needs \"seed\" and \"level\"");
      // Held in 64 bits until its range is checked, so a huge number is refused rather than cut
      // down to some other int.
      int64_t level = j["level"].get<int64_t>();
      if (level < 0 || level > 1'000'000) return bad("the header's \"level\" is out of range");
      json levelFile = j.value("level_file", json(""));
      if (!levelFile.is_string()) return bad("the header's \"level_file\" must be text");
      json fromStart = j.value("from_level_start", json(false)), tutorial = j.value("tutorial", json(true));
      if (!fromStart.is_boolean() || !tutorial.is_boolean())
        return bad("the header's \"from_level_start\" and \"tutorial\" must be true or false");
      out.fromLevelStart = fromStart.get<bool>();
      out.tutorial = tutorial.get<bool>();
      out.seed = j["seed"].get<uint64_t>();
      out.level = static_cast<int>(level);
      out.levelFile = levelFile.get<std::string>();
      header = true;
      continue;
    }
    if (!j.contains("dt") || !j["dt"].is_number() || !(j["dt"].get<double>() >= 0) || j["dt"].get<double>() > 3600)
      return bad("a frame needs a \"dt\" from 0 to 3600 seconds");
    double dt = j["dt"].get<double>();
    if (j.contains("n")) {
      // Capping n by itself first keeps the sum below from wrapping around. With 1,079,990 frames
      // held, an n of 10 still fits the limit of 1,080,000 and 11 does not.
      if (!j["n"].is_number_unsigned() || j["n"].get<uint64_t>() > kMaxRecordedFrames)
        return bad("bad frame count \"n\"");
      const uint64_t n = j["n"].get<uint64_t>();
      if (out.frames.size() + n > kMaxRecordedFrames) return tooLong();
      out.frames.insert(out.frames.end(), static_cast<size_t>(n), RecordedFrame{dt, {}});
      continue;
    }
    if (out.frames.size() + 1 > kMaxRecordedFrames) return tooLong();
    RecordedFrame f{dt, {}};
    if (!j.contains("e") || !j["e"].is_array()) return bad("a frame needs \"e\" (events) or \"n\"");
    for (auto& ev : j["e"]) {
      if (!ev.is_array() || ev.empty() || !ev[0].is_string()) return bad("bad event");
      std::string k = ev[0].get<std::string>();
      Engine::InputEvent e{Engine::InputEvent::Kind::PointerMove, {}};
      if (k == "k") {
        if (ev.size() != 2 || !ev[1].is_number_integer()) return bad("bad key event");
        int64_t key = ev[1].get<int64_t>();
        // Relies on Pause being the highest value in Key: a key added after it would be recorded
        // but refused here.
        if (key < 0 || key > static_cast<int64_t>(Engine::Key::Pause)) return bad("unknown key");
        e.kind = Engine::InputEvent::Kind::KeyDown;
        e.key = static_cast<Engine::Key>(key);
      } else {
        if (ev.size() != 3 || !ev[1].is_number() || !ev[2].is_number() || std::fabs(ev[1].get<double>()) > 1e7 ||
            std::fabs(ev[2].get<double>()) > 1e7)
          return bad("bad pointer event");
        if (k == "d")
          e.kind = Engine::InputEvent::Kind::PointerDown;
        else if (k == "u")
          e.kind = Engine::InputEvent::Kind::PointerUp;
        else if (k == "m")
          e.kind = Engine::InputEvent::Kind::PointerMove;
        else if (k == "w")
          e.kind = Engine::InputEvent::Kind::Wheel;
        else
          return bad("unknown event kind \"" + k + "\"");
        e.position = {ev[1].get<float>(), ev[2].get<float>()};
      }
      f.events.push_back(e);
    }
    out.frames.push_back(std::move(f));
  }
  // Only a file without a non-empty line gets here with no header; a header followed by no frames
  // is a valid recording.
  if (!header) {
    error = path + ": empty recording";
    return false;
  }
  return true;
}

}  // namespace Engine
