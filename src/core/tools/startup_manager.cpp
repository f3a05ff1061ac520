/*
 * Lists Windows logon entries through a Registry port and the two Startup folders, and switches
 * the current user's entries. It also implements StartupManager, which keeps the last listing and
 * passes a row's change to its store. Disabling a user Run value moves it into the parked key as a
 * one-line JSON copy, and enabling moves it back. A folder entry is switched by renaming its file
 * with or without ".disabled". After each successful change the manager reads the list again, so
 * the rows show the store's state.
 */
#include "core/tools/startup_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "core/text/outside_json.h"

namespace tovrin::extra_tools {

namespace fs = std::filesystem;

namespace {

// Every registry read and write below uses the 64-bit view.
constexpr auto HKCU = RegistryHive::current_user;
constexpr auto HKLM = RegistryHive::local_machine;
constexpr auto V64 = RegistryView::view_64;

// Goes through u8string, so the result is UTF-8 whatever the system code page, and path_of
// reverses it.
std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

fs::path path_of(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

bool ends_with_suffix(std::string_view name) { return name.ends_with(DISABLED_SUFFIX); }


class WindowsStartupStore final : public StartupStore {
public:
    WindowsStartupStore(Registry& registry, WindowsStartupPlaces places)
        : registry_(registry), places_(std::move(places)) {}

    // Order: user Run, machine Run, user folder, all-users folder, then parked values. The machine
    // and all-users entries are not editable; parked values are listed editable and disabled.
    std::vector<StartupItem> items() const override {
        std::vector<StartupItem> items;
        add_run_values(items, HKCU, places_.run_key, SCOPE_USER, true);
        add_run_values(items, HKLM, places_.machine_run_key, SCOPE_ALL_USERS, false);
        add_folder(items, places_.user_folder, SCOPE_USER, true);
        add_folder(items, places_.all_users_folder, SCOPE_ALL_USERS, false);
        for (const RegistryNamedValue& v : registry_.values(HKCU, places_.parked_key, V64)) {
            const auto* data = v.value ? std::get_if<std::string>(&*v.value) : nullptr;
            // Only the program writes here; anything else is left alone, not offered.
            const std::optional<std::string> command = data ? parked_entry_command(*data) : std::nullopt;
            if (!command) continue;
            items.push_back({std::string(SCOPE_USER), v.name, *command, "disabled_registry", true, false, {}});
        }
        return items;
    }

    void set_enabled(const StartupItem& item, bool enable) override {
        if (!item.editable) throw StartupError(std::string(STARTUP_ADMIN_MESSAGE));
        // An item that is neither a folder file nor a plain Run value goes through the registry
        // path below, so a parked entry is re-enabled there.
        if (item.source == "folder") return rename(item, enable);
        if (enable) {
            // Run is written before the parked copy is deleted; a parked value that is already
            // gone is accepted.
            check(registry_.set_string_value(HKCU, places_.run_key, item.name, item.command, V64));
            const RegistryWriteResult removed = registry_.delete_value(HKCU, places_.parked_key, item.name, V64);
            if (!removed.missing) check(removed);
        } else {
            // The parked copy first: a failure after it loses nothing.
            check(registry_.set_string_value(HKCU, places_.parked_key, item.name, parked_entry_json(item.command), V64));
            check(registry_.delete_value(HKCU, places_.run_key, item.name, V64));
        }
    }

private:
    static void check(const RegistryWriteResult& result) {
        if (!result.ok) throw StartupError(result.error_text);
    }

    void add_run_values(std::vector<StartupItem>& items, RegistryHive hive, const std::string& key,
                        std::string_view scope, bool editable) const {
        for (const RegistryNamedValue& v : registry_.values(hive, key, V64)) {
            // Windows starts text values only; a number or binary blob here is no program.
            const auto* data = v.value ? std::get_if<std::string>(&*v.value) : nullptr;
            if (!data) continue;
            items.push_back({std::string(scope), v.name, *data, "registry", editable, true, {}});
        }
    }

    // The name is the stem, so "app.lnk.disabled" is listed as "app.lnk", disabled.
    static void add_folder(std::vector<StartupItem>& items, const fs::path& folder, std::string_view scope,
                           bool editable) {
        for (const fs::path& file : folder_files(folder)) {
            const std::string name = utf8(file.filename());
            items.push_back({std::string(scope), utf8(file.stem()), utf8(file), "folder", editable,
                             !ends_with_suffix(name), file});
        }
    }

    static void rename(const StartupItem& item, bool enable) {
        const std::string name = utf8(item.file.filename());
        std::string target;
        // "app.lnk" disabled becomes "app.lnk.disabled", and enabling strips the suffix again. A
        // file already in the asked state leaves target empty, and nothing is renamed.
        if (enable && ends_with_suffix(name)) target = name.substr(0, name.size() - DISABLED_SUFFIX.size());
        if (!enable && !ends_with_suffix(name)) target = name + std::string(DISABLED_SUFFIX);
        if (target.empty()) return;
        const fs::path to = item.file.parent_path() / path_of(target);
        std::error_code ec;
        // A rename replaces an existing target on some systems: never lose that file.
        if (fs::exists(fs::symlink_status(to, ec))) {
            throw StartupError("Le fichier « " + target + " » existe déjà dans le dossier de démarrage.");
        }
        fs::rename(item.file, to, ec);
        if (ec) throw StartupError(ec.message());
    }

    Registry& registry_;
    WindowsStartupPlaces places_;
};

}  // namespace

std::string startup_status_text(std::size_t count, std::string_view rule) {
    return std::to_string(count) + " élément(s) détecté(s). " + std::string(rule);
}

std::string startup_item_note(const StartupItem& item) {
    // Only overrides get a note, so Windows rows always give an empty tooltip.
    if (item.source != "autostart_override") return {};
    return std::string(item.enabled ? "Activée" : "Désactivée") +
           " pour vous seul par une copie dans votre dossier autostart ; «\u00a0" +
           (item.enabled ? "Désactiver" : "Activer") + "\u00a0» la retire.";
}

std::string parked_entry_json(std::string_view command) {
    const std::string quoted =
        nlohmann::json(std::string(command)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return "{\"command\": " + quoted + "}";
}

std::optional<std::string> parked_entry_command(std::string_view json) {
    const nlohmann::json parsed = parse_outside_json(json);
    // Anything other than an object with a string "command" gives nullopt, so items skips the
    // value.
    if (!parsed.is_object()) return std::nullopt;
    const auto it = parsed.find("command");
    if (it == parsed.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::vector<fs::path> folder_files(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // An empty path or a missing folder gives no files.
    if (folder.empty() || !fs::is_directory(folder, ec)) return files;
    fs::directory_iterator it(folder, ec);
    // A read error stops the loop and keeps the files already found.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code status_error;
        // is_regular_file follows links, so a link to a file is kept; an entry whose status cannot
        // be read is skipped.
        if (it->is_regular_file(status_error)) files.push_back(it->path());
    }
    // The files share one folder, so sorting by path sorts them by name.
    std::sort(files.begin(), files.end());
    return files;
}

fs::path startup_folder_under(const fs::path& base) {
    if (base.empty()) return {};
    return base / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Startup";
}

std::unique_ptr<StartupStore> make_windows_startup_store(Registry& registry, WindowsStartupPlaces places) {
    return std::make_unique<WindowsStartupStore>(registry, std::move(places));
}

StartupManager::StartupManager(std::unique_ptr<StartupStore> store, Dialogs& dialogs)
    : store_(std::move(store)), dialogs_(dialogs) {}

std::string StartupManager::refresh() {
    // Replaces the list entirely, so row numbers taken before a refresh no longer apply.
    items_ = store_->items();
    status_ = startup_status_text(items_.size(), store_->system_rule());
    return status_;
}

bool StartupManager::change(std::optional<std::size_t> row, bool enable) {
    // No selection, or a row past the end, is refused without a message.
    if (!row || *row >= items_.size()) return false;
    const StartupItem& item = items_[*row];
    if (!item.editable) {
        dialogs_.show_info(std::string(STARTUP_TITLE), std::string(STARTUP_ADMIN_MESSAGE));
        return false;
    }
    try {
        store_->set_enabled(item, enable);
    } catch (const std::exception& e) {
        dialogs_.show_error(std::string(STARTUP_TITLE), e.what());
        return false;
    }
    refresh();
    return true;
}

}  // namespace tovrin::extra_tools
