/*
 * Decides, before Qt starts, whether a display the window could use is reachable, and gives a
 * reason when none is. QT_QPA_PLATFORM limits the check to X or Wayland, or skips it for other
 * platforms; then a real connection is tried: a Unix socket for Wayland, an xcb connection for X.
 * Either one reachable is enough.
 */
#include "app/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/printable_text.h"

namespace larkvault {

namespace {

std::string Environment(const char* name) {
    const char* const value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

bool XDisplayReachable() {
    // With a null name xcb_connect uses DISPLAY, and it returns a connection object even on
    // failure, so it is disconnected in both cases.
    xcb_connection_t* const connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

// A Wayland display is a socket: WAYLAND_DISPLAY names it, in XDG_RUNTIME_DIR
// unless the name is a path of its own.
bool WaylandDisplayReachable(const std::string& name) {
    const std::string path = name.starts_with('/') ? name : Environment("XDG_RUNTIME_DIR") + "/" + name;
    sockaddr_un address{};
    // The path and its terminating NUL must fit sun_path; a longer one counts as unreachable
    // instead of being cut short.
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool reachable = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return reachable;
}

}  // namespace

std::optional<std::string> DisplayProblem() {
    // A platform chosen by name (offscreen, vnc, ...) needs no display, or reports
    // its own problems; only the two display platforms are looked at here.
    const std::string platform = Environment("QT_QPA_PLATFORM");
    const bool xOnly = platform.starts_with("xcb");
    const bool waylandOnly = platform.starts_with("wayland");
    // e.g. QT_QPA_PLATFORM=offscreen returns nothing at once, while "xcb" limits the check to
    // DISPLAY and "wayland" to WAYLAND_DISPLAY.
    if (!platform.empty() && !xOnly && !waylandOnly) {
        return std::nullopt;
    }
    const std::string x = waylandOnly ? std::string() : Environment("DISPLAY");
    const std::string wayland = xOnly ? std::string() : Environment("WAYLAND_DISPLAY");
    if (x.empty() && wayland.empty()) {
        return xOnly         ? "DISPLAY is not set"
               : waylandOnly ? "WAYLAND_DISPLAY is not set"
                             : "neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    // Wayland is tried first; X is only tried when Wayland is unset or unreachable.
    if ((!wayland.empty() && WaylandDisplayReachable(wayland)) || (!x.empty() && XDisplayReachable())) {
        return std::nullopt;
    }
    std::vector<std::string> unreachable;
    if (!x.empty()) {
        unreachable.push_back("DISPLAY=" + PrintableText(x));
    }
    if (!wayland.empty()) {
        unreachable.push_back("WAYLAND_DISPLAY=" + PrintableText(wayland));
    }
    // With both set: "DISPLAY=:1 and WAYLAND_DISPLAY=wayland-0 cannot be reached".
    return (unreachable.size() == 1 ? unreachable[0] : unreachable[0] + " and " + unreachable[1]) +
           " cannot be reached";
}

}  // namespace larkvault
