#pragma once
// The cleanup window's work: the Recycle Bin (or the freedesktop Trash), the user's temporary
// folder and the browsers' cookie databases. Deletion goes through FileTree and never follows
// a link: a link met anywhere is removed as a link, what it points to is never entered.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/host.h"
#include "core/app/language.h"
#include "core/ports/file_tree.h"
#include "core/ports/process_runner.h"

namespace tovrin::extra_tools {

inline constexpr std::string_view CLEANUP_TITLE = "Nettoyage Windows";
inline constexpr std::string_view CLEANUP_TITLE_LINUX = "Nettoyage du système";
inline constexpr std::string_view CLEANUP_SUBTITLE = "Choisissez précisément les éléments à nettoyer.";
inline constexpr std::string_view CLEANUP_RECYCLE_CHOICE = "Vider la Corbeille";
inline constexpr std::string_view CLEANUP_TEMP_CHOICE = "Supprimer les fichiers temporaires de l'utilisateur";
inline constexpr std::string_view CLEANUP_TEMP_NOTE =
    "Supprime le contenu du dossier temporaire Windows de votre session. Les fichiers encore utilisés sont ignorés ; "
    "vos documents personnels et les fichiers système ne sont pas touchés.";
inline constexpr std::string_view CLEANUP_TEMP_NOTE_LINUX =
    "Supprime le contenu du dossier temporaire de votre session. Les fichiers encore utilisés sont ignorés ; "
    "vos documents personnels et les fichiers système ne sont pas touchés.";
// The texts that name the system, on host.
constexpr std::string_view cleanup_title(Host host) {
    return host == Host::windows ? CLEANUP_TITLE : CLEANUP_TITLE_LINUX;
}
constexpr std::string_view cleanup_temp_note(Host host) {
    return host == Host::windows ? CLEANUP_TEMP_NOTE : CLEANUP_TEMP_NOTE_LINUX;
}
inline constexpr std::string_view CLEANUP_COOKIES_HEADING = "Cookies des navigateurs détectés";
inline constexpr std::string_view CLEANUP_COOKIES_NOTE =
    "Seules les bases de cookies sont supprimées. Les mots de passe enregistrés, favoris, historique et données de "
    "saisie ne sont jamais effacés. Attention : supprimer les cookies peut vous déconnecter des sites ouverts.";
inline constexpr std::string_view CLEANUP_QUESTION =
    "Confirmer le nettoyage des éléments sélectionnés ?\n\nFermez les navigateurs avant de supprimer leurs cookies.";
inline constexpr std::string_view CLEANUP_RUNNING = "Nettoyage en cours…";

struct BrowserRoot {
    std::string name;  // as shown
    std::filesystem::path root;
};

// Windows: the profile roots under LOCALAPPDATA and APPDATA, in the order they are offered.
std::vector<BrowserRoot> windows_browser_roots(const std::filesystem::path& local_appdata,
                                               const std::filesystem::path& appdata);
// Linux: the same browsers' profile roots under ~/.config (config_home) and ~/.mozilla.
std::vector<BrowserRoot> linux_browser_roots(const std::filesystem::path& config_home, const std::filesystem::path& home);

// The roots that exist as real folders, in the same order.
std::vector<BrowserRoot> _browser_profiles(const FileTree& tree, const std::vector<BrowserRoot>& candidates);

// "Cookies" (the Chromium family) or "cookies.sqlite" (Firefox), whatever the case.
bool is_cookie_database(std::string_view file_name);

// Deletes the entries directly in root and returns how many went (0 when root is no real
// folder). A folder goes with everything below it; its deletion stops at its first failure,
// what is left stays. A file held open or refused is skipped and the rest goes on. With
// own_entries_only, entries another user owns are left alone (a shared /tmp).
std::size_t _clear_directory(FileTree& tree, const std::filesystem::path& root, bool own_entries_only = false);

// An entry of the temporary folder changed this recently belongs to a program at work (a
// toolkit's runtime folder, a download being unpacked) and stays.
inline constexpr std::chrono::seconds CLEANUP_KEEP_CHANGED_WITHIN{3600};

struct CleanupCount {
    std::size_t removed = 0;
    std::size_t kept_recent = 0;  // changed in the last hour; a folder: it or anything in it
    std::size_t kept_open = 0;    // held open by a running program of the user
};

// _clear_directory for the temporary folder: an entry held open (FileTree::held_open_in) or
// changed after now - CLEANUP_KEEP_CHANGED_WITHIN stays, a folder when anything the walk sees
// in it did; an entry that turns fresh while its folder is being deleted stops that folder.
CleanupCount _clear_temp_directory(FileTree& tree, const std::filesystem::path& root, bool own_entries_only,
                                   std::chrono::system_clock::time_point now);

// Deletes every cookie database below root (never through a link), the "Cookies" files first,
// then "cookies.sqlite"; returns how many were deleted.
std::size_t delete_cookie_databases(FileTree& tree, const std::filesystem::path& root);

// Where each choice acts on this system.
struct CleanupPlaces {
    std::filesystem::path temp_dir;
    bool temp_own_entries_only = false;           // Linux: the user's own entries of /tmp
    std::vector<std::string> recycle_command;     // Windows: the PowerShell call; empty: none
    std::vector<std::filesystem::path> trash_dirs;  // Linux: the Trash's files and info folders
    std::vector<BrowserRoot> browser_candidates;
    // The wall clock the temporary folder's one-hour rule reads; none: the system's.
    std::function<std::chrono::system_clock::time_point()> now;
};

struct CleanupChoices {
    bool recycle_bin = true;
    bool temp_files = true;
    std::vector<std::string> browsers;  // names ticked
};

// The temporary folder the user's settings name, with the links on the way to it resolved (the
// walk below it never follows one); as given when it cannot be resolved.
std::filesystem::path resolved_folder(const std::filesystem::path& folder);

// The Windows Recycle Bin call, run hidden and waited for without a time-out: Windows
// PowerShell under system_root (its bare name only while the Windows folder is unknown).
std::vector<std::string> recycle_bin_command(std::string_view system_root = {});
// The Trash of the freedesktop rules under data_home (~/.local/share).
std::vector<std::filesystem::path> freedesktop_trash_dirs(const std::filesystem::path& data_home);

// One run, in order: Recycle Bin, temporary folder, cookies. Returns the deleted-items count
// (the Recycle Bin adds nothing to it) and what the temporary folder's rules kept.
CleanupCount run_cleanup(const CleanupChoices& choices, const CleanupPlaces& places, FileTree& tree,
                        ProcessRunner& runner);

std::string cleanup_status_browsers(std::size_t count);  // "{n} navigateur(s) détecté(s)."
// "Nettoyage terminé : {n} élément(s) supprimé(s)." and, when any rule kept entries, how many
// each kept.
std::string cleanup_status_done(const CleanupCount& count, Language lang);

}  // namespace tovrin::extra_tools
