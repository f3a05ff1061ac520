#pragma once
// Port: putting a finished temporary file in place of a target in one step, so a reader sees
// either the old file or the new one. Windows refuses while another program holds the target
// open; its backend waits for the holder instead of failing at once.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tovrin {

// Returns the system's reason on failure, nullopt on success. temp and target are in the
// same folder; on failure the caller removes temp.
using ReplaceFile = std::function<std::optional<std::string>(const std::filesystem::path& temp,
                                                             const std::filesystem::path& target)>;

// A single rename over the target, without waiting for anyone.
std::optional<std::string> rename_replace_file(const std::filesystem::path& temp,
                                               const std::filesystem::path& target);

}  // namespace tovrin
