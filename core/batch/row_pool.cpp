#include "core/batch/row_pool.h"

namespace larkvault {

TRowPool::TRowPool(std::size_t Workers, const TRowContext& Context) : m_context(Context) {
    m_workers.reserve(Workers);
    for (std::size_t i = 0; i < Workers; ++i) {
        m_workers.emplace_back([this] { Work(); });
    }
}

TRowPool::~TRowPool() {
    Stop();
    m_workers.clear();  // joins
}

void TRowPool::Push(TRowJob& Job) {
    const std::lock_guard lock(m_mutex);
    m_queue.push_back(&Job);
}

void TRowPool::WakeOne() {
    {
        const std::lock_guard lock(m_mutex);
        if (m_queue.empty() || m_wakes >= m_workers.size()) {
            return;
        }
        ++m_wakes;
    }
    m_wake.notify_one();
}

bool TRowPool::WaitFinished(const TRowJob& Job, std::chrono::milliseconds Timeout) {
    std::unique_lock lock(m_mutex);
    return m_finished.wait_for(lock, Timeout,
                               [&Job] { return Job.Finished.load(std::memory_order_acquire); });
}

void TRowPool::Stop() {
    m_stop.store(true, std::memory_order_relaxed);
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
}

TRowJob* TRowPool::TakeQueued() {
    const std::lock_guard lock(m_mutex);
    if (m_stopping || m_queue.empty()) {
        return nullptr;
    }
    TRowJob* job = m_queue.front();
    m_queue.pop_front();
    return job;
}

void TRowPool::Run(TRowJob& Job, TRowTransformer& Transformer, const TAESProgressEvent& Progress,
                   bool& Stopped) {
    Job.Running.store(true, std::memory_order_relaxed);
    {
        TLogHold hold;
        Transformer.Transform(Job, Progress, Stopped);
        Job.HeldLog = hold.Take();
    }
    {
        // Under the lock, so that a waiter cannot miss it between its test and its wait.
        const std::lock_guard lock(m_mutex);
        Job.Finished.store(true, std::memory_order_release);
    }
    m_finished.notify_all();
}

void TRowPool::Work() {
    TRowTransformer transformer(m_context);
    for (;;) {
        TRowJob* job = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || (m_wakes > 0 && !m_queue.empty()); });
            if (m_stopping) {
                return;
            }
            --m_wakes;
            job = m_queue.front();
            m_queue.pop_front();
        }
        bool stopped = false;
        const TAESProgressEvent progress = [this, job, &stopped](bool& Cancel, std::int64_t, std::int64_t Max,
                                                                 std::int64_t Position) {
            // A large file keeps this thread busy: the rows after it are worth another.
            if (Position == 0 && Max >= kRowWorthAThread) {
                WakeOne();
            }
            job->Size.store(Max, std::memory_order_relaxed);
            job->Position.store(Position, std::memory_order_relaxed);
            if (m_stop.load(std::memory_order_relaxed)) {
                Cancel = true;
                // A stop asked at the end of a file comes after the output is complete.
                stopped = Position < Max;
            }
        };
        Run(*job, transformer, progress, stopped);
    }
}

}  // namespace larkvault
