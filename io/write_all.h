#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace larkvault {

// Writes all count bytes to fd: at offset when one is given (the descriptor's
// position stays), else at its position. Short writes are continued and
// interrupted ones retried. Returns 0, or the errno of the write that failed
// (ENOSPC for one that takes nothing and names no reason); each caller reports
// it in its own way.
int TryWriteAll(int fd, const void* buffer, std::size_t count,
                std::optional<std::uint64_t> offset = std::nullopt);

}  // namespace larkvault
