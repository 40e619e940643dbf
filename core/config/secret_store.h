#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "io/secret_string.h"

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
// once; it must not be called after the store is destroyed. Operations on one
// store run in the order they were asked for.
//
// Key names the entry: each data folder remembers its own password
// (RememberedPasswordKey).
class TSecretStore {
public:
    virtual ~TSecretStore() = default;
    // Password: the remembered password, or nothing when none is stored or the store failed (then Error says
    // why).
    using TReadDone = std::function<void(std::optional<TSecretString> Password, std::string Error)>;
    // Error: empty when the store did what was asked.
    using TWriteDone = std::function<void(std::string Error)>;
    virtual void ReadPassword(const std::string& Key, TReadDone Done) = 0;
    virtual void WritePassword(const std::string& Key, const TSecretString& Password, TWriteDone Done) = 0;
    virtual void ErasePassword(const std::string& Key, TWriteDone Done) = 0;
};

// The entry that every data folder shared before each had its own: moved to the
// data folder's own entry, or deleted, when a data folder starts.
inline constexpr std::string_view kSharedPasswordKey = "Password";

// The entry of the password remembered for DataFolder (an absolute path, with or
// without its closing separator), so that two data folders never overwrite each
// other's password.
inline std::string RememberedPasswordKey(std::string_view DataFolder) {
    while (DataFolder.size() > 1 && DataFolder.ends_with('/')) {
        DataFolder.remove_suffix(1);
    }
    return std::string(kSharedPasswordKey) + ":" + std::string(DataFolder);
}

}  // namespace larkvault
