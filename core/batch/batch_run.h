#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/batch/batch_observer.h"
#include "core/batch/batch_options.h"
#include "core/batch/batch_rule.h"
#include "core/batch/batch_settings.h"
#include "core/batch/dest_names.h"
#include "core/batch/file_row.h"
#include "core/files/file_transforms.h"
#include "core/files/output_tree.h"

namespace larkvault {

// One batch in one direction: its settings, the output names, and the loop over
// the rows that the dry-run plan shares.
class TBatchRun final {
public:
    TBatchRun(const TBatchSettings& Settings, TBatchDirection Direction, const std::vector<TFileRow>& Rows,
              const std::string& DestPath);

    // What each row would become, and whether its output's name is held by a file
    // now; writes nothing. An output restored by signature is shown under the name
    // it has before its extension is known.
    std::vector<TPlannedRow> Plan(const std::vector<TFileRow>& Rows, const TBatchRule& Rule);

    TBatchOutcome Run(const std::vector<TFileRow>& Rows, std::string_view Key, const TBatchRule& Rule,
                      TFileStat& FileStat, TBatchObserver& Observer);

private:
    struct TRowWork {
        TRowDecision Decision;
        std::string Output;
    };

    TRowWork PlanRow(const TFileRow& Row, const TBatchRule& Rule);
    // Both return false when the observer stopped the row's transform or copy.
    bool RunRow(const TFileRow& Row, const TRowWork& Work, const TBatchRule& Rule, TRowResult& Result);
    bool CopyRow(const TFileRow& Row, const std::string& Output, TRowStatus Status, TRowResult& Result);
    TTransformKind TransformKind(std::int32_t EncryptMethod) const;

    TBatchDirection m_direction;
    TCipherArgs m_cipher;
    TDestNames m_names;
    // Where the outputs are created: never through a link inside the output folder.
    TOutputTree m_tree;
    // Set for a run: where the rows, the file line and the progress go.
    TBatchObserver* m_observer = nullptr;
    TAESProgressEvent m_progress;
    // Set by m_progress when the observer stopped the current transform or copy.
    bool m_stopped = false;
    bool m_logCopies = false;
    bool m_keepExistingOnRestore;
};

}  // namespace larkvault
