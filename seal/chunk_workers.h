#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace larkvault {

// Threads that seal or open the chunks of one batch at a time: the caller and up to
// `threads` - 1 helpers started once per file, each with a number of its own (0 is
// the caller) so that it can keep its own cipher context.
class TChunkWorkers final {
public:
    explicit TChunkWorkers(unsigned threads);
    ~TChunkWorkers();
    TChunkWorkers(const TChunkWorkers&) = delete;
    TChunkWorkers& operator=(const TChunkWorkers&) = delete;

    unsigned Threads() const { return static_cast<unsigned>(m_helpers.size()) + 1; }

    // Calls job(worker, index) once for every index below `count`, spread over the
    // threads, and returns when all are done. Raises what a call raised (the one of
    // the lowest index when several did).
    void Run(std::size_t count, const std::function<void(unsigned worker, std::size_t index)>& job);

private:
    void HelperLoop(unsigned worker);
    // Takes indices of the current batch until none is left.
    void TakeIndices(unsigned worker);

    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(unsigned, std::size_t)>* m_job = nullptr;
    std::size_t m_count = 0;
    std::size_t m_next = 0;
    std::size_t m_busyHelpers = 0;
    std::size_t m_batch = 0;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::size_t m_failedIndex = 0;
};

}  // namespace larkvault
