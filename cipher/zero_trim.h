#pragma once

#include <cstdint>

#include "io/byte_stream.h"

namespace larkvault {

// Collapses the run of zero bytes at the end of `out`, back as far as `start`, into one
// zero byte (a run of one stays), then leaves `out` at `start`. Run after zero-padding
// decryption, where an all-zero last block cannot tell data from padding.
void TrimZeroPadding(ByteStream& out, std::uint64_t start);

}  // namespace larkvault
