// Runs n tasks on up to `jobs` threads and hands their outputs on in task order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

namespace kerno {

// What one task made: its exit status and its two outputs, held until its turn.
struct Outcome {
    int status = 0;
    std::string out, err;
    std::string failure;  // what a task that threw said (status 1)
};

// Starts a thread running work; throws (std::system_error) when it cannot, as the
// std::jthread constructor does.
using StartWorker = std::function<std::jthread(std::function<void()> work)>;
std::jthread start_worker(std::function<void()> work);

// How far workers may run ahead of the emitter: a task starts only when fewer than
// RUN_AHEAD_PER_JOB x jobs tasks before it wait to be emitted. Workers need not wait for a
// slow task's turn to come, and memory stays bounded however many tasks there are.
inline constexpr std::size_t RUN_AHEAD_PER_JOB = 16;

// Runs task(index) for every index below count, up to jobs at once, and calls
// emit(index, outcome) for each in the order of index, on the calling thread, as each one's
// turn comes. At most RUN_AHEAD_PER_JOB x jobs finished outcomes are held at once, however
// many tasks there are. A task that throws gives status 1 with its
// message in failure. Workers that cannot start leave fewer workers; when none can start,
// no_worker(reason) is called first and every task is emitted undone (status 1, failure
// "not done"). Returns the worst status.
int run_ordered(std::size_t count, unsigned jobs, const std::function<Outcome(std::size_t)>& task,
                const std::function<void(std::size_t, Outcome&)>& emit,
                const std::function<void(const std::string& reason)>& no_worker = {},
                const StartWorker& start = start_worker);

}  // namespace kerno
