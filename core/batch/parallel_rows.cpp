// The scheduler of a batch whose rows run beside each other: rows are planned
// ahead onto the row pool's threads and committed in list order.
#include <chrono>
#include <deque>
#include <memory>

#include "core/batch/batch_run.h"
#include "core/batch/row_pool.h"
#include "core/files/path_text.h"
#include "core/text/messages.h"

namespace larkvault {

namespace {

// While rows run beside each other, how often the batch's thread looks at the
// front end's stop and shows the progress when no row finishes meanwhile.
constexpr std::chrono::milliseconds kPollInterval{5};

// Rows planned ahead of the first unfinished one, per job: enough to keep every job
// busy while the batch's thread commits, and small rows coming to a woken thread in
// runs; few enough that the outputs waiting for their turn hold little (a
// descriptor or two each).
constexpr std::size_t kRowsAheadPerJob = 16;

}  // namespace

void TBatchRun::ShowRunningRows(const std::deque<std::unique_ptr<TRowJob>>& Jobs, TRunState& State) {
    if (Jobs.empty()) {
        return;
    }
    std::size_t more = 0;
    for (std::size_t i = 1; i < Jobs.size(); ++i) {
        if (Jobs[i]->Running.load(std::memory_order_relaxed) &&
            !Jobs[i]->Finished.load(std::memory_order_relaxed)) {
            ++more;
        }
    }
    const TRowJob& first = *Jobs.front();
    if (first.Index == State.ShownFirst && more == State.ShownMore) {
        return;
    }
    State.ShownFirst = first.Index;
    State.ShownMore = more;
    const std::string name(FileNameOfPath(first.Row->FileName));
    m_observer->SetFileMsg(more == 0 ? FormatMsg(SCnLangFmtFileMsg, {name})
                                     : FormatMsg(SCnLangFmtFileMsgMore, {name, more}));
}

void TBatchRun::ReportProgress(const std::deque<std::unique_ptr<TRowJob>>& Jobs, TRunState& State) {
    TBatchProgress now;
    now.BytesDone = State.BytesCommitted;
    now.RowsDone = State.Done;
    now.FirstUnfinished = State.Done;
    for (const std::unique_ptr<TRowJob>& job : Jobs) {
        now.BytesDone += job->Position.load(std::memory_order_relaxed);
        if (job->Running.load(std::memory_order_relaxed) && !job->Finished.load(std::memory_order_relaxed)) {
            ++now.Running;
        }
    }
    if (!Jobs.empty()) {
        now.FirstPosition = Jobs.front()->Position.load(std::memory_order_relaxed);
        now.FirstSize = Jobs.front()->Size.load(std::memory_order_relaxed);
    }
    m_observer->BatchProgress(now);
    if (State.ShowsFileLine) {
        ShowRunningRows(Jobs, State);
    }
}

void TBatchRun::RunBesideEachOther(const std::vector<TFileRow>& Rows, const TBatchRule& Rule,
                                   TRunState& State) {
    // Before the pool: the pool's threads are stopped and gone before any job is dropped.
    std::deque<std::unique_ptr<TRowJob>> jobs;
    // The batch's thread runs rows too, so the pool has one thread fewer than the jobs.
    TRowPool pool(static_cast<std::size_t>(m_jobs - 1), State.Context);
    TRowTransformer transformer(State.Context);
    TRowJob* running = nullptr;
    bool stopped = false;
    auto lastShown = std::chrono::steady_clock::now();
    // A row the batch's thread runs itself: the front end's stop is read right here.
    const TAESProgressEvent progress = [&](bool& Cancel, std::int64_t, std::int64_t Max,
                                           std::int64_t Position) {
        // A large file keeps this thread busy: the rows after it are worth another.
        if (Position == 0 && Max >= kRowWorthAThread) {
            pool.WakeOne();
        }
        running->Size.store(Max, std::memory_order_relaxed);
        running->Position.store(Position, std::memory_order_relaxed);
        if (m_observer->CancelRequested()) {
            pool.Stop();
        }
        if (pool.Stopping()) {
            Cancel = true;
            // A stop asked at the end of a file comes after the output is complete.
            stopped = Position < Max;
            return;
        }
        if (const auto now = std::chrono::steady_clock::now(); now - lastShown >= kPollInterval) {
            lastShown = now;
            ReportProgress(jobs, State);
        }
    };
    const std::size_t ahead = kRowsAheadPerJob * static_cast<std::size_t>(m_jobs);
    std::size_t planned = State.Done;
    // A restored output takes its name when it is committed; the rows after it are
    // named only then, so that they are named as one row after another would be.
    bool waitForRestore = false;
    while (State.Done < State.Total) {
        while (!waitForRestore && planned < State.Total && jobs.size() < ahead) {
            auto job = std::make_unique<TRowJob>();
            PlanJob(*job, planned++, Rows, Rule);
            waitForRestore = job->Decision.Action == TPlanAction::RestoreBySignature;
            pool.Push(*job);
            jobs.push_back(std::move(job));
        }
        TRowJob& first = *jobs.front();
        while (!first.Finished.load(std::memory_order_acquire)) {
            if (m_observer->CancelRequested()) {
                return;
            }
            if ((running = pool.TakeQueued()) != nullptr) {
                pool.Run(*running, transformer, progress, stopped);
            } else if (!pool.WaitFinished(first, kPollInterval)) {
                ReportProgress(jobs, State);
            }
        }
        if (m_observer->CancelRequested() || !FinishRow(first, Rule, State)) {
            return;
        }
        if (first.Decision.Action == TPlanAction::RestoreBySignature) {
            waitForRestore = false;
        }
        jobs.pop_front();
        ReportProgress(jobs, State);
    }
}

}  // namespace larkvault
