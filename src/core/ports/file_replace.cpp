#include "core/ports/file_replace.h"

#include <system_error>

namespace tovrin {

bool is_read_only_file(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (ec || !fs::is_regular_file(status)) return false;
    constexpr auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & writable) == fs::perms::none;
}

std::optional<std::string> rename_replace_file(const std::filesystem::path& temp,
                                               const std::filesystem::path& target) {
    if (is_read_only_file(target)) return std::string(READ_ONLY_REASON);
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) return ec.message();
    return std::nullopt;
}

}  // namespace tovrin
