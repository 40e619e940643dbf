#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace larkvault {

// The names of outputs under way: ".NAME.<tag>.<pid>.<16 hex digits>.lvtmp". A pid
// means something only on the machine and in the process namespace that gave it;
// the tag, 12 hex digits drawn from the boot id and the PID namespace, tells which
// those were, so a folder shared by machines or containers is judged safely.

// The tag this process writes into its temporary names.
std::string_view OwnTemporaryTag();

// A fresh temporary name for the file name Name, unlikely to be in use; within 255
// bytes however long Name is.
std::string TemporaryName(std::string_view Name);

// The parts of a temporary name; Tag is empty in names written before tags were.
struct TTemporaryNameParts {
    std::string_view Tag;
    pid_t Pid = 0;
};

// The parts of Name when it is a temporary name, else nothing.
std::optional<TTemporaryNameParts> ParseTemporaryName(std::string_view Name);

}  // namespace larkvault
