#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace larkvault {

class FileStream;

// The digests of one reading of a file. MD5 in upper-case hex, as the program has
// always shown it; SHA-256 in lower-case hex, as sha256sum and download pages print
// it, so that a user can compare them at a glance. A digest not asked for stays empty.
struct TFileDigests {
    std::string MD5;
    std::string SHA256;
};

// What another thread may ask of a reading in progress and see of it.
struct TDigestControl {
    // Set to stop the reading before its next chunk.
    std::atomic<bool> Stop{false};
    // The bytes read so far.
    std::atomic<std::uint64_t> BytesRead{0};
};

// Reads the file from where it stands to its end, once, in chunks of 1 MiB, feeding
// MD5 and, when withSha256, SHA-256 from the same bytes. Nothing when control's Stop
// was set (it is looked at before every chunk). Raises the file's read errors, and
// "changed while being read" when the file changed meanwhile: a checksum of a file
// that changed is the checksum of no file.
std::optional<TFileDigests> DigestFile(FileStream& file, bool withSha256, TDigestControl* control = nullptr);

// MD5 of the whole file as 32 upper-case hex digits; empty when hashing failed
// (logged). Raises the file-open error when the file cannot be opened.
std::string FileMD5(const std::string& FileName);

}  // namespace larkvault
