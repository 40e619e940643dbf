#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

#include "io/secure_buffer.h"

// A password as text: the one type that holds a password between where it is read
// or made and where the key is made from it.
namespace larkvault {

// Text whose bytes are overwritten before their memory is given back: on
// destruction, on Clear(), when it grows into a larger buffer and when another
// secret is moved over it. Unlike std::string it keeps no short text inside the
// object, so a move hands the buffer over and leaves no copy in the moved-from
// secret, which is empty afterwards. The text always ends in a NUL, for readers
// that take a C string. `Allocator` is the standard library's unless a test wants
// to see the memory as it is given back.
template <class Allocator = std::allocator<char>>
class TBasicSecretString final {
    using AllocTraits = std::allocator_traits<Allocator>;

public:
    TBasicSecretString() noexcept = default;
    explicit TBasicSecretString(std::string_view text, const Allocator& allocator = Allocator())
        : m_allocator(allocator) {
        Append(text);
    }
    ~TBasicSecretString() { Release(); }

    TBasicSecretString(const TBasicSecretString&) = delete;
    TBasicSecretString& operator=(const TBasicSecretString&) = delete;
    TBasicSecretString(TBasicSecretString&& other) noexcept
        : m_allocator(other.m_allocator),
          m_data(std::exchange(other.m_data, nullptr)),
          m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)) {}
    TBasicSecretString& operator=(TBasicSecretString&& other) noexcept {
        if (this != &other) {
            Release();
            m_allocator = other.m_allocator;
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
        }
        return *this;
    }

    std::string_view View() const noexcept { return {c_str(), m_size}; }
    const char* c_str() const noexcept { return m_data == nullptr ? "" : m_data; }
    const char* data() const noexcept { return c_str(); }
    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    char operator[](std::size_t i) const noexcept { return m_data[i]; }

    // Makes room for `capacity` bytes of text; the buffer left behind is wiped.
    void Reserve(std::size_t capacity) {
        if (capacity <= m_capacity) {
            return;
        }
        char* const larger = AllocTraits::allocate(m_allocator, capacity + 1);
        std::copy_n(c_str(), m_size + 1, larger);
        const std::size_t size = m_size;
        Release();
        m_data = larger;
        m_size = size;
        m_capacity = capacity;
    }

    void Append(std::string_view text) {
        if (m_size + text.size() > m_capacity) {
            Reserve(std::max(m_size + text.size(), 2 * m_capacity));
        }
        if (m_data == nullptr) {
            return;  // nothing reserved and nothing to append
        }
        std::copy_n(text.data(), text.size(), m_data + m_size);
        m_size += text.size();
        m_data[m_size] = '\0';
    }
    void Append(char c) { Append(std::string_view(&c, 1)); }

    // Wipes the text; the buffer stays for the next one.
    void Clear() noexcept {
        if (m_data != nullptr) {
            WipeBytes(m_data, m_capacity + 1);
        }
        m_size = 0;
    }

    friend bool operator==(const TBasicSecretString& secret, std::string_view text) noexcept {
        return secret.View() == text;
    }

private:
    void Release() noexcept {
        if (m_data != nullptr) {
            WipeBytes(m_data, m_capacity + 1);
            AllocTraits::deallocate(m_allocator, m_data, m_capacity + 1);
        }
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    [[no_unique_address]] Allocator m_allocator;
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

using TSecretString = TBasicSecretString<>;

}  // namespace larkvault
