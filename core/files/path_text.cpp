#include "core/files/path_text.h"

#include <filesystem>

namespace larkvault {

namespace {

// Appends the parts of Text to Out, a normal path or empty, resolving "." and "..".
void AppendParts(std::string& Out, std::string_view Text) {
    std::size_t start = 0;
    while (start <= Text.size()) {
        std::size_t end = Text.find('/', start);
        if (end == std::string_view::npos) {
            end = Text.size();
        }
        const std::string_view part = Text.substr(start, end - start);
        if (part == "..") {
            const std::size_t slash = Out.rfind('/');
            Out.resize(slash == std::string::npos ? 0 : slash);
        } else if (!part.empty() && part != ".") {
            Out += '/';
            Out += part;
        }
        start = end + 1;
    }
}

}  // namespace

std::string NormalPathText(std::string_view Name) {
    std::string normal;
    if (Name.empty() || Name.front() != '/') {
        // As std::filesystem::absolute does; it raises when the folder is gone.
        const std::string current = std::filesystem::current_path().string();
        normal.reserve(current.size() + Name.size() + 1);
        AppendParts(normal, current);
    } else {
        normal.reserve(Name.size());
    }
    AppendParts(normal, Name);
    if (normal.empty()) {
        normal.push_back('/');
    }
    return normal;
}

std::string_view FolderOfPath(std::string_view Path) {
    const std::size_t slash = Path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return Path.substr(0, slash == 0 ? 1 : slash);
}

std::string_view FileNameOfPath(std::string_view Path) {
    const std::size_t slash = Path.rfind('/');
    return slash == std::string_view::npos ? Path : Path.substr(slash + 1);
}

bool RelativeBelow(std::string_view Folder, std::string_view Base, std::string_view& Relative) {
    if (Folder == Base) {
        Relative = {};
        return true;
    }
    if (Base == "/") {
        Relative = Folder.substr(1);
        return Folder.starts_with('/');
    }
    if (Folder.size() > Base.size() && Folder.starts_with(Base) && Folder[Base.size()] == '/') {
        Relative = Folder.substr(Base.size() + 1);
        return true;
    }
    return false;
}

std::string JoinPath(std::string_view Folder, std::string_view Name) {
    std::string joined;
    joined.reserve(Folder.size() + Name.size() + 1);
    joined.append(Folder);
    if (joined.empty() || joined.back() != '/') {
        joined += '/';
    }
    return joined.append(Name);
}

}  // namespace larkvault
