#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>

// Memory for secrets (key blocks, round keys, passwords, plaintext) that is
// overwritten before it is given back, so that a later allocation, a swap file
// or a crash report does not find the secret there.
namespace larkvault {

// Overwrites `size` bytes with zeros in a way the compiler may not drop, even
// though nothing reads them afterwards.
void WipeBytes(void* data, std::size_t size) noexcept;

// A fixed number of elements on the heap, zeroed when made and wiped when freed.
// It never grows: a secret is never copied by a reallocation that leaves the old
// bytes behind. `size()` is how many elements are in use, at most `capacity()`.
template <class T>
class SecureBuffer final {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "a wiped element must be plain bytes");

public:
    SecureBuffer() = default;
    // `capacity` elements, all of them in use unless resize() says otherwise.
    explicit SecureBuffer(std::size_t capacity)
        : m_data(capacity > 0 ? std::make_unique<T[]>(capacity) : nullptr),
          m_capacity(capacity),
          m_size(capacity) {}
    ~SecureBuffer() { Wipe(); }

    SecureBuffer(const SecureBuffer&) = delete;
    SecureBuffer& operator=(const SecureBuffer&) = delete;
    SecureBuffer(SecureBuffer&& other) noexcept
        : m_data(std::move(other.m_data)),
          m_capacity(std::exchange(other.m_capacity, 0)),
          m_size(std::exchange(other.m_size, 0)) {}
    SecureBuffer& operator=(SecureBuffer&& other) noexcept {
        if (this != &other) {
            Wipe();
            m_data = std::move(other.m_data);
            m_capacity = std::exchange(other.m_capacity, 0);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }

    T* data() { return m_data.get(); }
    const T* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    std::span<T> Span() { return {data(), m_size}; }
    std::span<const T> Span() const { return {data(), m_size}; }

    // Uses `size` elements; the ones given up are wiped. Beyond the capacity it
    // raises std::length_error and changes nothing.
    void resize(std::size_t size) {
        if (size > m_capacity) {
            throw std::length_error("secure buffer capacity exceeded");
        }
        if (size < m_size) {
            WipeBytes(data() + size, (m_size - size) * sizeof(T));
        }
        m_size = size;
    }

    // Appends one element; false, and nothing changed, when the buffer is full.
    bool push_back(const T& value) {
        if (m_size == m_capacity) {
            return false;
        }
        m_data[m_size++] = value;
        return true;
    }

    // Zeroes every element, in use or not; the size stays.
    void Wipe() noexcept {
        if (m_data) {
            WipeBytes(m_data.get(), m_capacity * sizeof(T));
        }
    }

private:
    std::unique_ptr<T[]> m_data;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

}  // namespace larkvault
