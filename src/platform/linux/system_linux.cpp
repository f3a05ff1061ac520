#include "platform/linux/xdg_open_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "core/app/log.h"
#include "core/ports/file_replace.h"
#include "core/ports/open_failure.h"
#include "platform/platform.h"

namespace tovrin::platform {

Host host() { return Host::linux; }

void make_process_dpi_aware() {
    // The toolkit scales per monitor on its own here.
}

std::filesystem::path executable_dir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path user_cache_dir() {
    // The XDG rule: a relative folder in the variable is ignored.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".cache";
    return {};
}

std::filesystem::path user_home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    return {};
}

namespace {

std::optional<std::string> executable_among(const std::vector<std::filesystem::path>& candidates) {
    for (const auto& candidate : candidates) {
        struct stat info {};
        if (!candidate.is_absolute() || ::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

}  // namespace

HandlerAnswer default_handler(ProcessRunner& runner, const XdgOpener& opener, const std::string& type) {
    const auto program = executable_among(opener.xdg_mime_candidates);
    if (!program) return HandlerAnswer::none;
    RunOptions options;
    options.timeout_seconds = XDG_MIME_TIMEOUT_S;
    options.max_output_bytes = MAX_XDG_MIME_OUTPUT_BYTES;
    RunResult r;
    try {
        r = runner.run({*program, "query", "default", type}, options);
    } catch (...) {
        log_exception(LogLevel::warning, "open", "asking xdg-mime");
        return HandlerAnswer::unknown;
    }
    if (!r.started) return HandlerAnswer::none;
    if (r.timed_out || r.exit_code != 0) {
        log_line(LogLevel::warning, "open",
                 "xdg-mime query default " + type + ": " +
                     (r.timed_out ? std::string("no answer in time") : "exit code " + std::to_string(r.exit_code)));
        return HandlerAnswer::unknown;
    }
    return names_handler(r.out) ? HandlerAnswer::registered : HandlerAnswer::none;
}

bool open_with_xdg(ProcessRunner& runner, const XdgOpener& opener, const std::string& target,
                   const std::optional<std::string>& type, std::string_view where) {
    // A query that fails says nothing either way: xdg-open still gets its chance.
    const bool web = type && type->rfind("x-scheme-handler/", 0) == 0;
    const char* browser_variable = opener.honour_browser_variable ? std::getenv("BROWSER") : nullptr;
    const bool browser_fallback = web && ((browser_variable && *browser_variable) ||
                                          executable_among(opener.fallback_browsers).has_value());
    if (type && !browser_fallback && default_handler(runner, opener, *type) == HandlerAnswer::none) {
        log_line(LogLevel::warning, where, "no application is registered for " + *type);
        return false;
    }
    RunOptions options;
    options.capture = false;
    try {
        const StartResult started = runner.start({opener.xdg_open, target}, options);
        if (!started.started) log_line(LogLevel::warning, where, "starting xdg-open: " + started.error_text);
        return started.started;
    } catch (...) {
        log_exception(LogLevel::warning, where, "starting xdg-open");
        return false;
    }
}

bool open_url(const std::string& url) {
    auto runner = make_process_runner();
    return open_with_xdg(*runner, {}, url, handler_type(url, OpenTarget::address), "browser");
}

namespace {

std::string errno_text() { return std::strerror(errno); }

// Until fsync returns, a power cut may leave the renamed file empty or cut short.
std::optional<std::string> sync_path(const std::filesystem::path& p, int flags) {
    const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return errno_text();
    std::optional<std::string> error;
    if (::fsync(fd) != 0) error = errno_text();
    ::close(fd);
    return error;
}

}  // namespace

std::optional<std::string> replace_file(const std::filesystem::path& temp, const std::filesystem::path& target) {
    // The folder's permissions would let a rename go over it; the file's own say no.
    if (is_read_only_file(target)) return std::string(READ_ONLY_REASON);
    if (auto error = sync_path(temp, O_WRONLY)) return error;
    // A file open elsewhere never stops a rename here.
    if (auto error = rename_replace_file(temp, target)) return error;
    // The rename itself lives in the folder. The new file is in place already: a failure here
    // only leaves the old one possible after a power cut, and is not worth failing the save.
    const auto folder = target.parent_path();
    (void)sync_path(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY);
    return std::nullopt;
}

}  // namespace tovrin::platform
