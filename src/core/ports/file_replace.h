#pragma once
// Port: putting a finished temporary file in place of a target in one step, so a reader sees
// either the old file or the new one. Windows refuses while another program holds the target
// open; its backend waits for the holder instead of failing at once.
// Threads: any thread.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// Returns the system's reason on failure, nullopt on success. temp and target are in the
// same folder; on failure the caller removes temp. A target marked read-only is refused
// (READ_ONLY_REASON), although the folder would let it be renamed over. Backends make the
// new file durable: temp is flushed to disk before it takes target's place.
using FileReplacer = std::function<std::optional<std::string>(const std::filesystem::path& temp,
                                                             const std::filesystem::path& target)>;

inline constexpr const char* READ_ONLY_REASON = "the file is read-only";

// Whether target is a file no one may write to by its permission bits (not by who we are:
// the administrator may write anything).
bool is_read_only_file(const std::filesystem::path& target);

// A single rename over the target, without waiting for anyone, and without flushing: the
// portable fallback.
std::optional<std::string> rename_replace_file(const std::filesystem::path& temp,
                                               const std::filesystem::path& target);

// Writes bytes to a temporary file beside target and puts it in place with replace (a plain
// rename when empty): a failed write leaves target as it was. A folder is refused. Returns
// the system's reason on failure.
std::optional<std::string> write_file_replacing(const std::filesystem::path& target, std::string_view bytes,
                                                const FileReplacer& replace);

}  // namespace tovrin
