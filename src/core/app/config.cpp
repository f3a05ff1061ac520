/*
 * Loads and saves config.json. load_config starts from defaults, reads the current file or else an
 * earlier one, and copies only known keys from it. save_config writes a temporary file beside the
 * target, then replaces the target through the given function or rename_replace_file. ConfigStore
 * loads once at construction and hands out copies under its mutex.
 */
#include "core/app/config.h"

#include <array>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>
#include <system_error>

namespace tovrin {

namespace fs = std::filesystem;

namespace {

// Keys outside this list are dropped on load and so vanish at the next save; public_location_cache
// has no default and exists only when a file holds it.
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

// equivalent reports an error when either path is missing, so the fallback compares absolute,
// normalised forms instead.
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
    if (in.bad()) return std::nullopt;
    return ss.str();
}

std::string temp_name_for(const fs::path& target) {
    // A random part keeps two programs sharing the folder from writing one temporary file.
    static const unsigned salt = std::random_device{}();
    static std::atomic<unsigned> counter{0};
    return target.filename().string() + ".tmp" + std::to_string(salt) + "-" +
           std::to_string(++counter);
}

}  // namespace

ConfigPaths config_paths(const fs::path& base_dir, const fs::path& source_dir) {
    return {base_dir / "config.json", source_dir / "config.json"};
}

ConfigData load_config(const ConfigPaths& paths) {
    ConfigData result = defaults();
    fs::path chosen;
    // The current file wins; the earlier path is read only when it exists and is not the same
    // file, and neither existing gives plain defaults.
    if (file_exists(paths.config_path)) {
        chosen = paths.config_path;
    } else if (!paths.earlier_path.empty() && file_exists(paths.earlier_path) &&
               !same_file(paths.earlier_path, paths.config_path)) {
        chosen = paths.earlier_path;
    } else {
        return result;
    }
    auto text = read_file(chosen);
    if (!text) return result;
    // Parsing without exceptions: malformed text comes back discarded, and it, like a non-object
    // such as an array, leaves the defaults untouched.
    ConfigData parsed = ConfigData::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) return result;
    for (auto key : KNOWN_KEYS) {
        auto it = parsed.find(std::string(key));
        // A known key's value is taken whatever its type; callers must check it.
        if (it != parsed.end()) result[std::string(key)] = *it;
    }
    return result;
}

std::string dump_config(const ConfigData& data) {
    // Invalid UTF-8 in a stored text must not make the whole save fail.
    return data.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}

// Gives none on success, otherwise the reason as text.
std::optional<std::string> save_config(const ConfigPaths& paths, const ConfigData& data,
                                       const ReplaceFile& replace) {
    const fs::path& target = paths.config_path;
    std::error_code ec;
    const fs::path folder = target.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) return "cannot create " + path_text(folder) + ": " + ec.message();
    }
    const std::string text = dump_config(data);
    const fs::path temp = folder / temp_name_for(target);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + path_text(temp);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return "cannot write " + path_text(temp);
        }
    }
    // A non-empty reason from either replacer means failure; the temporary file is removed so none
    // is left behind.
    if (auto reason = replace ? replace(temp, target) : rename_replace_file(temp, target)) {
        fs::remove(temp, ec);
        return "cannot replace " + path_text(target) + ": " + *reason;
    }
    return std::nullopt;
}

// The file is read once here; later changes on disk are not seen by snapshot.
ConfigStore::ConfigStore(ConfigPaths paths, ReplaceFile replace)
    : paths_(std::move(paths)), replace_(std::move(replace)), data_(load_config(paths_)) {}

// A copy taken under the lock, which the caller may read while others change the store.
ConfigData ConfigStore::snapshot() const {
    std::lock_guard lock(mutex_);
    return data_;
}


}  // namespace tovrin
