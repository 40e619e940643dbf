#include "core/batch/row_pool.h"

namespace larkvault {

namespace {

// Rows waiting that are worth waking a thread for: one wake serves them all, as a
// woken thread goes on taking rows until none waits.
constexpr std::size_t kRunRows = 8;

}  // namespace

TRowPool::TRowPool(std::size_t Workers, const TRowContext& Context) : m_context(Context), m_idle(Workers) {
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
    bool woke = false;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(&Job);
        woke = m_queue.size() >= kRunRows && WakeIdle();
    }
    if (woke) {
        m_wake.notify_one();
    }
}

void TRowPool::WakeOne() {
    bool woke = false;
    {
        const std::lock_guard lock(m_mutex);
        woke = WakeIdle();
    }
    if (woke) {
        m_wake.notify_one();
    }
}

bool TRowPool::WakeIdle() {
    if (m_queue.empty() || m_wakes >= m_idle) {
        return false;
    }
    ++m_wakes;
    return true;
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
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_wakes > 0; });
        if (m_stopping) {
            return;
        }
        --m_wakes;
        --m_idle;
        // Woken, the thread goes on taking rows beside the batch's thread until none waits.
        while (!m_stopping && !m_queue.empty()) {
            TRowJob* const job = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            RunTaken(*job, transformer);
            lock.lock();
        }
        ++m_idle;
    }
}

void TRowPool::RunTaken(TRowJob& Job, TRowTransformer& Transformer) {
    bool stopped = false;
    const TAESProgressEvent progress = [this, &Job, &stopped](bool& Cancel, std::int64_t, std::int64_t Max,
                                                              std::int64_t Position) {
        // A large file keeps this thread busy: the rows after it are worth another.
        if (Position == 0 && Max >= kRowWorthAThread) {
            WakeOne();
        }
        Job.Size.store(Max, std::memory_order_relaxed);
        Job.Position.store(Position, std::memory_order_relaxed);
        if (m_stop.load(std::memory_order_relaxed)) {
            Cancel = true;
            // A stop asked at the end of a file comes after the output is complete.
            stopped = Position < Max;
        }
    };
    Run(Job, Transformer, progress, stopped);
}

}  // namespace larkvault
