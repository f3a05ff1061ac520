#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "core/app/log.h"
#include "core/programs/hidden_process.h"
#include "core/ports/file_replace.h"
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

bool open_url(const std::string& url) {
    auto runner = make_process_runner();
    try {
        popen_hidden(*runner, {"xdg-open", url});
        return true;
    } catch (const ProcessError&) {
        log_exception(LogLevel::warning, "browser", "opening an address");
        return false;
    }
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
