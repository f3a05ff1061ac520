#pragma once
// Port: what deleting a folder's content needs, seen without ever following a link. A
// symbolic link, a junction or a mount point is a link: it is removed as a link and never
// entered, so a link planted in a folder being emptied cannot lead the deletion elsewhere.
// Threads: the cleanup window's worker; an OpenFolder stays on the thread that opened it.
//
// The walk goes through opened folders, never through paths: a folder is opened once,
// refusing a link, and everything below it is named relative to it. A folder swapped for a
// link after it was listed is then either refused when opened or never seen at all; the
// folder already opened is the one walked.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tovrin {

enum class EntryKind {
    missing,
    file,       // a regular file
    directory,  // a real folder, not a link to one
    link,       // a symbolic link, a junction, any reparse point
    special,    // a socket, a pipe, a device: belongs to a running program, never deleted
};

struct FolderEntry {
    std::filesystem::path name;  // a single name in the folder
    EntryKind kind = EntryKind::missing;
    bool owned_by_user = true;   // always true where the folder is the user's own
    // The newest of its content and status change times; the epoch when unknown.
    std::chrono::system_clock::time_point changed{};
};

// A real folder held open. Every name is one entry directly in it; none is followed when
// it is a link.
class OpenFolder {
public:
    virtual ~OpenFolder() = default;
    // The entries, as they are when listed; none when the folder cannot be listed.
    virtual std::optional<std::vector<FolderEntry>> entries() = 0;
    // What the entry is now.
    virtual EntryKind kind(const std::filesystem::path& name) = 0;
    // The entry opened as a real folder; none when it is anything else by now, a link above all.
    virtual std::unique_ptr<OpenFolder> open_folder(const std::filesystem::path& name) = 0;
    // Deletes a file, or a link itself (whatever it points to is left alone); never a folder.
    virtual bool remove_file_or_link(const std::filesystem::path& name) = 0;
    // Deletes a real folder that is already empty (close it first where it was opened).
    virtual bool remove_empty_folder(const std::filesystem::path& name) = 0;
};

class FileTree {
public:
    virtual ~FileTree() = default;
    // What path itself is; a link is never followed.
    virtual EntryKind kind(const std::filesystem::path& path) const = 0;
    // path opened as a real folder; none when it is missing, no folder, or itself a link.
    virtual std::unique_ptr<OpenFolder> open_folder(const std::filesystem::path& path) = 0;
    // The entries directly in folder that a running program of the user holds open, itself or
    // something below it, as far as the system cheaply tells (Linux: /proc); none by default.
    virtual std::vector<std::filesystem::path> held_open_in(const std::filesystem::path& folder) const {
        (void)folder;
        return {};
    }
};

}  // namespace tovrin
