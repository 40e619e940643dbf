#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "io/byte_stream.h"

namespace larkvault {

enum class TKeyEncoding { ASCII = 0, UTF8 = 1 };
enum class TKeySize { AES128 = 0, AES192 = 1, AES256 = 2 };
enum class TPaddingMode { ZeroPadding = 0, PKCS7Padding = 1 };
enum class TChainingMode { ECB = 0, CBC = 1 };

// Called before the first block (Position 0), then every progressInterval bytes and
// always at the end (Position == Max). Leaving Cancel true stops the run with the
// output ending at the Position just reported. The default interval is one 16-byte
// block; a caller that only draws a bar asks for a coarser one, which spares a call
// per block. progressInterval must be a positive multiple of 16, else
// std::invalid_argument.
using TAESProgressEvent =
    std::function<void(bool& Cancel, std::int64_t Min, std::int64_t Max, std::int64_t Position)>;
inline constexpr std::uint64_t kAesProgressEveryBlock = 16;

// Encrypts all of InStream into OutStream from its current position. KeyText and
// IVText are UTF-8 text. A null stream raises std::invalid_argument
// ("Error: InStream is nil." / "Error: OutStream is nil."), and so does a KeySize,
// Padding or Mode outside its enumeration.
void AESEncryptStream(ByteStream* InStream, ByteStream* OutStream, std::string_view KeyText,
                      TKeyEncoding KeyEncoding, TKeySize KeySize, std::string_view IVText,
                      TPaddingMode Padding, TChainingMode Mode, const TAESProgressEvent& OnProgress,
                      std::uint64_t progressInterval = kAesProgressEveryBlock);

// Decrypts all of InStream into OutStream and removes the padding. Raises EAESError
// for a length that is not whole blocks and, under PKCS7Padding, for a last block
// whose padding shows a wrong password or wrong cipher settings.
void AESDecryptStream(ByteStream* InStream, ByteStream* OutStream, std::string_view KeyText,
                      TKeyEncoding KeyEncoding, TKeySize KeySize, std::string_view IVText,
                      TPaddingMode Padding, TChainingMode Mode, const TAESProgressEvent& OnProgress,
                      std::uint64_t progressInterval = kAesProgressEveryBlock);

}  // namespace larkvault
