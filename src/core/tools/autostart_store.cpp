// The XDG autostart entries: the user's folder first, then the system folders in order, a
// file name seen once shadowing the later ones (the rule every desktop follows). A system
// entry is changed for this user only, by a marked copy in the user's folder.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "core/text/strings.h"
#include "core/tools/startup_manager.h"

namespace tovrin::extra_tools {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view GROUP = "[Desktop Entry]";

std::string path_utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// At most AUTOSTART_MAX_ENTRY_BYTES: a huge file put in an autostart folder is refused, not
// loaded whole.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw StartupError("Impossible de lire " + path_utf8(file) + ".");
    std::string content(AUTOSTART_MAX_ENTRY_BYTES + 1, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    if (in.bad()) throw StartupError("Impossible de lire " + path_utf8(file) + ".");
    content.resize(static_cast<std::size_t>(in.gcount()));
    if (content.size() > AUTOSTART_MAX_ENTRY_BYTES) {
        throw StartupError("Le fichier " + path_utf8(file) + " est trop grand pour une entrée de démarrage.");
    }
    return content;
}

struct Line {
    std::string text;
    bool in_entry = false;  // inside the [Desktop Entry] group
};

std::vector<Line> lines_of(const std::string& content) {
    std::vector<Line> lines;
    bool in_entry = false;
    for (std::string_view raw : split_lines(content)) {
        const std::string stripped = trim(raw);
        if (stripped.starts_with("[")) in_entry = stripped == GROUP;
        lines.push_back({std::string(raw), in_entry && !stripped.starts_with("[")});
    }
    return lines;
}

// The key and value of an entry line; an empty key for comments, groups and blanks.
std::pair<std::string, std::string> key_value(std::string_view line) {
    const std::string stripped = trim(line);
    const std::size_t eq = stripped.find('=');
    if (stripped.empty() || stripped[0] == '#' || eq == std::string::npos) return {};
    return {trim(std::string_view(stripped).substr(0, eq)), trim(std::string_view(stripped).substr(eq + 1))};
}

bool disables(const std::string& key, const std::string& value) {
    return (key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false");
}

struct Entry {
    std::string name, exec;
    bool enabled = true;
    bool marked = false;  // says AUTOSTART_OVERRIDE_KEY=true: a copy this program wrote
};

Entry read_entry(const std::string& content) {
    Entry entry;
    for (const Line& line : lines_of(content)) {
        if (!line.in_entry) continue;
        const auto [key, value] = key_value(line.text);
        if (key == "Name") entry.name = value;
        if (key == "Exec") entry.exec = value;
        if (disables(key, value)) entry.enabled = false;
        if (key == AUTOSTART_OVERRIDE_KEY && value == "true") entry.marked = true;
    }
    return entry;
}

// The entry with its switches for the state asked: disabling says Hidden=true right under the
// group header, enabling drops every line that disables it; a marked copy says so under the
// header too, and a user's file loses a mark it carried (say, copied through a link), so it is
// never taken for the program's own. Everything else is kept as it is.
std::string with_state(const std::string& content, bool enable, bool mark) {
    std::vector<Line> lines = lines_of(content);
    std::erase_if(lines, [&](const Line& line) {
        if (!line.in_entry) return false;
        const auto [key, value] = key_value(line.text);
        return key == "Hidden" || (enable && disables(key, value)) || key == AUTOSTART_OVERRIDE_KEY;
    });
    std::vector<Line> added;
    if (!enable) added.push_back({"Hidden=true", true});
    if (mark) added.push_back({std::string(AUTOSTART_OVERRIDE_KEY) + "=true", true});
    const auto header = std::find_if(lines.begin(), lines.end(), [](const Line& l) { return trim(l.text) == GROUP; });
    if (header == lines.end()) {
        added.insert(added.begin(), {std::string(GROUP)});
        lines.insert(lines.begin(), added.begin(), added.end());
    } else {
        lines.insert(std::next(header), added.begin(), added.end());
    }
    std::string out;
    for (const Line& line : lines) out += line.text + "\n";
    return out;
}

// Written beside the target and renamed over it: a reader sees the old or the new file, and
// a link in the user's folder is replaced, never written through.
void write_in_place(const fs::path& target, const std::string& content) {
    const fs::path temp = target.parent_path() / ("." + path_utf8(target.filename()) + ".tovrin-new");
    std::error_code ec;
    fs::remove(temp, ec);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << content;
        out.flush();
        if (!out) {
            fs::remove(temp, ec);
            throw StartupError("Impossible d’écrire " + path_utf8(target) + ".");
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw StartupError(ec.message());
    }
}

std::vector<fs::path> desktop_files(const fs::path& folder) {
    std::vector<fs::path> files = folder_files(folder);
    std::erase_if(files, [](const fs::path& file) { return file.extension() != ".desktop"; });
    return files;
}

bool is_plain_file(const fs::path& file) {
    std::error_code ec;
    return fs::symlink_status(file, ec).type() == fs::file_type::regular;
}

bool name_taken(const fs::path& file) {
    std::error_code ec;
    return fs::symlink_status(file, ec).type() != fs::file_type::not_found;
}

class AutostartStore final : public StartupStore {
public:
    explicit AutostartStore(AutostartPlaces places) : places_(std::move(places)) {}

    std::vector<StartupItem> items() const override {
        // The first system folder holding a name wins, as for the user's folder over them all.
        std::vector<fs::path> system_files;
        std::set<fs::path> system_names;
        for (const fs::path& dir : places_.system_dirs) {
            for (const fs::path& file : desktop_files(dir)) {
                if (system_names.insert(file.filename()).second) system_files.push_back(file);
            }
        }
        std::vector<StartupItem> items;
        std::set<fs::path> user_names;
        std::map<fs::path, Entry> overrides;
        for (const fs::path& file : desktop_files(places_.user_dir)) {
            user_names.insert(file.filename());
            const std::optional<Entry> entry = entry_of(file);
            if (!entry) continue;
            // The program's own copy stands for the system entry; anything else is the user's.
            if (entry->marked && is_plain_file(file) && system_names.contains(file.filename())) {
                overrides.emplace(file.filename(), *entry);
                continue;
            }
            items.push_back(item_of(SCOPE_USER, file, *entry, *entry, "autostart"));
        }
        for (const fs::path& file : system_files) {
            const auto override_it = overrides.find(file.filename());
            if (override_it == overrides.end() && user_names.contains(file.filename())) continue;
            const std::optional<Entry> entry = entry_of(file);
            if (override_it == overrides.end()) {
                if (entry) items.push_back(item_of(SCOPE_ALL_USERS, file, *entry, *entry, "autostart"));
                continue;
            }
            // Named as the system file says now; started or not as the copy says.
            items.push_back(item_of(SCOPE_ALL_USERS, file, entry.value_or(override_it->second), override_it->second,
                                    "autostart_override"));
        }
        return items;
    }

    void set_enabled(const StartupItem& item, bool enable) override {
        if (places_.user_dir.empty()) throw StartupError("Aucun dossier de configuration utilisateur (HOME).");
        const fs::path target = places_.user_dir / item.file.filename();
        if (item.file.parent_path() == places_.user_dir) {
            write_in_place(target, with_state(read_file(item.file), enable, false));
            return;
        }
        // A system entry: its file is only read; the user's copy of the same name says otherwise.
        const std::string system = read_file(item.file);
        const bool ours = is_our_copy(target);
        if (!ours && name_taken(target)) {
            // The user's own file, made since the list was read: it is theirs to change.
            throw StartupError("Le fichier « " + path_utf8(target.filename()) + " » existe déjà dans " +
                               path_utf8(places_.user_dir) + ".");
        }
        if (read_entry(system).enabled == enable) {
            if (ours) remove_copy(target);
            return;
        }
        std::error_code ec;
        fs::create_directories(places_.user_dir, ec);
        if (ec) throw StartupError(ec.message());
        write_in_place(target, with_state(system, enable, true));
    }

    std::string_view system_rule() const override { return AUTOSTART_OVERRIDE_RULE; }

private:
    static std::optional<Entry> entry_of(const fs::path& file) {
        try {
            return read_entry(read_file(file));
        } catch (const StartupError&) {
            return std::nullopt;
        }
    }

    static StartupItem item_of(std::string_view scope, const fs::path& file, const Entry& shown, const Entry& state,
                               std::string_view source) {
        const std::string name = shown.name.empty() ? path_utf8(file.stem()) : shown.name;
        const std::string command = shown.exec.empty() ? path_utf8(file) : shown.exec;
        return {std::string(scope), name, command, std::string(source), true, state.enabled, file};
    }

    // A regular file (never a link: the program writes none) that carries the mark.
    static bool is_our_copy(const fs::path& file) {
        if (!is_plain_file(file)) return false;
        const std::optional<Entry> entry = entry_of(file);
        return entry && entry->marked;
    }

    // Removed by name: a link put there meanwhile goes itself, its target is never touched.
    static void remove_copy(const fs::path& file) {
        std::error_code ec;
        fs::remove(file, ec);
        if (ec) throw StartupError(ec.message());
    }

    AutostartPlaces places_;
};

fs::path absolute_or_empty(std::string_view text) {
    const fs::path path{std::u8string(text.begin(), text.end())};
    return path.is_absolute() ? path : fs::path();
}

}  // namespace

AutostartPlaces autostart_places(const std::optional<std::string>& config_home, const std::optional<std::string>& home,
                                 const std::optional<std::string>& config_dirs) {
    AutostartPlaces places;
    fs::path base = absolute_or_empty(config_home.value_or(""));
    if (base.empty() && home) {
        if (const fs::path h = absolute_or_empty(*home); !h.empty()) base = h / ".config";
    }
    if (!base.empty()) places.user_dir = base / "autostart";
    const std::string dirs = config_dirs && !config_dirs->empty() ? *config_dirs : std::string("/etc/xdg");
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const fs::path dir = absolute_or_empty(std::string_view(dirs).substr(start, end - start));
        if (!dir.empty()) places.system_dirs.push_back(dir / "autostart");
        start = end + 1;
    }
    return places;
}

std::unique_ptr<StartupStore> make_autostart_store(AutostartPlaces places) {
    return std::make_unique<AutostartStore>(std::move(places));
}

}  // namespace tovrin::extra_tools
