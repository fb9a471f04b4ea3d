// The live difficulty estimate: the level checker's bot plays the level being edited in worker
// processes (the board runs on one runtime per process, with process-wide state), so the frame
// never waits for it. Restart() stops the running workers and starts new ones on the new level;
// Poll() once a frame reads what they have reported so far.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "editor/LevelDocument.h"

namespace Editor {

struct EstimateResult {
  int games = 0, wins = 0, stuck = 0;
  double medianScore = 0, medianLeft = 0;
  std::vector<double> scores;  // every game's final score
  double seconds = 0;          // from the start to the last worker's report
};

class LiveEstimate {
 public:
  enum class State { Idle, Running, Done, Failed };

  // tool: the level checker's program; games: games per estimate, shared out over the workers.
  explicit LiveEstimate(std::string tool = DefaultTool(), int games = 80, int workers = DefaultWorkers());
  ~LiveEstimate();
  LiveEstimate(const LiveEstimate&) = delete;
  LiveEstimate& operator=(const LiveEstimate&) = delete;

  void Restart(const LevelData& level);
  void Stop();
  void Poll();
  // Blocks until a worker has something to report (output, or its end) or timeoutSeconds pass:
  // for a caller without a frame loop (a test), in place of polling on a timer.
  void WaitForReport(double timeoutSeconds);

  State GetState() const { return state_; }
  int GamesDone() const;
  int GamesTotal() const { return games_; }
  const EstimateResult& Result() const { return result_; }
  const std::string& Error() const { return error_; }

  // $BRIGHTVALE_LEVELS_TOOL, else brightvale-levels next to the running program's build, else the
  // build this was compiled in.
  static std::string DefaultTool();
  static int DefaultWorkers();

 private:
  struct Worker {
    pid_t pid = -1;
    int out = -1, err = -1;
    std::string stdoutText, stderrText;
    int gamesDone = 0;
    bool finished = false;
    int status = 0;
  };
  void Finish();
  std::string tool_;
  int games_, workers_;
  std::vector<Worker> running_;
  std::string levelFile_;
  int generation_ = 0;
  double startedAt_ = 0;
  State state_ = State::Idle;
  EstimateResult result_;
  std::string error_;
};

}  // namespace Editor
