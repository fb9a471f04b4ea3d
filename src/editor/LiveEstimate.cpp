/*
 * Estimates how a level plays by running an external level checker in several child processes and
 * merging their reports. Restart writes the level to a temporary file and starts the workers, each
 * with a share of the games and its own pipes. The caller then calls Poll repeatedly; it reads
 * output without waiting and, once all workers have ended, lets Finish combine the results. Stop
 * ends a run early and cleans up, and both Restart and the destructor go through it.
 */
#include "editor/LiveEstimate.h"

#include "engine/InstallLayout.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace Editor {
namespace {

// Seconds on a clock that only moves forward, so setting the system time cannot distort a
// duration.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Takes a copy because it sorts. An even count gives the mean of the middle two: 1, 3, 5, 9 gives
// 4.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Reads what is there without waiting; false once the other end is closed.
bool Drain(int fd, std::string& into) {
  // The descriptor must be non-blocking, or the loop would hang once the pipe is empty.
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return false;
    return errno == EAGAIN || errno == EINTR;
  }
}

// The progress line's last "done/total games".
int GamesInProgress(const std::string& text) {
  // Works backwards from the last " games": in "played 12/50 games" it finds the slash, then the
  // space before it, and atoi reads 12 and stops at the slash. Without a match the result is 0.
  size_t at = text.rfind(" games");
  if (at == std::string::npos) return 0;
  size_t slash = text.rfind('/', at);
  size_t start = text.rfind(' ', slash);
  if (slash == std::string::npos || start == std::string::npos) return 0;
  return std::atoi(text.c_str() + start + 1);
}

}  // namespace

// The first match wins: the environment variable, the installed helper, a build beside the
// executable, then the path set at compile time.
std::string LiveEstimate::DefaultTool() {
  if (const char* env = std::getenv("BRIGHTVALE_LEVELS_TOOL"); env && *env) return env;
  if (auto installed = Engine::InstallLayout::InstalledHelper("brightvale-levels")) return installed->string();
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto beside = self.parent_path() / "tools/levels/brightvale-levels";
    if (std::filesystem::exists(beside, ec)) return beside.string();
  }
  return BV_LEVELS_TOOL;
}

int LiveEstimate::DefaultWorkers() {
  // One core stays with the game's frame.
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1
  // worker. 8 cores give 4.
  return std::clamp(cores - 1, 1, 4);
}

// No more workers than games, so each has at least one to play. The clamp reads games_, which must
// therefore be declared before workers_.
LiveEstimate::LiveEstimate(std::string tool, int games, int workers)
    : tool_(std::move(tool)), games_(std::max(1, games)), workers_(std::clamp(workers, 1, games_)) {}

LiveEstimate::~LiveEstimate() { Stop(); }

void LiveEstimate::Stop() {
  for (Worker& w : running_) {
    // A finished worker was already reaped by Poll, and its pid may belong to another process by
    // now, so it must not be killed. The others are waited for so that no zombie remains.
    if (!w.finished && w.pid > 0) {
      kill(w.pid, SIGKILL);
      waitpid(w.pid, nullptr, 0);
    }
    if (w.out >= 0) close(w.out);
    if (w.err >= 0) close(w.err);
  }
  running_.clear();
  if (!levelFile_.empty()) {
    std::error_code ec;
    std::filesystem::remove(levelFile_, ec);
    levelFile_.clear();
  }
  if (state_ == State::Running) state_ = State::Idle;
}

void LiveEstimate::Restart(const LevelData& level) {
  Stop();
  result_ = {};
  error_.clear();
  // The process id separates two running editors, the generation two runs of one editor.
  levelFile_ = (std::filesystem::temp_directory_path() /
                ("bv-editor-" + std::to_string(getpid()) + "-" + std::to_string(++generation_) + ".json"))
                   .string();
  {
    std::ofstream out(levelFile_, std::ios::trunc);
    out << ToJson(level).dump();
    if (!out.flush()) {
      state_ = State::Failed;
      error_ = "cannot write " + levelFile_;
      return;
    }
  }
  if (access(tool_.c_str(), X_OK) != 0) {
    state_ = State::Failed;
    error_ = "the level checker is not built: " + tool_;
    return;
  }
  startedAt_ = Now();
  state_ = State::Running;
  for (int i = 0; i < workers_; ++i) {
    // The remainder goes to the first workers: 50 games on 4 workers are 13, 13, 12 and 12.
    const int games = games_ / workers_ + (i < games_ % workers_ ? 1 : 0);
    int out[2], err[2];
    // Close-on-exec keeps a worker from inheriting another worker's pipes; a write end held there
    // would delay the end of file Poll waits for. The dup2 copies on 1 and 2 stay open.
    if (pipe2(out, O_CLOEXEC) != 0) break;
    if (pipe2(err, O_CLOEXEC) != 0) {
      close(out[0]), close(out[1]);
      break;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // Each worker plays its own games: seeds do not overlap. The bot alone: the estimate is its
    // win rate and the player models would double the wait.
    std::vector<std::string> args = {
        tool_,      "--file", levelFile_, "-k", std::to_string(games), "--seed", std::to_string(1 + i),
        "--player", "bot",    "--json"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change or go away before the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Worker w;
    const int rc = posix_spawn(&w.pid, tool_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its write ends, or Drain would never see the end of the output.
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
      close(out[0]), close(err[0]);
      continue;
    }
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    w.out = out[0];
    w.err = err[0];
    running_.push_back(std::move(w));
  }
  // The run goes on with the workers that did start; it fails only if there are none.
  if (running_.empty()) {
    state_ = State::Failed;
    error_ = "the level checker could not be started: " + tool_;
  }
}

int LiveEstimate::GamesDone() const {
  if (state_ == State::Done) return result_.games;
  int done = 0;
  for (const Worker& w : running_) done += w.gamesDone;
  return done;
}

void LiveEstimate::Poll() {
  if (state_ != State::Running) return;
  bool all = true;
  for (Worker& w : running_) {
    if (w.finished) continue;
    const bool outOpen = Drain(w.out, w.stdoutText);
    Drain(w.err, w.stderrText);
    w.gamesDone = GamesInProgress(w.stderrText);
    // Trimmed after counting; the tail is enough for the next count and for the error text in
    // Finish.
    if (w.stderrText.size() > 8192) w.stderrText.erase(0, w.stderrText.size() - 1024);
    if (!outOpen) {
      int status = 0;
      // The output can close shortly before the process ends. Then waitpid returns 0 and the next
      // Poll tries again.
      if (waitpid(w.pid, &status, WNOHANG) == w.pid) {
        w.finished = true;
        w.status = status;
        continue;
      }
    }
    all = false;
  }
  if (all) Finish();
}

// Sleeps until a worker has output, a pipe closes or the time is up, and reads nothing itself;
// Poll does that. A negative timeout counts as 0.
void LiveEstimate::WaitForReport(double timeoutSeconds) {
  std::vector<pollfd> fds;
  for (const Worker& w : running_) {
    if (w.finished) continue;
    fds.push_back({w.out, POLLIN, 0});
    fds.push_back({w.err, POLLIN, 0});
  }
  if (fds.empty()) return;
  ::poll(fds.data(), fds.size(), static_cast<int>(std::max(0.0, timeoutSeconds) * 1000));
}

// A worker with an unusable report is skipped and the others still count. Scores and moves left
// are pooled before the median is taken, as medians of parts cannot be combined.
void LiveEstimate::Finish() {
  std::vector<double> lefts;
  for (Worker& w : running_) {
    auto doc = nlohmann::json::parse(w.stdoutText, nullptr, false);
    // Exit status 1 only says "never won"; the table is there either way.
    if (doc.is_discarded() || !doc.is_array() || doc.empty()) {
      error_ = "the level checker failed";
      // The search starts before the final newline, so it finds the start of the last line and not
      // the empty text after it.
      size_t line = w.stderrText.find_last_of('\n', w.stderrText.size() >= 2 ? w.stderrText.size() - 2 : 0);
      std::string last = w.stderrText.substr(line == std::string::npos ? 0 : line + 1);
      if (!last.empty()) error_ += ": " + last;
      continue;
    }
    const auto& row = doc[0];
    if (!row.value("load_error", std::string()).empty()) {
      error_ = row.value("load_error", std::string());
      continue;
    }
    result_.games += row.value("games", 0);
    result_.wins += row.value("wins", 0);
    result_.stuck += row.value("stuck_games", 0);
    for (double s : row.value("scores", std::vector<double>())) result_.scores.push_back(s);
    for (double l : row.value("moves_left", std::vector<double>())) lefts.push_back(l);
  }
  result_.medianScore = Median(result_.scores);
  result_.medianLeft = Median(lefts);
  result_.seconds = Now() - startedAt_;
  for (Worker& w : running_) {
    close(w.out);
    close(w.err);
  }
  running_.clear();
  std::error_code ec;
  std::filesystem::remove(levelFile_, ec);
  levelFile_.clear();
  // One game from any worker is enough for a result.
  state_ = result_.games > 0 ? State::Done : State::Failed;
  if (state_ == State::Failed && error_.empty()) error_ = "no game was played";
}

}  // namespace Editor
