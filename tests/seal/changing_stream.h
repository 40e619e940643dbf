#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "io/byte_stream.h"

namespace larkvault {

// A file that another program rewrites while it is read: it holds `before` until a
// read reaches `changeAt`, and `after` from then on (shorter: the file shrank; longer:
// it grew). Its size is always that of what it holds now.
class TChangingStream final : public ByteStream {
public:
    TChangingStream(std::vector<std::uint8_t> before, std::vector<std::uint8_t> after, std::uint64_t changeAt)
        : m_bytes(std::move(before)), m_after(std::move(after)), m_changeAt(changeAt) {}

    std::uint64_t size() const override { return m_bytes.size(); }
    std::uint64_t position() const override { return m_position; }
    void seek(std::uint64_t position) override { m_position = position; }
    void setSize(std::uint64_t size) override { m_bytes.resize(size); }
    std::size_t read(void* buffer, std::size_t count) override {
        if (!m_changed && m_position + count > m_changeAt) {
            m_bytes = m_after;
            m_changed = true;
        }
        if (m_position >= m_bytes.size()) {
            return 0;
        }
        const std::size_t moved = std::min<std::uint64_t>(count, m_bytes.size() - m_position);
        std::memcpy(buffer, m_bytes.data() + m_position, moved);
        m_position += moved;
        return moved;
    }
    std::size_t write(const void*, std::size_t) override { return 0; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint8_t> m_after;
    std::uint64_t m_changeAt;
    std::uint64_t m_position = 0;
    bool m_changed = false;
};

}  // namespace larkvault
