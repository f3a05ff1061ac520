/*
 * Loads and saves the settings JSON file. read_config prefers config.json in the base folder,
 * falls back to the one in the source folder, and copies only the known keys over the defaults.
 * save_config writes a uniquely named temporary file beside the real target, following links, and
 * has the replacer swap it in. ConfigStore's constructor sweeps stale temporary files and loads;
 * when config.json exists but cannot be parsed, its bytes are copied aside as .bad before the
 * first save. snapshot and last_save_error read under the mutex; save_locked takes no lock itself.
 */
#include "core/settings/config.h"

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/text/outside_json.h"

namespace tovrin {

namespace fs = std::filesystem;

namespace {

// Only these keys are taken from a file; any other key is dropped on load and is gone after the
// next save. public_location_cache has no default and is absent unless the file holds it.
constexpr std::array<std::string_view, 5> KNOWN_KEYS = {
    "emails", "last_disabled_adapters", "language", "theme", "public_location_cache"};

ConfigData defaults() {
    ConfigData d = ConfigData::object();
    d["emails"] = ConfigData::array();
    d["last_disabled_adapters"] = ConfigData::array();
    d["language"] = "fr";
    d["theme"] = "dark";
    return d;
}

bool file_exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

// UTF-8 whatever the system's narrow code page is.
std::string path_text(const fs::path& p) {
    const auto u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

std::optional<std::string> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // Only a hard read error counts; reaching the end of the file does not set bad.
    if (in.bad()) return std::nullopt;
    return ss.str();
}

const std::string TEMP_MARK = ".tmp";

std::string temp_name_for(const fs::path& target) {
    // A random part keeps two programs sharing the folder from writing one temporary file.
    static const unsigned salt = std::random_device{}();
    static std::atomic<unsigned> counter{0};
    return target.filename().string() + TEMP_MARK + std::to_string(salt) + "-" +
           std::to_string(++counter);
}

// Whether name is one temp_name_for(target) could have made: the mark, digits, '-', digits.
bool is_temp_name_for(const std::string& name, const fs::path& target) {
    const std::string prefix = target.filename().string() + TEMP_MARK;
    // The name must be longer than the prefix and both digit runs must be non-empty, so
    // config.json.tmp and config.json.tmp12 are never removed.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos) return false;
    const auto all_digits = [](std::string_view part) {
        if (part.empty()) return false;
        for (char c : part)
            if (c < '0' || c > '9') return false;
        return true;
    };
    return all_digits(rest.substr(0, dash)) && all_digits(rest.substr(dash + 1));
}

// Younger temporary files may belong to a save of another program sharing the folder, which
// takes milliseconds.
constexpr auto STALE_AFTER = std::chrono::minutes(1);

void remove_stale_temp_files(const fs::path& target) {
    std::error_code ec;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        // Links and entries that are not regular files are skipped, even when named like a
        // temporary file.
        if (!is_temp_name_for(name, target) || !entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        const auto written = entry.last_write_time(ec);
        if (ec || now - written < STALE_AFTER) continue;
        fs::remove(entry.path(), ec);
    }
}

// The file a save must replace: target itself, or what its chain of links ends at.
fs::path resolve_links(const fs::path& target) {
    fs::path p = target;
    std::error_code ec;
    // The system's own limit on a chain of links.
    for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
        const fs::path next = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative link target is read from the link's own folder: a/config.json leading to
        // ../b/c.json gives a/../b/c.json, normalised to b/c.json on return.
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    // After 40 links, or when a link cannot be read, the last path reached is used.
    return p.lexically_normal();
}

// The same for a value, walked without recursion.
bool nesting_within(const ConfigData& data, int limit) {
    std::vector<std::pair<const ConfigData*, int>> pending{{&data, 1}};
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        // Scalars never fail the check; only arrays and objects count as levels, so an object
        // holding only numbers is within a limit of 1.
        if (!value->is_structured()) continue;
        if (depth > limit) return false;
        for (const auto& child : *value) pending.emplace_back(&child, depth + 1);
    }
    return true;
}

}  // namespace

ConfigPaths config_paths(const fs::path& base_dir, const fs::path& source_dir) {
    return {base_dir / "config.json", source_dir / "config.json"};
}

LoadedConfig read_config(const ConfigPaths& paths) {
    LoadedConfig loaded{defaults(), false};
    ConfigData& result = loaded.data;
    fs::path chosen;
    if (file_exists(paths.config_path)) {
        chosen = paths.config_path;
    } else if (!paths.earlier_path.empty() && file_exists(paths.earlier_path) &&
               !same_file(paths.earlier_path, paths.config_path)) {
        chosen = paths.earlier_path;
    } else {
        return loaded;
    }
    // Only bytes in the file that saves go to are the user's to lose; a folder in the way
    // or a file that cannot be opened is left to fail the save.
    std::error_code ec;
    // ours is false for the earlier file, so an unparsable file in the source folder is never
    // copied aside as .bad.
    const bool ours = chosen == paths.config_path && fs::is_regular_file(chosen, ec);
    auto text = read_file(chosen);
    if (!text) return loaded;
    // Set before parsing and cleared only once the text parses as an object, so a config.json that
    // is broken or holds JSON that is not an object stays marked.
    loaded.unreadable = ours;
    ConfigData parsed = parse_outside_json<ConfigData>(*text, MAX_CONFIG_NESTING);
    if (parsed.is_discarded() || !parsed.is_object()) return loaded;
    loaded.unreadable = false;
    for (auto key : KNOWN_KEYS) {
        auto it = parsed.find(std::string(key));
        // Values are copied without type checks, so a file's "language": 5 replaces the default
        // "fr".
        if (it != parsed.end()) result[std::string(key)] = *it;
    }
    return loaded;
}

ConfigData load_config(const ConfigPaths& paths) { return read_config(paths).data; }

std::string dump_config(const ConfigData& data) {
    // Invalid UTF-8 in a stored text must not make the whole save fail.
    return data.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> save_config(const ConfigPaths& paths, const ConfigData& data,
                                       const FileReplacer& replace) {
    if (!nesting_within(data, MAX_CONFIG_NESTING)) {
        return "cannot save " + path_text(paths.config_path) + ": settings nested more than " +
               std::to_string(MAX_CONFIG_NESTING) + " levels deep";
    }
    std::error_code ec;
    // The folder holding config.json itself is made first; when config.json is a link, the folder
    // of the file it leads to is made next.
    if (const fs::path link_folder = paths.config_path.parent_path(); !link_folder.empty()) {
        fs::create_directories(link_folder, ec);
        if (ec) return "cannot create " + path_text(link_folder) + ": " + ec.message();
    }
    // Replacing a link itself would leave the file it leads to behind, no longer used.
    const fs::path target = resolve_links(paths.config_path);
    const fs::path folder = target.parent_path();
    if (!folder.empty() && target != paths.config_path) {
        fs::create_directories(folder, ec);
        if (ec) return "cannot create " + path_text(folder) + ": " + ec.message();
    }
    const std::string text = dump_config(data);
    // The temporary file goes beside the target, where remove_stale_temp_files looks for
    // leftovers.
    const fs::path temp = folder / temp_name_for(target);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + path_text(temp);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushed before the check, so a write error shows up here rather than at close, where it
        // would go unseen.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return "cannot write " + path_text(temp);
        }
    }
    // Without a replacer, rename_replace_file does the swap; either way a returned reason removes
    // the temporary file.
    if (auto reason = replace ? replace(temp, target) : rename_replace_file(temp, target)) {
        fs::remove(temp, ec);
        return "cannot replace " + path_text(target) + ": " + *reason;
    }
    return std::nullopt;
}

ConfigStore::ConfigStore(ConfigPaths paths, FileReplacer replace)
    : paths_(std::move(paths)), replace_(std::move(replace)) {
    remove_stale_temp_files(paths_.config_path);
    if (const fs::path target = resolve_links(paths_.config_path); target != paths_.config_path) {
        remove_stale_temp_files(target);
    }
    LoadedConfig loaded = read_config(paths_);
    data_ = std::move(loaded.data);
    keep_unreadable_ = loaded.unreadable;
}

std::optional<std::string> ConfigStore::save_locked() {
    if (keep_unreadable_) {
        // Copied, not moved: should the save fail, config.json still holds the user's bytes.
        fs::path kept = paths_.config_path;
        kept += ".bad";
        std::error_code ec;
        // When there is no file to keep, nothing is copied, but the flag is still cleared.
        if (fs::exists(paths_.config_path, ec)) {
            fs::copy_file(paths_.config_path, kept, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                return "cannot keep the unreadable " + path_text(paths_.config_path) + " as " +
                       path_text(kept) + ": " + ec.message();
            }
        }
        // Cleared once the copy has succeeded, even if the save below fails; the .bad copy already
        // holds the bytes.
        keep_unreadable_ = false;
    }
    return save_config(paths_, data_, replace_);
}

ConfigData ConfigStore::snapshot() const {
    std::lock_guard lock(mutex_);
    return data_;
}

std::string ConfigStore::last_save_error() const {
    std::lock_guard lock(mutex_);
    return last_save_error_;
}


}  // namespace tovrin
