#pragma once

#include <optional>
#include <string>

namespace larkvault {

// Where the remembered password lives instead of the settings file: the
// window implements it with the operating system's secret store. The
// command-line program has none, so it remembers no password.
class TSecretStore {
public:
    virtual ~TSecretStore() = default;

    // The remembered password, or nothing when none is stored.
    virtual std::optional<std::string> ReadPassword() = 0;
    virtual void WritePassword(const std::string& Password) = 0;
    virtual void ErasePassword() = 0;
};

}  // namespace larkvault
