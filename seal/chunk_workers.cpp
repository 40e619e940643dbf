/*
 * Runs one batch of indexed jobs at a time on the calling thread plus helpers started once. Run
 * publishes the job, the count and a new batch number under the mutex, works as worker 0, and
 * waits until every helper has reported the batch done. All threads pull indices from one shared
 * counter. The destructor stops and joins the helpers.
 */
#include "seal/chunk_workers.h"

namespace larkvault {

TChunkWorkers::TChunkWorkers(unsigned threads) {
    const unsigned helpers = threads > 1 ? threads - 1 : 0;
    m_helpers.reserve(helpers);
    try {
        // Worker 0 is the thread calling Run, so helpers are numbered from 1.
        for (unsigned worker = 1; worker <= helpers; ++worker) {
            m_helpers.emplace_back([this, worker] { HelperLoop(worker); });
        }
    } catch (...) {
        // Fewer helpers than asked still do the work; the caller is always one.
        if (m_helpers.empty()) {
            throw;
        }
    }
}

TChunkWorkers::~TChunkWorkers() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& helper : m_helpers) {
        helper.join();
    }
}

void TChunkWorkers::Run(std::size_t count, const std::function<void(unsigned, std::size_t)>& job) {
    {
        std::lock_guard lock(m_mutex);
        m_job = &job;
        m_count = count;
        m_next = 0;
        m_failure = nullptr;
        // Counts every helper, awake or not; each one will see the new batch number and report
        // back once.
        m_busyHelpers = m_helpers.size();
        ++m_batch;
    }
    m_wake.notify_all();
    TakeIndices(0);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_busyHelpers == 0; });
    // Cleared only after every helper is done, since it points at the caller's function.
    m_job = nullptr;
    if (m_failure) {
        std::rethrow_exception(m_failure);
    }
}

void TChunkWorkers::TakeIndices(unsigned worker) {
    for (;;) {
        std::size_t index = 0;
        const std::function<void(unsigned, std::size_t)>* job = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_next >= m_count) {
                return;
            }
            index = m_next++;
            job = m_job;
        }
        try {
            (*job)(worker, index);
        } catch (...) {
            std::lock_guard lock(m_mutex);
            // A failure does not stop the remaining indices; it only replaces a kept failure from
            // a higher index.
            if (!m_failure || index < m_failedIndex) {
                m_failure = std::current_exception();
                m_failedIndex = index;
            }
        }
    }
}

void TChunkWorkers::HelperLoop(unsigned worker) {
    std::size_t seenBatch = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || m_batch != seenBatch; });
            if (m_stopping) {
                return;
            }
            seenBatch = m_batch;
        }
        TakeIndices(worker);
        {
            std::lock_guard lock(m_mutex);
            --m_busyHelpers;
        }
        m_done.notify_one();
    }
}

}  // namespace larkvault
