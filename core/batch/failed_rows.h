#pragma once

#include <cstddef>
#include <vector>

#include "core/batch/batch_observer.h"
#include "core/batch/batch_rule.h"

namespace larkvault {

// Whether a row of a finished run failed and is worth running again: a status
// that means failure in its variant ("Undecrypt"; "Unencrypt" in the every-file
// variant only, as the encrypt list gives it to the files it copies on purpose),
// a copy the rule asked for that could not be made (its status stays, an error
// comes with it), the row a list batch stopped at, and the rows a stopped or
// cancelled run never reached (Status None, with or without an error).
bool IsFailedRow(const TRowResult& Row, TBatchVariant Variant);

// The indexes of the failed rows among a run's results, one result per row of the
// run in list order (a row never reached keeps a default result).
std::vector<std::size_t> FailedRows(const std::vector<TRowResult>& Results, TBatchVariant Variant);

}  // namespace larkvault
