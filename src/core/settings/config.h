#pragma once
// The settings file config.json: reading with defaults, whole-file atomic saves.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/ports/file_replace.h"

namespace tovrin {

using ConfigData = nlohmann::ordered_json;

struct ConfigPaths {
    std::filesystem::path config_path;   // where every save goes
    std::filesystem::path earlier_path;  // read only, when config_path is missing
};

// Paths for an installation whose executable is in base_dir and data in source_dir.
ConfigPaths config_paths(const std::filesystem::path& base_dir,
                         const std::filesystem::path& source_dir);

// Arrays and objects nested deeper than this (the top object is the first level) make a file
// unreadable, and are never saved: building, copying or writing them recurses once a level.
inline constexpr int MAX_CONFIG_NESTING = 64;

struct LoadedConfig {
    ConfigData data;
    // config_path is there but not a settings file (not UTF-8 JSON, cut short, too deep).
    bool unreadable = false;
};

// The five known keys in their fixed order, with defaults for anything unreadable.
LoadedConfig read_config(const ConfigPaths& paths);
ConfigData load_config(const ConfigPaths& paths);

// Serialised form: two-space indent, non-ASCII as itself, no final line break.
std::string dump_config(const ConfigData& data);

// Writes data to paths.config_path through a temporary file put in its place by replace
// (empty: rename_replace_file), creating the folder first. A symbolic link stays: the file
// it leads to is replaced, the temporary file written beside that one. Returns the error text
// on failure (data nested too deep, a read-only file); the old file then stays as it was
// and the temporary file is removed.
std::optional<std::string> save_config(const ConfigPaths& paths, const ConfigData& data,
                                       const FileReplacer& replace = {});

// config_data shared between the GUI thread and workers: edits and saves never overlap.
class ConfigStore {
public:
    // replace: how a save puts its file in place (empty: rename_replace_file). Removes the
    // temporary files that saves cut short left beside config.json. An unreadable
    // config.json is copied to config.json.bad before the first save goes over it.
    explicit ConfigStore(ConfigPaths paths, FileReplacer replace = {});

    const ConfigPaths& paths() const { return paths_; }

    // Copy of the mapping, taken under the lock.
    ConfigData snapshot() const;

    // Applies edit to the mapping and saves it, under one lock. Returns the error text.
    template <typename Fn>
    std::optional<std::string> update_and_save(Fn&& edit) {
        std::lock_guard lock(mutex_);
        edit(data_);
        auto error = save_locked();
        last_save_error_ = error.value_or(std::string());
        return error;
    }

    // Error text of the last save, empty when it succeeded.
    std::string last_save_error() const;

private:
    std::optional<std::string> save_locked();

    ConfigPaths paths_;
    FileReplacer replace_;
    mutable std::mutex mutex_;
    ConfigData data_;
    bool keep_unreadable_ = false;  // copy config.json aside before the next save
    std::string last_save_error_;
};

}  // namespace tovrin
