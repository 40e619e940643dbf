#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace larkvault {

// A fixed number of bytes on the heap for a secret (a key, a password, a chunk of
// plaintext): zeroed when made, wiped when freed, never copied, never grown, so that
// no stale copy of the secret is left behind in freed memory.
class TWipedBytes final {
public:
    TWipedBytes() = default;
    explicit TWipedBytes(std::size_t size);
    explicit TWipedBytes(std::span<const std::uint8_t> bytes);
    ~TWipedBytes();

    TWipedBytes(const TWipedBytes&) = delete;
    TWipedBytes& operator=(const TWipedBytes&) = delete;
    TWipedBytes(TWipedBytes&& other) noexcept;
    TWipedBytes& operator=(TWipedBytes&& other) noexcept;

    std::uint8_t* data() { return m_data.get(); }
    const std::uint8_t* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    std::span<std::uint8_t> Span() { return {m_data.get(), m_size}; }
    std::span<const std::uint8_t> Span() const { return {m_data.get(), m_size}; }

private:
    void Wipe() noexcept;

    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size = 0;
};

}  // namespace larkvault
