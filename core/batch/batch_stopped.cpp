/*
 * Carries a failing row's source, a message key and the original exception out of the batch loop.
 * A front end can then show a message in the current language while the cause can still be raised
 * again as it was.
 */
#include "core/batch/batch_stopped.h"

#include <utility>

#include "core/text/messages.h"

namespace larkvault {

EBatchStopped::EBatchStopped(std::string Source, std::string MessageKey, std::exception_ptr Cause,
                             const std::string& CauseText)
    : std::runtime_error(CauseText),
      m_source(std::move(Source)),
      m_messageKey(std::move(MessageKey)),
      m_cause(std::move(Cause)) {}

std::string EBatchStopped::Message() const {
    return m_messageKey.empty() ? std::string(what()) : Msg(m_messageKey);
}

std::string EBatchStopped::MessageWithSource() const {
    std::string message = Message();
    // For example, source "a.doc" and message "bad data" give "a.doc: bad data". A message that
    // already contains the source, or an empty source, is returned as it is.
    if (m_source.empty() || message.find(m_source) != std::string::npos) {
        return message;
    }
    return m_source + ": " + message;
}

void EBatchStopped::RethrowCause() const {
    if (m_cause) {
        std::rethrow_exception(m_cause);
    }
    // Without a stored cause, a runtime_error with the same text is raised.
    throw std::runtime_error(what());
}

}  // namespace larkvault
