#include <unistd.h>

#include <system_error>

#include "core/app/hidden_process.h"
#include "core/ports/file_replace.h"
#include "platform/platform.h"

namespace tovrin::platform {

void make_process_dpi_aware() {
    // The toolkit scales per monitor on its own here.
}

std::filesystem::path executable_dir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

bool open_url(const std::string& url) {
    auto runner = make_process_runner();
    try {
        popen_hidden(*runner, {"xdg-open", url});
        return true;
    } catch (const ProcessError&) {
        return false;
    }
}

std::optional<std::string> replace_file(const std::filesystem::path& temp, const std::filesystem::path& target) {
    // A file open elsewhere never stops a rename here.
    return rename_replace_file(temp, target);
}

}  // namespace tovrin::platform
