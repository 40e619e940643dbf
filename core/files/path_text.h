#pragma once

#include <string>
#include <string_view>

namespace larkvault {

// Paths as plain text, for the work done once per file of a batch: the same
// results as std::filesystem's absolute() and lexically_normal(), without the
// path objects, whose every step splits the path into parts on the heap.

// Absolute (a relative name is taken from the current folder), without "." and
// ".." parts, repeated separators or a trailing separator: equal places compare
// equal as text. "/" for the root; the empty text is the current folder.
std::string NormalPathText(std::string_view name);

// The folder part of a normal path: "/a" for "/a/b", "/" for "/a".
std::string_view FolderOfPath(std::string_view path);

// The last part of a path: "b" for "/a/b" and for "b".
std::string_view FileNameOfPath(std::string_view path);

// Where the normal path folder lies below the normal path base: "" when it is base
// itself, "sub/deeper" further down, and false when it is not inside base.
bool RelativeBelow(std::string_view folder, std::string_view base, std::string_view& relative);

// folder + "/" + name for a normal folder, without doubling the separator of the root.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace larkvault
