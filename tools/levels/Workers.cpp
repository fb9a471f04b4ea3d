/*
 * Spreads jobs over forked processes and gathers their rows through one pipe per worker, and draws
 * the progress bar. A worker writes lines of text: "g" for a tick, or a JSON object with the job's
 * index and row. The parent reads until each pipe ends, calls onTick for the ticks and puts each
 * row at its index, then collects the exit statuses. With one worker or one job it all runs in the
 * calling process.
 */
#include "levels/Workers.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace LevelCheck {

bool RunInWorkers(size_t jobCount, int workerCount,
                  const std::function<nlohmann::json(size_t, const std::function<void()>&)>& job,
                  const std::function<void()>& onTick, std::vector<nlohmann::json>& rows) {
  rows.assign(jobCount, nullptr);
  if (workerCount <= 1 || jobCount <= 1) {
    for (size_t i = 0; i < jobCount; ++i) rows[i] = job(i, onTick);
    return true;
  }
  struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string buffer;
  };
  std::vector<Worker> workers;
  // Text still buffered at the fork would be copied into each child and could come out twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const size_t count = std::min(static_cast<size_t>(workerCount), jobCount);
  for (size_t j = 0; j < count; ++j) {
    int fds[2];
    if (pipe(fds) != 0) {
      std::perror("brightvale-levels: pipe");
      return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
      std::perror("brightvale-levels: fork");
      return false;
    }
    if (pid == 0) {
      close(fds[0]);
      FILE* out = fdopen(fds[1], "w");
      // With 3 workers and 8 jobs, worker 1 runs jobs 1, 4 and 7.
      for (size_t i = j; i < jobCount; i += count) {
        nlohmann::json row = job(i, [out] {
          std::fputs("g\n", out);
          std::fflush(out);
        });
        nlohmann::json line = {{"index", i}, {"row", row}};
        std::fprintf(out, "%s\n", line.dump().c_str());
        std::fflush(out);
      }
      std::fclose(out);
      // Leaves without running the exit handlers and static destructors copied from the parent;
      // the stream is closed first, as _Exit need not flush it.
      std::_Exit(0);
    }
    // The pipe ends for the reader when no process holds its write end, so the parent drops its
    // copy, and does so before the next fork can copy it.
    close(fds[1]);
    workers.push_back({pid, fds[0], {}});
  }
  size_t open = workers.size();
  while (open > 0) {
    std::vector<pollfd> polls;
    for (auto& w : workers)
      if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
    if (poll(polls.data(), polls.size(), -1) < 0) continue;
    for (auto& w : workers) {
      if (w.fd < 0) continue;
      char chunk[4096];
      ssize_t n = read(w.fd, chunk, sizeof chunk);
      if (n < 0) continue;
      if (n == 0) {
        close(w.fd);
        w.fd = -1;
        --open;
        continue;
      }
      w.buffer.append(chunk, static_cast<size_t>(n));
      size_t nl;
      // A read may stop in the middle of a line; the rest waits in the buffer for the next chunk.
      while ((nl = w.buffer.find('\n')) != std::string::npos) {
        std::string line = w.buffer.substr(0, nl);
        w.buffer.erase(0, nl + 1);
        if (line == "g") {
          onTick();
          continue;
        }
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("index") || !j.contains("row")) continue;
        const size_t index = j.at("index").get<size_t>();
        if (index < rows.size()) rows[index] = std::move(j.at("row"));
      }
    }
  }
  bool ok = true;
  for (auto& w : workers) {
    int status = 0;
    // Waiting comes after the pipes have ended, so no worker is still blocked on a full one.
    waitpid(w.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  }
  if (!ok) std::fprintf(stderr, "\nbrightvale-levels: a worker process failed\n");
  return ok;
}

void Progress(int done, int total, const char* what) {
  // Redrawn when the per-mille figure moves: a line per game would flood a log.
  static int shown = -1;
  // 37 of 5000 games gives 7 and 40 gives 8, so the bar is redrawn at the 40th. A total of 0
  // counts as finished.
  const int mille = total ? static_cast<int>(1000LL * std::min(done, total) / total) : 1000;
  if (mille == shown && done < total) return;
  // Back to -1 at the end, so that the next bar starts afresh.
  shown = done >= total ? -1 : mille;
  const int width = 40;
  int filled = total ? done * width / total : width;
  filled = std::min(filled, width);
  std::fprintf(stderr, "\r[%s%s] %d/%d %s", std::string(filled, '#').c_str(), std::string(width - filled, '.').c_str(),
               done, total, what);
  if (done >= total) std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

}  // namespace LevelCheck
