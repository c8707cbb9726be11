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
namespace {

using Task = std::function<Outcome(std::size_t)>;
using Emit = std::function<void(std::size_t, Outcome&)>;

// One run of count tasks on up to jobs workers. A worker takes the next task when its turn
// comes (fewer than ahead_ tasks before it wait to be emitted), runs it and files its outcome;
// the calling thread emits the outcomes in order. Threads are woken only when they can go
// on: the emitter, waiting for an outcome, once it is filed and batch_ outcomes from it on are
// (or all are), so that it emits them in one go rather than waking for each; a worker,
// waiting for its turn, once the emitter has made room. However the run ends, the workers
// take no further task and stop waiting before they are joined.
class OrderedRun {
public:
    OrderedRun(std::size_t count, unsigned jobs, const Task& task)
        : count_(count),
          jobs_(std::max(1u, jobs)),
          ahead_(RUN_AHEAD_PER_JOB * jobs_),
          batch_(ahead_ / 2),
          task_(task),
          outcomes_(count) {}
    ~OrderedRun() { let_go(); }  // then the workers, the last member, are joined

    // Starts up to jobs workers (no more than there are tasks); the reason the first that
    // could not start gave, or empty. Fewer workers take the tasks in turn all the same.
    std::string start_workers(const StartWorker& start);
    bool has_workers() const { return !workers_.empty(); }
    // Emits every outcome in order as it comes; the worst status.
    int emit_in_order(const Emit& emit);
    // Emits every task undone (status 1, "not done"), for a run with no worker.
    int emit_undone(const Emit& emit) const;

private:
    void work();
    std::optional<std::size_t> take_next();
    Outcome run_one(std::size_t index) const;
    bool emitter_may_go_on(std::size_t index) const;
    void finish_one(std::size_t index, Outcome outcome);
    Outcome wait_for(std::size_t index);
    void let_go();

    const std::size_t count_;
    const unsigned jobs_;
    const std::size_t ahead_;  // how many tasks may wait to be emitted
    const std::size_t batch_;  // how many outcomes the waiting emitter is woken for
    const Task& task_;
    std::vector<std::optional<Outcome>> outcomes_;  // under mutex_, each until emitted
    std::mutex mutex_;
    std::condition_variable filed_;  // the emitter's wait can end
    std::condition_variable room_;   // a waiting worker's turn may have come
    std::atomic<std::size_t> next_{0};
    // Under mutex_: the tasks emitted (all before this index), the outcomes filed so far,
    // the index the emitter waits for (when it waits) and the workers waiting for their turn.
    std::size_t emitted_ = 0, filed_count_ = 0, awaited_ = 0, waiting_workers_ = 0;
    bool emitter_waits_ = false;
    std::vector<std::jthread> workers_;
};

std::string OrderedRun::start_workers(const StartWorker& start) {
    const std::size_t wanted = std::min<std::size_t>(jobs_, count_);
    workers_.reserve(wanted);
    for (std::size_t started = 0; started < wanted; ++started) {
        try {
            workers_.push_back(start([this] { work(); }));
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    return {};
}

void OrderedRun::work() {
    while (const std::optional<std::size_t> index = take_next()) finish_one(*index, run_one(*index));
}

// The next task, once fewer than ahead_ tasks before it wait to be emitted; none when all
// are taken.
std::optional<std::size_t> OrderedRun::take_next() {
    const std::size_t index = next_++;
    if (index >= count_) return std::nullopt;
    std::unique_lock lock(mutex_);
    if (index >= emitted_ + ahead_) {
        ++waiting_workers_;
        room_.wait(lock, [&] { return index < emitted_ + ahead_; });
        --waiting_workers_;
    }
    return index;
}

// A task that throws gives status 1 with its message.
Outcome OrderedRun::run_one(std::size_t index) const {
    try {
        return task_(index);
    } catch (const std::exception& e) {
        Outcome failed;
        failed.status = 1;
        failed.failure = e.what();
        return failed;
    }
}

// Whether the emitter, waiting for index, may go on: its outcome is filed, and so are batch_
// outcomes from it on (every one before it is), or every outcome there will be. Under mutex_.
bool OrderedRun::emitter_may_go_on(std::size_t index) const {
    return outcomes_[index].has_value() && (filed_count_ >= index + batch_ || filed_count_ == count_);
}

void OrderedRun::finish_one(std::size_t index, Outcome outcome) {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        outcomes_[index] = std::move(outcome);
        ++filed_count_;
        wake = emitter_waits_ && emitter_may_go_on(awaited_);
    }
    if (wake) filed_.notify_one();
}

// Takes the outcome of index, waiting for it (and for a batch after it) when it is not
// filed yet; the tasks after it may then start.
Outcome OrderedRun::wait_for(std::size_t index) {
    Outcome outcome;
    bool wake = false;
    {
        std::unique_lock lock(mutex_);
        if (!outcomes_[index].has_value()) {
            awaited_ = index;
            emitter_waits_ = true;
            filed_.wait(lock, [&] { return emitter_may_go_on(index); });
            emitter_waits_ = false;
        }
        outcome = std::move(*outcomes_[index]);
        outcomes_[index].reset();
        emitted_ = index + 1;
        wake = waiting_workers_ > 0;
    }
    if (wake) room_.notify_all();
    return outcome;
}

int OrderedRun::emit_in_order(const Emit& emit) {
    int status = 0;
    for (std::size_t index = 0; index < count_; ++index) {
        Outcome outcome = wait_for(index);
        status = std::max(status, outcome.status);
        emit(index, outcome);
    }
    return status;
}

int OrderedRun::emit_undone(const Emit& emit) const {
    for (std::size_t index = 0; index < count_; ++index) {
        Outcome undone;
        undone.status = 1;
        undone.failure = "not done";
        emit(index, undone);
    }
    return count_ > 0 ? 1 : 0;
}

void OrderedRun::let_go() {
    next_ = count_;
    {
        const std::lock_guard lock(mutex_);
        emitted_ = count_;
    }
    room_.notify_all();
}

}  // namespace

std::jthread start_worker(std::function<void()> work) { return std::jthread(std::move(work)); }

int run_ordered(std::size_t count, unsigned jobs, const Task& task, const Emit& emit,
                const std::function<void(const std::string& reason)>& no_worker, const StartWorker& start) {
    OrderedRun run(count, jobs, task);
    const std::string start_failure = run.start_workers(start);
    if (run.has_workers() || count == 0) return run.emit_in_order(emit);
    if (no_worker) no_worker(start_failure);
    return run.emit_undone(emit);
}

}  // namespace kerno
