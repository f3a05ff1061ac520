/*
 * Carries out the cleanup choices through FileTree and OpenFolder handles. run_cleanup first runs
 * the recycle command and clears the trash folders, then clears the temporary folder under a keep
 * rule, then deletes cookie databases below each ticked browser root that exists. clear goes
 * through the top-level entries of a root and hands each folder to delete_tree, which goes deeper
 * by opening each child from its already-open parent. One keep rule, a fresh_after time plus the
 * names held open, is built per temporary-folder run and shared by clear, changed_inside and
 * delete_tree. Counts of removed and kept entries come back in a CleanupCount, which
 * cleanup_status_done turns into text.
 */
#include "core/tools/cleanup.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "core/programs/elevated_runner.h"
#include "core/text/strings.h"

namespace tovrin::extra_tools {

namespace fs = std::filesystem;
using TimePoint = std::chrono::system_clock::time_point;

namespace {

// Goes through the UTF-8 form of the last path component, so the returned bytes are UTF-8 whatever
// the platform's native path encoding; the char8_t range is copied byte for byte into a
// std::string.
std::string file_name(const fs::path& path) {
    const std::u8string text = path.filename().u8string();
    return {text.begin(), text.end()};
}

// The folder named in parent with everything below it, depth first; stops at the first entry
// that will not go, or that changed after fresh_after. Everything is reached through the
// folder opened, never by a path again.
bool delete_tree(OpenFolder& parent, const fs::path& name, std::optional<TimePoint> fresh_after = std::nullopt) {
    {
        // A folder that cannot be opened or listed returns false with nothing removed at this
        // level, and every caller up the recursion stops too.
        const std::unique_ptr<OpenFolder> folder = parent.open_folder(name);
        if (!folder) return false;
        const auto entries = folder->entries();
        if (!entries) return false;
        for (const FolderEntry& entry : *entries) {
            // With a keep time, an entry that turned fresh during the walk aborts the whole
            // deletion. The false goes up through every recursive call, so the partly emptied
            // folder and all its ancestors stay. Missing entries are skipped before their time is
            // read.
            if (fresh_after && entry.kind != EntryKind::missing && entry.changed > *fresh_after) return false;
            switch (entry.kind) {
                case EntryKind::missing:
                    continue;  // gone meanwhile
                case EntryKind::file:
                case EntryKind::link:
                    // A link is removed as a link; its target is never touched.
                    if (!folder->remove_file_or_link(entry.name)) return false;
                    continue;
                case EntryKind::directory:
                    // The same fresh_after is passed down, so the rule holds at every depth.
                    if (!delete_tree(*folder, entry.name, fresh_after)) return false;
                    continue;
                case EntryKind::special:
                    // Devices, sockets and similar entries stop the deletion instead of being
                    // removed.
                    return false;
            }
        }
    }  // closed first: a folder held open cannot go on Windows
    // Its result is the only one a fully emptied tree reports; the contents removed so far are not
    // reported separately.
    return parent.remove_empty_folder(name);
}

// Whether anything the walk sees in the folder named in parent changed after since; links
// are not entered. Stops at the first such entry.
bool changed_inside(OpenFolder& parent, const fs::path& name, TimePoint since) {
    const std::unique_ptr<OpenFolder> folder = parent.open_folder(name);
    // A folder that cannot be opened or listed reads as unchanged, so it does not keep its parent
    // by itself.
    if (!folder) return false;
    const auto entries = folder->entries();
    if (!entries) return false;
    for (const FolderEntry& entry : *entries) {
        if (entry.kind == EntryKind::missing) continue;
        // The entry's own time is checked before going deeper, so a fresh subfolder is found
        // without walking into it. Only directories recurse, so a link is judged by its own time
        // alone.
        if (entry.changed > since) return true;
        if (entry.kind == EntryKind::directory && changed_inside(*folder, entry.name, since)) return true;
    }
    return false;
}

// Pairs a found cookie file with the handle of the folder that holds it, so the later deletion
// goes through that same open folder instead of a new path lookup.
struct CookieFile {
    std::shared_ptr<OpenFolder> folder;  // held until the file is deleted
    fs::path name;
};

// Depth first over every folder below folder, whatever its name; a folder that fails to open is
// skipped without notice. Each match shares ownership of its folder's handle, so the handles
// outlive this walk. Names are compared case-insensitively in ASCII: "COOKIES" lands in chromium,
// "Cookies.SQLite" in firefox.
void find_cookie_databases(const std::shared_ptr<OpenFolder>& folder, std::vector<CookieFile>& chromium,
                           std::vector<CookieFile>& firefox) {
    const auto entries = folder->entries();
    if (!entries) return;
    for (const FolderEntry& entry : *entries) {
        if (entry.kind == EntryKind::directory) {
            if (std::shared_ptr<OpenFolder> child = folder->open_folder(entry.name)) {
                find_cookie_databases(child, chromium, firefox);
            }
        }
        // Directories were handled above; links and special entries never match, so a link named
        // Cookies is left alone.
        if (entry.kind != EntryKind::file) continue;
        const std::string name = to_lower_ascii(file_name(entry.name));
        if (name == "cookies") chromium.push_back({folder, entry.name});
        if (name == "cookies.sqlite") firefox.push_back({folder, entry.name});
    }
}

}  // namespace

// A browser gets a root only when its base folder is known. An empty appdata drops the last two
// entries and keeps the others. The order here is the order the browsers are offered in.
std::vector<BrowserRoot> windows_browser_roots(const fs::path& local_appdata, const fs::path& appdata) {
    std::vector<BrowserRoot> roots;
    const auto add = [&roots](const char* name, const fs::path& base, const fs::path& relative) {
        if (!base.empty()) roots.push_back({name, base / relative});
    };
    add("Edge", local_appdata, fs::path("Microsoft") / "Edge" / "User Data");
    add("Chrome", local_appdata, fs::path("Google") / "Chrome" / "User Data");
    add("Brave", local_appdata, fs::path("BraveSoftware") / "Brave-Browser" / "User Data");
    add("Vivaldi", local_appdata, fs::path("Vivaldi") / "User Data");
    add("Chromium", local_appdata, fs::path("Chromium") / "User Data");
    add("Opera", appdata, fs::path("Opera Software"));
    add("Firefox", appdata, fs::path("Mozilla") / "Firefox" / "Profiles");
    return roots;
}

// All entries but the last sit under config_home; the last sits under home, and an empty base
// drops its entries.
std::vector<BrowserRoot> linux_browser_roots(const fs::path& config_home, const fs::path& home) {
    std::vector<BrowserRoot> roots;
    const auto add = [&roots](const char* name, const fs::path& base, const fs::path& relative) {
        if (!base.empty()) roots.push_back({name, base / relative});
    };
    add("Edge", config_home, "microsoft-edge");
    add("Chrome", config_home, "google-chrome");
    add("Brave", config_home, fs::path("BraveSoftware") / "Brave-Browser");
    add("Vivaldi", config_home, "vivaldi");
    add("Chromium", config_home, "chromium");
    add("Opera", config_home, "opera");
    add("Firefox", home, fs::path(".mozilla") / "firefox");
    return roots;
}

// Keeps only the candidates that tree reports as directories; order and any duplicates pass
// through unchanged.
std::vector<BrowserRoot> _browser_profiles(const FileTree& tree, const std::vector<BrowserRoot>& candidates) {
    std::vector<BrowserRoot> found;
    for (const BrowserRoot& candidate : candidates) {
        if (tree.kind(candidate.root) == EntryKind::directory) found.push_back(candidate);
    }
    return found;
}

bool is_cookie_database(std::string_view name) {
    const std::string lower = to_lower_ascii(name);
    return lower == "cookies" || lower == "cookies.sqlite";
}

namespace {

// Without rule every entry goes; with it, what it keeps is counted instead.
struct KeepRule {
    // Entries changed strictly after this time are kept. _clear_temp_directory sets it to now
    // minus CLEANUP_KEEP_CHANGED_WITHIN: with now at 14:00 it is 13:00, so an entry changed at
    // 13:30 stays.
    TimePoint fresh_after;
    // Compared as whole paths with each top-level entry name only; entries deeper down are not
    // checked against it.
    std::vector<fs::path> held_open;
};

// Each entry directly in root is handled on its own: a failed removal leaves that entry uncounted
// and the loop goes on. The checks run in order: owner, kind, held open, freshness. So an entry
// that is both open and fresh counts once, as kept_open.
CleanupCount clear(FileTree& tree, const fs::path& root, bool own_entries_only, const KeepRule* rule) {
    CleanupCount count;
    const std::unique_ptr<OpenFolder> folder = tree.open_folder(root);
    // A root that cannot be opened or listed gives all-zero counts, not an error.
    if (!folder) return count;
    const auto entries = folder->entries();
    if (!entries) return count;
    for (const FolderEntry& entry : *entries) {
        if (own_entries_only && !entry.owned_by_user) continue;
        // At the top level, special entries are left in place and not counted; deeper down they
        // stop delete_tree instead.
        if (entry.kind == EntryKind::missing || entry.kind == EntryKind::special) continue;
        if (rule) {
            if (std::find(rule->held_open.begin(), rule->held_open.end(), entry.name) != rule->held_open.end()) {
                ++count.kept_open;
                continue;
            }
            // A folder stays when it, or anything the walk sees inside it, changed after
            // fresh_after. For example, an old folder holding one file changed ten minutes ago
            // adds one to kept_recent, and nothing in it goes.
            if (entry.changed > rule->fresh_after ||
                (entry.kind == EntryKind::directory && changed_inside(*folder, entry.name, rule->fresh_after))) {
                ++count.kept_recent;
                continue;
            }
        }
        // The keep time is passed on, so an entry that turns fresh mid-deletion aborts that
        // folder. Such a partial deletion adds nothing to removed, though part of it is gone.
        const bool gone = entry.kind == EntryKind::directory
                              ? delete_tree(*folder, entry.name,
                                            rule ? std::optional<TimePoint>(rule->fresh_after) : std::nullopt)
                              : folder->remove_file_or_link(entry.name);
        if (gone) ++count.removed;
    }
    return count;
}

}  // namespace

std::size_t _clear_directory(FileTree& tree, const fs::path& root, bool own_entries_only) {
    // No keep rule: everything eligible goes, and only the removed count is returned.
    return clear(tree, root, own_entries_only, nullptr).removed;
}

CleanupCount _clear_temp_directory(FileTree& tree, const fs::path& root, bool own_entries_only, TimePoint now) {
    // held_open_in is asked once, before clearing. A file opened during the clearing is not on the
    // list, so only the freshness rule can keep it.
    const KeepRule rule{now - CLEANUP_KEEP_CHANGED_WITHIN, tree.held_open_in(root)};
    return clear(tree, root, own_entries_only, &rule);
}

std::size_t delete_cookie_databases(FileTree& tree, const fs::path& root) {
    // A shared_ptr, so each CookieFile found directly in root can hold this handle too.
    const std::shared_ptr<OpenFolder> folder = tree.open_folder(root);
    if (!folder) return 0;
    std::vector<CookieFile> chromium, firefox;
    find_cookie_databases(folder, chromium, firefox);
    std::size_t removed = 0;
    // Every Chromium-family file is deleted before any Firefox one, whatever folder it was found
    // in.
    for (const auto* list : {&chromium, &firefox}) {
        for (const CookieFile& file : *list) {
            // The kind is checked again at deletion because the folder may have changed since the
            // walk. A file that is gone, or now a folder or link, is skipped and not counted.
            if (file.folder->kind(file.name) == EntryKind::file && file.folder->remove_file_or_link(file.name)) {
                ++removed;
            }
        }
    }
    return removed;
}

std::vector<std::string> recycle_bin_command(std::string_view system_root) {
    // An empty system_root falls back to the bare program name. -Force keeps the cmdlet from
    // asking for confirmation, and SilentlyContinue keeps errors, such as an already empty bin,
    // from being reported.
    return {system_root.empty() ? std::string("powershell.exe") : system_powershell_path(system_root), "-NoProfile",
            "-Command", "Clear-RecycleBin -Force -ErrorAction SilentlyContinue"};
}

fs::path resolved_folder(const fs::path& folder) {
    std::error_code ec;
    // The error_code overload does not throw. A missing folder or broken link sets ec, and the
    // input path comes back unchanged.
    const fs::path real = fs::canonical(folder, ec);
    return ec ? folder : real;
}

std::vector<fs::path> freedesktop_trash_dirs(const fs::path& data_home) {
    // An unknown data_home gives no trash folders at all, rather than relative paths such as
    // Trash/files.
    if (data_home.empty()) return {};
    return {data_home / "Trash" / "files", data_home / "Trash" / "info"};
}

CleanupCount run_cleanup(const CleanupChoices& choices, const CleanupPlaces& places, FileTree& tree,
                         ProcessRunner& runner) {
    if (choices.recycle_bin) {
        if (!places.recycle_command.empty()) {
            RunOptions options;
            options.capture = false;
            // Emptying a full bin takes seconds; a PowerShell still running after this is
            // hung, and the cleanup goes on without it.
            options.timeout_seconds = 120.0;
            runner.run(places.recycle_command, options);  // its result tells nothing more
        }
        // The trash folders are cleared even without a recycle command. Their removed counts are
        // dropped, so trash entries never appear in the result.
        for (const fs::path& dir : places.trash_dirs) _clear_directory(tree, dir);
    }
    CleanupCount count;
    if (choices.temp_files && !places.temp_dir.empty()) {
        // With places.now, the one-hour rule follows the given clock. Either way the time is read
        // once, so every entry is compared with the same instant.
        const TimePoint now = places.now ? places.now() : std::chrono::system_clock::now();
        // Assigned, not added: the temporary-folder counts become the base that the cookie
        // deletions add to.
        count = _clear_temp_directory(tree, places.temp_dir, places.temp_own_entries_only, now);
    }
    // The candidates' order is followed. A name ticked twice walks the root twice; the second pass
    // finds the files gone and adds nothing.
    for (const BrowserRoot& browser : _browser_profiles(tree, places.browser_candidates)) {
        for (const std::string& ticked : choices.browsers) {
            if (ticked == browser.name) count.removed += delete_cookie_databases(tree, browser.root);
        }
    }
    return count;
}

// French only, unlike cleanup_status_done, which takes a language.
std::string cleanup_status_browsers(std::size_t count) { return std::to_string(count) + " navigateur(s) détecté(s)."; }

std::string cleanup_status_done(const CleanupCount& count, Language lang) {
    // pick takes the French text, then the English one. The kept parts are listed recent first,
    // then open. With removed 5, kept_recent 2 and kept_open 0, English gives "Cleanup finished: 5
    // item(s) deleted. Kept: 2 changed less than an hour ago."
    std::string text = pick(lang, "Nettoyage terminé : ", "Cleanup finished: ") + std::to_string(count.removed) +
                       pick(lang, " élément(s) supprimé(s).", " item(s) deleted.");
    std::vector<std::string> kept;
    if (count.kept_recent) {
        kept.push_back(std::to_string(count.kept_recent) +
                       pick(lang, " modifié(s) il y a moins d'une heure", " changed less than an hour ago"));
    }
    if (count.kept_open) {
        kept.push_back(std::to_string(count.kept_open) +
                       pick(lang, " ouvert(s) par un programme en cours", " open in a running program"));
    }
    if (kept.empty()) return text;
    text += pick(lang, " Conservé(s) : ", " Kept: ") + kept[0];
    if (kept.size() > 1) text += ", " + kept[1];
    return text + ".";
}

}  // namespace tovrin::extra_tools
