/*
 * Writes bytes by first filling a randomly named temp file beside the target, then moving it over
 * the target through a caller-supplied replacer or a plain rename. Each function returns nullopt
 * on success or a reason text on failure, and a failed replacement deletes the temp file.
 */
#include "core/ports/file_replace.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

namespace tovrin {

bool is_read_only_file(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    // Missing, unreadable or non-regular paths count as not read-only, leaving the rename to
    // report any error.
    if (ec || !fs::is_regular_file(status)) return false;
    constexpr auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // A file is read-only only when none of the owner, group or others write bits is set.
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

std::optional<std::string> write_file_replacing(const std::filesystem::path& target, std::string_view bytes,
                                                const FileReplacer& replace) {
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec)) return std::string("the chosen path is a folder");
    std::random_device rd;
    std::filesystem::path temp = target;
    std::string suffix = ".";
    // The suffix is appended to the full name, e.g. report.txt becomes report.txt.123456.tmp,
    // keeping the temp file in the same folder; the number is 0..999999.
    suffix += std::to_string(rd() % 1000000);
    suffix += ".tmp";
    temp += suffix;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            const std::string reason = std::strerror(errno);
            // The strerror text is used; if it is empty, a fixed message stands in.
            return reason.empty() ? std::string("the file could not be created") : reason;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            const std::string reason = std::strerror(errno);
            out.close();
            // A failed write removes the partial temp file, and any error from that removal is
            // ignored.
            std::filesystem::remove(temp, ec);
            return reason.empty() ? std::string("the file could not be written") : reason;
        }
    }
    const std::optional<std::string> failed = replace ? replace(temp, target) : rename_replace_file(temp, target);
    // After a success the temp file has been moved, so it is removed only when replacement failed.
    if (failed) std::filesystem::remove(temp, ec);
    return failed;
}

}  // namespace tovrin
