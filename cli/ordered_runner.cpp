// The ordered runner: worker threads that take tasks in turn, and the emitter that waits
// for each outcome in order.
#include "cli/ordered_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kerno {

std::jthread start_worker(std::function<void()> work) { return std::jthread(std::move(work)); }

int run_ordered(std::size_t n, unsigned jobs, const std::function<Outcome(std::size_t)>& task,
                const std::function<void(std::size_t, Outcome&)>& emit,
                const std::function<void(const std::string& reason)>& no_worker, const StartWorker& start) {
    jobs = std::max(1u, jobs);
    std::vector<std::optional<Outcome>> outcomes(n);
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    std::size_t emitted = 0;  // under mutex
    const auto work = [&] {
        for (std::size_t i = next++; i < n; i = next++) {
            {
                std::unique_lock lock(mutex);
                finished.wait(lock, [&] { return i < emitted + jobs; });
            }
            Outcome r;
            try {
                r = task(i);
            } catch (const std::exception& e) {
                r = Outcome{};
                r.status = 1;
                r.failure = e.what();
            }
            {
                const std::lock_guard lock(mutex);
                outcomes[i] = std::move(r);
            }
            finished.notify_all();
        }
    };
    std::vector<std::jthread> workers;
    // However this function ends, the workers take no further task and stop waiting before
    // they are joined (the jthreads, destroyed after this, join).
    struct LetGo {
        std::atomic<std::size_t>& next;
        std::size_t& emitted;
        std::mutex& mutex;
        std::condition_variable& finished;
        std::size_t n;
        ~LetGo() {
            next = n;
            {
                const std::lock_guard lock(mutex);
                emitted = n;
            }
            finished.notify_all();
        }
    };
    const LetGo let_go{next, emitted, mutex, finished, n};
    const std::size_t wanted = std::min<std::size_t>(jobs, n);
    workers.reserve(wanted);
    std::string start_failure;
    for (std::size_t t = 0; t < wanted; ++t) {
        try {
            workers.push_back(start(work));
        } catch (const std::exception& e) {
            // Fewer workers take the tasks in turn all the same.
            start_failure = e.what();
            break;
        }
    }
    if (workers.empty() && n > 0) {
        if (no_worker) no_worker(start_failure);
        for (std::size_t i = 0; i < n; ++i) {
            Outcome undone;
            undone.status = 1;
            undone.failure = "not done";
            emit(i, undone);
        }
        return 1;
    }

    int status = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Outcome r;
        {
            std::unique_lock lock(mutex);
            finished.wait(lock, [&] { return outcomes[i].has_value(); });
            r = std::move(*outcomes[i]);
            outcomes[i].reset();
            emitted = i + 1;
        }
        finished.notify_all();
        status = std::max(status, r.status);
        emit(i, r);
    }
    return status;
}

}  // namespace kerno
