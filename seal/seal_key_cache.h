#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <utility>

#include "seal/seal_parameters.h"
#include "seal/sealed_format.h"
#include "seal/wiped_bytes.h"

namespace larkvault {

// One run's password and the keys M derived from it, kept by (batch salt, parameters)
// so that the files of one batch cost one derivation, and wiped when the run ends
// (when this is destroyed). A run that uses two passwords (one to read, one to write)
// has one of these for each. Derivations run one at a time across every cache, as
// their memory is the bound, however many threads ask.
class TSealKeyCache final {
public:
    // Raises std::invalid_argument for an empty password, which the format refuses.
    // The password is taken as its bytes, exactly as typed.
    explicit TSealKeyCache(std::string_view password);
    TSealKeyCache(const TSealKeyCache&) = delete;
    TSealKeyCache& operator=(const TSealKeyCache&) = delete;

    // M for that batch salt and those parameters: the one kept, or a new derivation.
    // Raises what DeriveMasterKey raises (ESealOutOfMemory among them); a failed
    // derivation is not kept, so a later file tries again.
    std::shared_ptr<const TWipedBytes> MasterKey(std::span<const std::uint8_t, kBatchSaltBytes> batchSalt,
                                                 const TSealParameters& parameters);

    // Keeps `masterKey` as M for that batch salt and those parameters, so that files
    // under them open without a derivation: for a fuzz target, which must reach the
    // checks after it quickly. A key kept already is left as it is.
    void Remember(std::span<const std::uint8_t, kBatchSaltBytes> batchSalt, const TSealParameters& parameters,
                  TWipedBytes masterKey);

    // Called after every derivation that this cache ran, with its parameters (for the
    // log's line on each derivation). Set before the run starts.
    void OnDerived(std::function<void(const TSealParameters&)> observer) {
        m_onDerived = std::move(observer);
    }

private:
    using TBatchSalt = std::array<std::uint8_t, kBatchSaltBytes>;
    using TEntryKey = std::pair<TBatchSalt, TSealParameters>;

    static TEntryKey EntryKey(std::span<const std::uint8_t, kBatchSaltBytes> batchSalt,
                              const TSealParameters& parameters);

    const TWipedBytes m_password;
    std::function<void(const TSealParameters&)> m_onDerived;
    std::mutex m_mutex;
    std::map<TEntryKey, std::shared_ptr<const TWipedBytes>> m_keys;
};

}  // namespace larkvault
