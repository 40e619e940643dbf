/*
 * Handles paths as plain text. NormalPathText puts the current folder in front of a relative name
 * and resolves "." and ".." lexically; apart from asking for the current folder, it does not touch
 * the file system. The other functions cut and join paths that are already normal (one leading
 * slash, no repeated or trailing separator), which lets folders be compared as strings.
 */
#include "core/files/path_text.h"

#include <filesystem>

namespace larkvault {

namespace {

// Appends the parts of text to out, a normal path or empty, resolving "." and "..".
void AppendParts(std::string& out, std::string_view text) {
    // `<=` lets the empty part after a trailing slash be seen and skipped, and start moving past
    // the end stops the loop. For example, "a/../b" appended to "/x" gives "/x/a", then "/x", then
    // "/x/b".
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view part = text.substr(start, end - start);
        if (part == "..") {
            // At the top, "/a" cuts at index 0 to empty, and an empty out stays empty, so ".."
            // never climbs above the root.
            const std::size_t slash = out.rfind('/');
            out.resize(slash == std::string::npos ? 0 : slash);
        } else if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        start = end + 1;
    }
}

}  // namespace

std::string NormalPathText(std::string_view name) {
    std::string normal;
    if (name.empty() || name.front() != '/') {
        // As std::filesystem::absolute does; it raises when the folder is gone.
        const std::string current = std::filesystem::current_path().string();
        normal.reserve(current.size() + name.size() + 1);
        // The current folder goes through AppendParts too, so any repeated separators in it are
        // dropped.
        AppendParts(normal, current);
    } else {
        normal.reserve(name.size());
    }
    AppendParts(normal, name);
    // Only the root becomes empty here, since each kept part adds a leading slash.
    if (normal.empty()) {
        normal.push_back('/');
    }
    return normal;
}

std::string_view FolderOfPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    // A slash at index 0 keeps "/" as the folder. A path without a slash has the empty folder.
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string_view FileNameOfPath(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool RelativeBelow(std::string_view folder, std::string_view base, std::string_view& relative) {
    if (folder == base) {
        relative = {};
        return true;
    }
    if (base == "/") {
        // Every absolute folder lies below "/", and relative drops its leading slash; "/" itself
        // was already caught as equal above.
        relative = folder.substr(1);
        return folder.starts_with('/');
    }
    // The character after base must be '/', so "/out2" is not taken as lying below "/out".
    if (folder.size() > base.size() && folder.starts_with(base) && folder[base.size()] == '/') {
        relative = folder.substr(base.size() + 1);
        return true;
    }
    return false;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string joined;
    joined.reserve(folder.size() + name.size() + 1);
    joined.append(folder);
    // The root "/" gets no second slash, and an empty folder gives "/name".
    if (joined.empty() || joined.back() != '/') {
        joined += '/';
    }
    return joined.append(name);
}

}  // namespace larkvault
