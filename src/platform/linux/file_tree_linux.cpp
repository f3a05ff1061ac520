// Every folder is opened with O_NOFOLLOW | O_DIRECTORY, relative to the folder it is in, and
// what is in it is seen (fstatat, AT_SYMLINK_NOFOLLOW) and removed (unlinkat) relative to
// that descriptor: a folder renamed away and replaced by a link after it was opened changes
// nothing, the descriptor still names the folder that was checked. What a program holds open
// is read from the /proc/<pid>/fd links and working folder of the user's own processes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

std::chrono::system_clock::time_point time_of(const timespec& t) {
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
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
                entry.changed = std::max(time_of(st.st_mtim), time_of(st.st_ctim));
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

// A look at /proc costs a few system calls per open file; a user with more processes or
// files open than this gets the rest of the answer left out rather than a slow cleanup.
constexpr std::size_t MAX_PROCESSES = 4096;
constexpr std::size_t MAX_FD_LINKS = 65536;

// The entry directly in folder that the link at name in dir_fd leads into, if any.
void note_held(int dir_fd, const char* name, const std::string& prefix, std::set<std::string>& held) {
    char target[4096];
    const ssize_t size = ::readlinkat(dir_fd, name, target, sizeof target);
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof target) return;
    const std::string_view text(target, static_cast<std::size_t>(size));
    if (!text.starts_with(prefix) || text.size() == prefix.size()) return;
    const std::string_view rest = text.substr(prefix.size());
    held.emplace(rest.substr(0, rest.find('/')));
}

std::vector<std::filesystem::path> held_open_below(const std::filesystem::path& folder) {
    std::string prefix = folder.native();
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    if (prefix.empty() || prefix.front() != '/') return {};
    if (prefix != "/") prefix += '/';
    std::set<std::string> held;
    DIR* proc = ::opendir("/proc");
    if (!proc) return {};
    const uid_t user = ::geteuid();
    std::size_t processes = 0, links = 0;
    while (const dirent* found = ::readdir(proc)) {
        if (!std::all_of(found->d_name, found->d_name + std::strlen(found->d_name),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        if (++processes > MAX_PROCESSES || links > MAX_FD_LINKS) break;
        const int pid_fd = ::openat(::dirfd(proc), found->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (pid_fd < 0) continue;
        struct stat st {};
        if (::fstat(pid_fd, &st) == 0 && st.st_uid == user) {
            note_held(pid_fd, "cwd", prefix, held);
            const int fd_dir = ::openat(pid_fd, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd_dir >= 0) {
                if (DIR* fds = ::fdopendir(fd_dir)) {
                    while (const dirent* fd = ::readdir(fds)) {
                        if (fd->d_name[0] == '.') continue;
                        if (++links > MAX_FD_LINKS) break;
                        note_held(::dirfd(fds), fd->d_name, prefix, held);
                    }
                    ::closedir(fds);
                } else {
                    ::close(fd_dir);
                }
            }
        }
        ::close(pid_fd);
    }
    ::closedir(proc);
    return {held.begin(), held.end()};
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

    std::vector<std::filesystem::path> held_open_in(const std::filesystem::path& folder) const override {
        return held_open_below(folder);
    }
};

}  // namespace

std::unique_ptr<FileTree> make_file_tree() { return std::make_unique<PosixFileTree>(); }

}  // namespace tovrin::platform
