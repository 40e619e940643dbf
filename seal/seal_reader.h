#pragma once

#include <string>

#include "io/byte_stream.h"
#include "io/stream_errors.h"
#include "seal/seal_key_cache.h"
#include "seal/sealed_facts.h"

namespace larkvault {

// Opens the sealed file that `sealed` holds from its position and writes its plaintext
// to `output` (none when null: the file is only verified). Each chunk is opened and
// its tag checked before any of its bytes are written; chunks are opened on up to
// `threads` threads. A file that fails raises ESealError, with the first failure in
// the format's order of checks, after writing at most the chunks before the failing
// one: the caller discards a failed file's output. Bytes that do not begin with the
// magic raise ENotSealedError. `fileName` names the file in the errors' texts.
// Returns the record's facts.
TSealedFacts OpenSealed(ByteStream& sealed, ByteStream* output, TSealKeyCache& keys, unsigned threads,
                        const std::string& fileName = {});

}  // namespace larkvault
