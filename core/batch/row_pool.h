#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/batch/row_job.h"

namespace larkvault {

// The threads that transform a batch's rows beside each other. Rows are taken in
// the order they are pushed; the batch's thread commits them in list order and,
// rather than wait for the first, runs rows that no thread has taken yet itself.
// Only the batch's thread calls the pool.
class TRowPool final {
public:
    TRowPool(std::size_t Workers, const TRowContext& Context);
    // Stops the rows under way and waits for the threads: no job is touched after it.
    ~TRowPool();
    TRowPool(const TRowPool&) = delete;
    TRowPool& operator=(const TRowPool&) = delete;

    // Job must live until the pool is gone or Job is finished. A thread is woken
    // only once a run of rows waits: until then the batch's thread takes
    // them, as waking a thread for each small file costs more than the file.
    void Push(TRowJob& Job);
    // Wakes a thread for the rows waiting, if any wait and a thread is idle: called
    // when a file turns out large enough to be worth another thread.
    void WakeOne();
    // Waits at most Timeout for Job to be finished; whether it is.
    bool WaitFinished(const TRowJob& Job, std::chrono::milliseconds Timeout);
    // Rows under way stop at their next progress report (within one chunk) and no
    // row is taken any more.
    void Stop();
    // The next row no thread has taken, for the caller to run; null when none waits.
    TRowJob* TakeQueued();
    // Runs Job on the calling thread and marks it finished; Progress follows the file.
    void Run(TRowJob& Job, TRowTransformer& Transformer, const TAESProgressEvent& Progress, bool& Stopped);
    // Whether Stop() was called.
    bool Stopping() const { return m_stop.load(std::memory_order_relaxed); }

private:
    void Work();
    // Runs a row a thread of the pool took.
    void RunTaken(TRowJob& Job, TRowTransformer& Transformer);
    // Under the lock: counts a wake for an idle thread, if one is idle and rows wait;
    // whether it did, for the caller to notify once the lock is let go.
    bool WakeIdle();

    const TRowContext& m_context;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<TRowJob*> m_queue;
    // Threads not woken (all, at first), and the wakes not yet taken by one of them.
    std::size_t m_idle;
    std::size_t m_wakes = 0;
    bool m_stopping = false;
    // Read by the rows' progress reports without the lock.
    std::atomic<bool> m_stop{false};
    // Last: the threads start once everything above is ready.
    std::vector<std::jthread> m_workers;
};

}  // namespace larkvault
