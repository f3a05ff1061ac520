#pragma once
// Port: what deleting a folder's content needs, seen without ever following a link. A
// symbolic link, a junction or a mount point is a link: it is removed as a link and never
// entered, so a link planted in a folder being emptied cannot lead the deletion elsewhere.
#include <filesystem>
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

class FileTree {
public:
    virtual ~FileTree() = default;
    // What path itself is; a link is never followed.
    virtual EntryKind kind(const std::filesystem::path& path) const = 0;
    // Whether the current user owns path itself (always true where the folder is the user's own).
    virtual bool owned_by_user(const std::filesystem::path& path) const = 0;
    // The entries directly in a real folder; none when it cannot be listed.
    virtual std::optional<std::vector<std::filesystem::path>> children(const std::filesystem::path& folder) const = 0;
    // Deletes a file, or a link itself (whatever it points to is left alone).
    virtual bool remove_file_or_link(const std::filesystem::path& path) = 0;
    // Deletes a folder that is already empty.
    virtual bool remove_empty_folder(const std::filesystem::path& path) = 0;
};

}  // namespace tovrin
