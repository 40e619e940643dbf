/*
 * Owns a secret's heap bytes, which are zeroed when allocated and cleansed before they are
 * released or replaced. A move hands the buffer over and leaves the source empty, so its
 * destructor has nothing to wipe.
 */
#include "seal/wiped_bytes.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <utility>

namespace larkvault {

// A size of zero allocates nothing; Span then gives a null pointer and no bytes.
TWipedBytes::TWipedBytes(std::size_t size)
    : m_data(size > 0 ? std::make_unique<std::uint8_t[]>(size) : nullptr), m_size(size) {}

TWipedBytes::TWipedBytes(std::span<const std::uint8_t> bytes) : TWipedBytes(bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), m_data.get());
}

TWipedBytes::~TWipedBytes() {
    Wipe();
}

TWipedBytes::TWipedBytes(TWipedBytes&& other) noexcept
    : m_data(std::move(other.m_data)), m_size(std::exchange(other.m_size, 0)) {}

TWipedBytes& TWipedBytes::operator=(TWipedBytes&& other) noexcept {
    if (this != &other) {
        Wipe();
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void TWipedBytes::Wipe() noexcept {
    if (m_data) {
        OPENSSL_cleanse(m_data.get(), m_size);
    }
}

}  // namespace larkvault
