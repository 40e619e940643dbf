/*
 * Picks out the rows of a finished run worth running again: IsFailedRow judges one result by its
 * error and then its status and variant, and FailedRows collects the indexes it picks, in list
 * order.
 */
#include "core/batch/failed_rows.h"

namespace larkvault {

bool IsFailedRow(const TRowResult& Row, TBatchVariant Variant) {
    // An error fails the row whatever its status, so a requested copy that kept its status but
    // carries an error counts as failed.
    if (!Row.Error.empty()) {
        return true;
    }
    switch (Row.Status) {
        case TRowStatus::None:
        case TRowStatus::Undecrypt:
            return true;
        case TRowStatus::Unencrypt:
            return Variant == TBatchVariant::All;
        case TRowStatus::Encrypted:
        case TRowStatus::Decrypted:
        case TRowStatus::Ignored:
            return false;
    }
    return false;
}

std::vector<std::size_t> FailedRows(const std::vector<TRowResult>& Results, TBatchVariant Variant) {
    std::vector<std::size_t> failed;
    for (std::size_t i = 0; i < Results.size(); ++i) {
        if (IsFailedRow(Results[i], Variant)) {
            failed.push_back(i);
        }
    }
    return failed;
}

}  // namespace larkvault
