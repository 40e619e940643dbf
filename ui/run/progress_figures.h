#pragma once

#include <QString>
#include <cstdint>

namespace larkvault {

// The file bar's fixed range: files of any size map onto it, so the bar never
// depends on a count that fits an int.
inline constexpr int kFileBarRange = 10000;

// Position of Size as a value of 0..FileBarRange; 0 while the size is unknown.
int FileBarValue(std::int64_t Position, std::int64_t Size);

// "12.5 MiB/s, 0:42 left" for BytesDone of BytesTotal after ElapsedMs; empty
// while too little has been done or too little time has passed to tell a rate.
QString RateLine(std::int64_t BytesDone, std::int64_t BytesTotal, std::int64_t ElapsedMs);

}  // namespace larkvault
