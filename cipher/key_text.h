#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/aes_block.h"
#include "cipher/aes_stream.h"
#include "io/secure_buffer.h"

// How the password and IV texts become the key and IV blocks.
namespace larkvault {

// Any mix of CR, LF, CR LF and LF CR line breaks becomes CR LF; a text without
// CR or LF is returned unchanged.
std::string NormaliseLineBreaks(std::string_view text);

// The key bytes of a UTF-8 password. UTF-8 keeps the bytes as they are. ASCII keeps
// characters 0-127 and gives one '?' per UTF-16 code unit of every other character
// (so two for a character beyond U+FFFF); a malformed byte also gives one '?'.
std::vector<std::uint8_t> EncodeKeyText(std::string_view keyText, TKeyEncoding encoding);

// The key block's length in bytes for a key size: 16, 24 or 32.
std::size_t KeyBlockLength(TKeySize keySize);

// How many key bytes a password gives before the key block cuts it: only the first
// KeyBlockLength() of them count.
std::size_t KeyTextLength(std::string_view keyText, TKeyEncoding encoding);

// The key block for a key size: the first bytes of the password, cut or zero-filled.
SecureBuffer<std::uint8_t> MakeKeyBlock(std::string_view keyText, TKeyEncoding encoding, TKeySize keySize);

// The IV block: the first 16 bytes of the IV text, zero-filled.
TAESBlock MakeIVBlock(std::string_view ivText);

}  // namespace larkvault
