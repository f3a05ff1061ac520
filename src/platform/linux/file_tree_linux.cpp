// lstat, never stat: a link is seen as a link. unlink removes a link, not its target.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "core/ports/file_tree.h"
#include "platform/platform.h"

namespace tovrin::platform {

namespace {

class PosixFileTree final : public FileTree {
public:
    EntryKind kind(const std::filesystem::path& path) const override {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return EntryKind::missing;
        if (S_ISLNK(st.st_mode)) return EntryKind::link;
        if (S_ISDIR(st.st_mode)) return EntryKind::directory;
        if (S_ISREG(st.st_mode)) return EntryKind::file;
        return EntryKind::special;
    }

    bool owned_by_user(const std::filesystem::path& path) const override {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid();
    }

    std::optional<std::vector<std::filesystem::path>> children(const std::filesystem::path& folder) const override {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return std::nullopt;
        std::vector<std::filesystem::path> entries;
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            entries.push_back(folder / entry->d_name);
        }
        ::closedir(dir);
        return entries;
    }

    bool remove_file_or_link(const std::filesystem::path& path) override { return ::unlink(path.c_str()) == 0; }

    bool remove_empty_folder(const std::filesystem::path& path) override { return ::rmdir(path.c_str()) == 0; }
};

}  // namespace

std::unique_ptr<FileTree> make_file_tree() { return std::make_unique<PosixFileTree>(); }

}  // namespace tovrin::platform
