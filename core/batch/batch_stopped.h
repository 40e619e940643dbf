#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace larkvault {

// A batch with a type list stopped at a failing row. Both front ends show it the
// same way: the row's message in the current language, with the row's source. The
// error that stopped the row goes with it; what() is that error's text, for the log.
class EBatchStopped final : public std::runtime_error {
public:
    EBatchStopped(std::string Source, std::string MessageKey, std::exception_ptr Cause,
                  const std::string& CauseText);

    // The stopping row's source file.
    const std::string& Source() const noexcept { return m_source; }
    // The message table's key of what went wrong; empty when the error's own text,
    // which names the file where it matters, is the message.
    const std::string& MessageKey() const noexcept { return m_messageKey; }
    // The row's message: the key's text in the current language, or what().
    std::string Message() const;
    // The same with the source in front, unless the message names it already: what
    // a front end shows of the stop.
    std::string MessageWithSource() const;
    // Raises the error that stopped the row, as it was raised.
    [[noreturn]] void RethrowCause() const;

private:
    std::string m_source;
    std::string m_messageKey;
    std::exception_ptr m_cause;
};

}  // namespace larkvault
