#pragma once

#include <functional>
#include <optional>
#include <string>

namespace larkvault {

// Where the remembered password lives instead of the settings file: the window
// implements it with the operating system's secret store. The command-line
// program has none, so it remembers no password.
//
// Every operation reports through a completion instead of returning, because the
// operating system's store answers asynchronously (QtKeychain runs jobs that
// finish on the event loop): an implementation starts its job and returns at
// once, and calls Done when the job finishes, on the thread that called it. So
// the window never spins a nested event loop to wait for the store, and a store
// that answers at once may call Done before returning. Done is called exactly
// once; it must not be called after the store is destroyed.
class TSecretStore {
public:
    virtual ~TSecretStore() = default;
    // Password: the remembered password, or nothing when none is stored or the store failed (then Error says
    // why).
    using TReadDone = std::function<void(std::optional<std::string> Password, std::string Error)>;
    // Error: empty when the store did what was asked.
    using TWriteDone = std::function<void(std::string Error)>;
    virtual void ReadPassword(TReadDone Done) = 0;
    virtual void WritePassword(const std::string& Password, TWriteDone Done) = 0;
    virtual void ErasePassword(TWriteDone Done) = 0;
};

}  // namespace larkvault
