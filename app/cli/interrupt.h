#pragma once

namespace larkvault {

// Ctrl+C during a run asks the batch to stop after the current block instead of
// killing the process, so no unfinished output stays behind. A second Ctrl+C
// ends the program at once.
void InstallInterruptHandler();
bool InterruptRequested();

}  // namespace larkvault
