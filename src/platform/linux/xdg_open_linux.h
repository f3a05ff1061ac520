#pragma once
// Handing an address or a folder to the desktop. xdg-open starts whatever the address names
// and says nothing when no application is registered for it, so the registry is asked first
// (xdg-mime, by its full path) and an open that nothing would take is refused at once.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/process_runner.h"

namespace tovrin::platform {

// The query runs on the caller's thread, the GUI thread for a click: kept short.
inline constexpr double XDG_MIME_TIMEOUT_S = 2.0;
inline constexpr std::size_t MAX_XDG_MIME_OUTPUT_BYTES = 4096;

struct XdgOpener {
    // The first that is an executable file is xdg-mime; no search on PATH.
    std::vector<std::filesystem::path> xdg_mime_candidates = {"/usr/bin/xdg-mime", "/bin/xdg-mime"};
    std::string xdg_open = "xdg-open";
    // Without a registered handler xdg-open still hands web addresses to $BROWSER or to the
    // system's default browser: either one means the open can work.
    std::vector<std::filesystem::path> fallback_browsers = {"/usr/bin/x-www-browser"};
    bool honour_browser_variable = true;
};

enum class HandlerAnswer { registered, none, unknown };

// Whether an application is registered for type: none when xdg-mime is missing or answers
// nothing; unknown when it fails or does not answer in time.
HandlerAnswer default_handler(ProcessRunner& runner, const XdgOpener& opener, const std::string& type);

// Starts xdg-open on target, after checking that type has a handler (no type: no check).
// False when no handler is registered or xdg-open cannot start; where names the log entry.
bool open_with_xdg(ProcessRunner& runner, const XdgOpener& opener, const std::string& target,
                   const std::optional<std::string>& type, std::string_view where);

}  // namespace tovrin::platform
