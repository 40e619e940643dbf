#pragma once

#include <string>
#include <string_view>

namespace larkvault {

// Paths as plain text, for the work done once per file of a batch: the same
// results as std::filesystem's absolute() and lexically_normal(), without the
// path objects, whose every step splits the path into parts on the heap.

// Absolute (a relative Name is taken from the current folder), without "." and
// ".." parts, repeated separators or a trailing separator: equal places compare
// equal as text. "/" for the root; the empty text is the current folder.
std::string NormalPathText(std::string_view Name);

// The folder part of a normal path: "/a" for "/a/b", "/" for "/a".
std::string_view FolderOfPath(std::string_view Path);

// The last part of a path: "b" for "/a/b" and for "b".
std::string_view FileNameOfPath(std::string_view Path);

// Where the normal path Folder lies below the normal path Base: "" when it is Base
// itself, "sub/deeper" further down, and false when it is not inside Base.
bool RelativeBelow(std::string_view Folder, std::string_view Base, std::string_view& Relative);

// Folder + "/" + Name for a normal Folder, without doubling the separator of the root.
std::string JoinPath(std::string_view Folder, std::string_view Name);

}  // namespace larkvault
