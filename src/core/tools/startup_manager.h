#pragma once
// The programs started at logon and the switch that disables or re-enables them. Windows: the
// Run keys and the Startup folders, the current user's entries parked in the program's own
// key or renamed with ".disabled". Linux: the XDG autostart folders, a user entry disabled by
// Hidden=true in its file, a system entry by a marked copy in the user's folder that enabling
// removes again. Only the user's own places are ever written.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/host.h"
#include "core/ports/dialogs.h"
#include "core/ports/registry.h"
#include "core/tools/tool_kit.h"

namespace tovrin::extra_tools {

inline constexpr std::string_view STARTUP_TITLE = "Applications au démarrage";
inline constexpr std::string_view STARTUP_SUBTITLE = "Activez ou désactivez les logiciels lancés avec Windows.";
inline constexpr std::string_view STARTUP_SUBTITLE_LINUX =
    "Activez ou désactivez les logiciels lancés à l’ouverture de session.";
// The subtitle on host: autostart entries start with the desktop session on Linux.
constexpr std::string_view startup_subtitle(Host host) {
    return host == Host::windows ? STARTUP_SUBTITLE : STARTUP_SUBTITLE_LINUX;
}
inline constexpr std::string_view STARTUP_ADMIN_MESSAGE = "Cette entrée système nécessite les droits administrateur.";
inline constexpr std::string_view SCOPE_USER = "Utilisateur";
inline constexpr std::string_view SCOPE_ALL_USERS = "Tous les utilisateurs";
inline constexpr std::string_view STATE_ENABLED = "Activé";
inline constexpr std::string_view STATE_DISABLED = "Désactivé";
inline constexpr std::string_view RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view DISABLED_SUFFIX = ".disabled";
inline constexpr std::string_view STARTUP_READ_ONLY_RULE = "Les entrées système restent en lecture seule.";
// The guillemets hold their words with no-break spaces, so a wrapped line never splits them.
inline constexpr std::string_view AUTOSTART_OVERRIDE_RULE =
    "Les entrées système se désactivent pour vous seul, par une copie que «\u00a0Activer\u00a0» retire.";
// The key that marks the copies the program writes over a system entry; a file without it is
// the user's own and is never removed.
inline constexpr std::string_view AUTOSTART_OVERRIDE_KEY = "X-Tovrin-Override";
// A .desktop file is a few kilobytes; anything past this is no entry and is not read further.
inline constexpr std::size_t AUTOSTART_MAX_ENTRY_BYTES = std::size_t{256} << 10;

struct StartupItem {
    std::string scope;    // SCOPE_USER or SCOPE_ALL_USERS
    std::string name;     // value name, or file name without its last extension
    std::string command;  // value data, or the file's full path (Linux: its Exec line)
    // "registry", "folder", "disabled_registry", "autostart", or "autostart_override" (a system
    // entry with the program's copy in the user's folder; enabled is the copy's state)
    std::string source;
    bool editable = false;
    bool enabled = true;
    std::filesystem::path file;  // folder and autostart entries
};

// A change refused or failed; what() is the text the window shows.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StartupStore {
public:
    virtual ~StartupStore() = default;
    // Every entry, location by location; a missing key or folder gives nothing.
    virtual std::vector<StartupItem> items() const = 0;
    // Enables or disables an editable entry; throws StartupError. Steps done stay done.
    virtual void set_enabled(const StartupItem& item, bool enable) = 0;
    // What becomes of a change asked for a system entry, for the status line.
    virtual std::string_view system_rule() const { return STARTUP_READ_ONLY_RULE; }
};

// "{n} élément(s) détecté(s). " then the rule for system entries.
std::string startup_status_text(std::size_t count, std::string_view rule = STARTUP_READ_ONLY_RULE);

// What a row's state rests on when it is not plain from its scope (the program's copy over a
// system entry); empty otherwise. The window shows it as the row's tooltip.
std::string startup_item_note(const StartupItem& item);

// The parked copy of a Run value: {"command": "..."} on one line, non-ASCII kept as it is.
std::string parked_entry_json(std::string_view command);
// The command of a parked copy; none when it is not such an object.
std::optional<std::string> parked_entry_command(std::string_view json);

// base\Microsoft\Windows\Start Menu\Programs\Startup; empty when base is.
std::filesystem::path startup_folder_under(const std::filesystem::path& base);
// The regular files of a folder (links to files count, sub-folders do not), sorted by name;
// none when it cannot be read.
std::vector<std::filesystem::path> folder_files(const std::filesystem::path& folder);

struct WindowsStartupPlaces {
    std::filesystem::path user_folder;       // %APPDATA%'s Startup folder; empty: none
    std::filesystem::path all_users_folder;  // %PROGRAMDATA%'s
    std::string run_key{RUN_KEY};            // under both hives
    std::string machine_run_key{RUN_KEY};
    std::string parked_key{DISABLED_STARTUP_KEY};  // under the current user
};

// The Run keys (64-bit view only), the two Startup folders and the parked entries.
std::unique_ptr<StartupStore> make_windows_startup_store(Registry& registry, WindowsStartupPlaces places);

struct AutostartPlaces {
    std::filesystem::path user_dir;                // $XDG_CONFIG_HOME/autostart
    std::vector<std::filesystem::path> system_dirs;  // each of $XDG_CONFIG_DIRS/autostart, first wins
};
// From the variables' values (unset: none): XDG_CONFIG_HOME else HOME/.config; XDG_CONFIG_DIRS
// else /etc/xdg. Relative paths are ignored, as the base directory rules ask.
AutostartPlaces autostart_places(const std::optional<std::string>& config_home, const std::optional<std::string>& home,
                                 const std::optional<std::string>& config_dirs);

// Where this system keeps its logon entries: the platform fills the half of its kind.
struct StartupPlaces {
    WindowsStartupPlaces windows;
    AutostartPlaces autostart;
};

// The user's .desktop entries, then the system ones the user has no file of the same name for
// (or only the program's marked copy). A change to a system entry writes a copy of it marked
// with AUTOSTART_OVERRIDE_KEY in user_dir (Hidden=true to disable); going back to the system
// file's own state removes that copy, never a file without the mark nor through a link.
// Nothing outside user_dir is written.
std::unique_ptr<StartupStore> make_autostart_store(AutostartPlaces places);

// What the window does: the listing, and a change asked for a row, with its messages.
class StartupManager {
public:
    StartupManager(std::unique_ptr<StartupStore> store, Dialogs& dialogs);
    // Lists again; returns the status text.
    std::string refresh();
    const std::vector<StartupItem>& items() const { return items_; }
    const std::string& status() const { return status_; }
    // The change for the item at row (none: nothing selected). Not editable: the
    // administrator message. A failure: an error box, the list kept as it was. Returns
    // whether the list was read again.
    bool change(std::optional<std::size_t> row, bool enable);

private:
    std::unique_ptr<StartupStore> store_;
    Dialogs& dialogs_;
    std::vector<StartupItem> items_;
    std::string status_;
};

}  // namespace tovrin::extra_tools
