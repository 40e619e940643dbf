#pragma once

namespace larkvault {

// Where a run puts its outputs: the settings' OutputIndex. Asks for a folder before
// each run, puts each output beside its source, or uses the folder CustomPath.
inline constexpr int kOutputAsk = 0;
inline constexpr int kOutputBeside = 1;
inline constexpr int kOutputCustomPath = 2;

}  // namespace larkvault
