#pragma once

#include <cstddef>

#include "cipher/aes_block.h"
#include "cipher/aes_stream.h"

// Filling the last block on encryption and emptying it on decryption.
namespace larkvault {

// Pad length for an input of `length` bytes: 16 - (length mod 16), except 0 with
// ZeroPadding when the input is whole blocks.
std::size_t PadLength(std::uint64_t length, TPaddingMode padding);

// Fills positions `used`..15 of `block`. PKCS7Padding writes the pad length P in every
// position and then, for P >= 3, one random byte (0..254) at a random position between
// the first and the last pad byte.
void FillPadding(TAESBlock& block, std::size_t used, TPaddingMode padding);

// How many bytes of the last decrypted block are data. ZeroPadding: up to the last
// non-zero byte, or all 16 when the block is all zero. PKCS7Padding: 16 - P, after
// checking that the block has a shape fillPadding makes (last byte P in 1..16, the
// byte at 16 - P also P, at most one other pad byte different); any other block
// raises EAESWrongPassword "Wrong password or cipher settings".
std::size_t LastBlockDataLength(const TAESBlock& block, TPaddingMode padding);

}  // namespace larkvault
