/*
 * Keeps one password and the master keys derived from it under (batch salt, parameters). MasterKey
 * returns a kept key, or derives one while holding the cache's lock and then a lock shared by
 * every cache. Remember stores a key given from outside. Keys are handed out shared, so one stays
 * alive while a reader uses it.
 */
#include "seal/seal_key_cache.h"

#include <algorithm>
#include <stdexcept>

#include "seal/seal_crypto.h"

namespace larkvault {

namespace {

std::span<const std::uint8_t> PasswordBytes(std::string_view password) {
    // Checked before m_password is built, so an empty password never makes a cache.
    if (password.empty()) {
        throw std::invalid_argument("an empty password is refused for a sealed file");
    }
    return {reinterpret_cast<const std::uint8_t*>(password.data()), password.size()};
}

// Every derivation of the process, one at a time: each takes up to 256 MiB.
std::mutex& DerivationMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

TSealKeyCache::TSealKeyCache(std::string_view password) : m_password(PasswordBytes(password)) {}

TSealKeyCache::TEntryKey TSealKeyCache::EntryKey(std::span<const std::uint8_t, kBatchSaltBytes> batchSalt,
                                                 const TSealParameters& parameters) {
    TEntryKey entryKey{{}, parameters};
    // Pairs compare the salt first and then the parameters, through their defaulted ordering,
    // which the map needs.
    std::copy(batchSalt.begin(), batchSalt.end(), entryKey.first.begin());
    return entryKey;
}

void TSealKeyCache::Remember(std::span<const std::uint8_t, kBatchSaltBytes> batchSalt,
                             const TSealParameters& parameters, TWipedBytes masterKey) {
    std::lock_guard lock(m_mutex);
    // emplace leaves an existing entry in place, so a key already kept or derived wins.
    m_keys.emplace(EntryKey(batchSalt, parameters),
                   std::make_shared<const TWipedBytes>(std::move(masterKey)));
}

std::shared_ptr<const TWipedBytes> TSealKeyCache::MasterKey(
    std::span<const std::uint8_t, kBatchSaltBytes> batchSalt, const TSealParameters& parameters) {
    const TEntryKey entryKey = EntryKey(batchSalt, parameters);
    // Held through the derivation, so that threads asking for the same key wait for
    // it instead of deriving it again.
    std::lock_guard lock(m_mutex);
    if (auto found = m_keys.find(entryKey); found != m_keys.end()) {
        return found->second;
    }
    std::shared_ptr<const TWipedBytes> masterKey;
    {
        // Taken inside m_mutex, and released before the map changes. If the derivation throws,
        // nothing is stored.
        std::lock_guard derivationLock(DerivationMutex());
        masterKey =
            std::make_shared<const TWipedBytes>(DeriveMasterKey(m_password.Span(), batchSalt, parameters));
    }
    m_keys.emplace(entryKey, masterKey);
    // Runs under m_mutex, once per derivation, and never for keys that were found or remembered.
    if (m_onDerived) {
        m_onDerived(parameters);
    }
    return masterKey;
}

}  // namespace larkvault
