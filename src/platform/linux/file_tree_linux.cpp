// Every folder is opened with O_NOFOLLOW | O_DIRECTORY, relative to the folder it is in, and
// what is in it is seen (fstatat, AT_SYMLINK_NOFOLLOW) and removed (unlinkat) relative to
// that descriptor: a folder renamed away and replaced by a link after it was opened changes
// nothing, the descriptor still names the folder that was checked.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/ports/file_tree.h"
#include "platform/platform.h"

namespace tovrin::platform {

namespace {

EntryKind kind_of(mode_t mode) {
    if (S_ISLNK(mode)) return EntryKind::link;
    if (S_ISDIR(mode)) return EntryKind::directory;
    if (S_ISREG(mode)) return EntryKind::file;
    return EntryKind::special;
}

// One entry directly in the folder: anything else ("..", "a/b") could reach outside it.
bool single_name(const std::filesystem::path& name) {
    const std::string& text = name.native();
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos;
}

std::unique_ptr<OpenFolder> open_folder_at(int dir_fd, const char* path);

class FdFolder final : public OpenFolder {
public:
    explicit FdFolder(int fd) : fd_(fd) {}
    ~FdFolder() override { ::close(fd_); }
    FdFolder(const FdFolder&) = delete;
    FdFolder& operator=(const FdFolder&) = delete;

    std::optional<std::vector<FolderEntry>> entries() override {
        // fdopendir takes the descriptor it is given; the copy keeps fd_ for the *at calls.
        const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return std::nullopt;
        DIR* dir = ::fdopendir(copy);
        if (!dir) {
            ::close(copy);
            return std::nullopt;
        }
        ::rewinddir(dir);  // the copy shares its reading position with fd_ and earlier listings
        std::vector<FolderEntry> entries;
        while (const dirent* found = ::readdir(dir)) {
            if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) continue;
            FolderEntry entry{found->d_name, EntryKind::missing, false};
            struct stat st {};
            if (::fstatat(fd_, found->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                entry.kind = kind_of(st.st_mode);
                entry.owned_by_user = st.st_uid == ::geteuid();
            }
            entries.push_back(std::move(entry));
        }
        ::closedir(dir);
        return entries;
    }

    EntryKind kind(const std::filesystem::path& name) override {
        struct stat st {};
        if (!single_name(name) || ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::missing;
        return kind_of(st.st_mode);
    }

    std::unique_ptr<OpenFolder> open_folder(const std::filesystem::path& name) override {
        return single_name(name) ? open_folder_at(fd_, name.c_str()) : nullptr;
    }

    // Without AT_REMOVEDIR unlinkat refuses a folder, and a link goes itself.
    bool remove_file_or_link(const std::filesystem::path& name) override {
        return single_name(name) && ::unlinkat(fd_, name.c_str(), 0) == 0;
    }

    // A link in the folder's place is refused (ENOTDIR), never followed.
    bool remove_empty_folder(const std::filesystem::path& name) override {
        return single_name(name) && ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0;
    }

private:
    const int fd_;
};

std::unique_ptr<OpenFolder> open_folder_at(int dir_fd, const char* path) {
    const int fd = ::openat(dir_fd, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<FdFolder>(fd);
}

class PosixFileTree final : public FileTree {
public:
    EntryKind kind(const std::filesystem::path& path) const override {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return EntryKind::missing;
        return kind_of(st.st_mode);
    }

    // O_NOFOLLOW refuses the last name of path when it is a link; the folders above it are
    // the caller's choice of place. A trailing slash would make even O_NOFOLLOW follow a link.
    std::unique_ptr<OpenFolder> open_folder(const std::filesystem::path& path) override {
        std::string text = path.native();
        while (text.size() > 1 && text.back() == '/') text.pop_back();
        return text.empty() ? nullptr : open_folder_at(AT_FDCWD, text.c_str());
    }
};

}  // namespace

std::unique_ptr<FileTree> make_file_tree() { return std::make_unique<PosixFileTree>(); }

}  // namespace tovrin::platform
