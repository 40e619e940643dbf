#pragma once

#include <array>
#include <cstdint>

#include "io/byte_stream.h"
#include "io/stream_errors.h"
#include "seal/seal_key_cache.h"
#include "seal/seal_parameters.h"
#include "seal/sealed_facts.h"
#include "seal/sealed_format.h"

namespace larkvault {

// Seals the files of one run: they share one batch salt, drawn when the writer is
// made, and so one derivation of M. Each file gets a file salt of its own. Several
// threads may seal files at once when the salt source allows it (the system's does).
class TSealWriter final {
public:
    // The written parameters and the system's random source unless a test gives others.
    explicit TSealWriter(TSealKeyCache& keys, const TSealParameters& parameters = {},
                         TSealSaltSource& salts = SystemSaltSource());

    // Seals what `plaintext` holds from its position to its end into `output`, from its
    // position, naming `facts.name` and `facts` time in the record (`facts.length` is
    // taken from the stream). Chunks are sealed on up to `threads` threads. Raises
    // std::invalid_argument for a name of no or more than 1024 bytes or nanoseconds
    // past a second, EStreamError when a stream fails or the plaintext changes size
    // while it is read, and what the key cache raises.
    void Seal(ByteStream& plaintext, ByteStream& output, const TSealedFacts& facts, unsigned threads);

    const std::array<std::uint8_t, kBatchSaltBytes>& BatchSalt() const { return m_batchSalt; }

private:
    TSealKeyCache& m_keys;
    const TSealParameters m_parameters;
    TSealSaltSource& m_salts;
    std::array<std::uint8_t, kBatchSaltBytes> m_batchSalt{};
};

}  // namespace larkvault
