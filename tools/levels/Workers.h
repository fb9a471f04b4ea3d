// The level tools' worker processes: the engine runs one runtime per process, so jobs run in
// forked workers, job i in worker i mod workers. Each job reports a tick per finished game (for
// progress) and one JSON row; rows come back in job order, so the result does not depend on the
// number of workers.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

namespace LevelCheck {

// job(i, tick) runs in a worker and returns row i. onTick runs in the calling process. False when
// a worker could not be started or died (its rows stay null).
bool RunInWorkers(size_t jobCount, int workers,
                  const std::function<nlohmann::json(size_t, const std::function<void()>&)>& job,
                  const std::function<void()>& onTick, std::vector<nlohmann::json>& rows);

// A progress bar on stderr: "[####....] done/total what".
void Progress(int done, int total, const char* what = "games");

}  // namespace LevelCheck
