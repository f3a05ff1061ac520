#include "core/ports/file_replace.h"

#include <system_error>

namespace tovrin {

std::optional<std::string> rename_replace_file(const std::filesystem::path& temp,
                                               const std::filesystem::path& target) {
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) return ec.message();
    return std::nullopt;
}

}  // namespace tovrin
