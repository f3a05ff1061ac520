// The XDG autostart entries: the user's folder first, then the system folders in order, a
// file name seen once shadowing the later ones (the rule every desktop follows).
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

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

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw StartupError("Impossible de lire " + path_utf8(file) + ".");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
};

Entry read_entry(const std::string& content) {
    Entry entry;
    for (const Line& line : lines_of(content)) {
        if (!line.in_entry) continue;
        const auto [key, value] = key_value(line.text);
        if (key == "Name") entry.name = value;
        if (key == "Exec") entry.exec = value;
        if (disables(key, value)) entry.enabled = false;
    }
    return entry;
}

// The entry with its switches for the state asked: disabling says Hidden=true right under the
// group header, enabling drops every line that disables it. Everything else is kept as it is.
std::string with_state(const std::string& content, bool enable) {
    std::vector<Line> lines = lines_of(content);
    std::erase_if(lines, [&](const Line& line) {
        if (!line.in_entry) return false;
        const auto [key, value] = key_value(line.text);
        return key == "Hidden" || (enable && disables(key, value));
    });
    if (!enable) {
        const auto header = std::find_if(lines.begin(), lines.end(), [](const Line& l) { return trim(l.text) == GROUP; });
        if (header == lines.end()) {
            lines.insert(lines.begin(), {{std::string(GROUP)}, {"Hidden=true", true}});
        } else {
            lines.insert(std::next(header), {"Hidden=true", true});
        }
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

class AutostartStore final : public StartupStore {
public:
    explicit AutostartStore(AutostartPlaces places) : places_(std::move(places)) {}

    std::vector<StartupItem> items() const override {
        std::vector<StartupItem> items;
        std::set<fs::path> seen;
        add(items, seen, places_.user_dir, SCOPE_USER);
        for (const fs::path& dir : places_.system_dirs) add(items, seen, dir, SCOPE_ALL_USERS);
        return items;
    }

    void set_enabled(const StartupItem& item, bool enable) override {
        if (places_.user_dir.empty()) throw StartupError("Aucun dossier de configuration utilisateur (HOME).");
        const fs::path target = places_.user_dir / item.file.filename();
        std::error_code ec;
        if (item.file.parent_path() == places_.user_dir) {
            write_in_place(target, with_state(read_file(item.file), enable));
            return;
        }
        if (item.enabled == enable) return;  // the system's file already says so
        // The user's copy shadows the system's file, which is only read.
        if (fs::exists(fs::symlink_status(target, ec))) {
            throw StartupError("Le fichier « " + path_utf8(target.filename()) + " » existe déjà dans " +
                               path_utf8(places_.user_dir) + ".");
        }
        const std::string content = with_state(read_file(item.file), enable);
        fs::create_directories(places_.user_dir, ec);
        if (ec) throw StartupError(ec.message());
        write_in_place(target, content);
    }

private:
    static void add(std::vector<StartupItem>& items, std::set<fs::path>& seen, const fs::path& dir,
                    std::string_view scope) {
        for (const fs::path& file : desktop_files(dir)) {
            if (!seen.insert(file.filename()).second) continue;
            std::string content;
            try {
                content = read_file(file);
            } catch (const StartupError&) {
                continue;
            }
            const Entry entry = read_entry(content);
            items.push_back({std::string(scope), entry.name.empty() ? path_utf8(file.stem()) : entry.name,
                             entry.exec.empty() ? path_utf8(file) : entry.exec, "autostart", true, entry.enabled, file});
        }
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
