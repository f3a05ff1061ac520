// GetFileAttributesW's FILE_ATTRIBUTE_REPARSE_POINT marks symbolic links, junctions and mount
// points alike; such an entry is removed itself (RemoveDirectoryW for a folder link,
// DeleteFileW for a file link) and never entered. The temporary folder is the user's own.
#include <windows.h>

#include <memory>

#include "core/ports/file_tree.h"
#include "platform/platform.h"

namespace tovrin::platform {

namespace {

class WinFileTree final : public FileTree {
public:
    EntryKind kind(const std::filesystem::path& path) const override {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::missing;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::link;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::directory;
        if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::special;
        return EntryKind::file;
    }

    bool owned_by_user(const std::filesystem::path&) const override { return true; }

    std::optional<std::vector<std::filesystem::path>> children(const std::filesystem::path& folder) const override {
        WIN32_FIND_DATAW data;
        const std::wstring pattern = (folder / L"*").wstring();
        HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
        if (find == INVALID_HANDLE_VALUE) {
            // An empty folder still lists "." and ".."; anything else is a failure.
            return GetLastError() == ERROR_FILE_NOT_FOUND ? std::optional<std::vector<std::filesystem::path>>(std::vector<std::filesystem::path>{}) : std::nullopt;
        }
        std::vector<std::filesystem::path> entries;
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            entries.push_back(folder / name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return entries;
    }

    bool remove_file_or_link(const std::filesystem::path& path) override {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return false;
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        }
        // A junction or a folder symbolic link is a directory entry: RemoveDirectoryW takes the
        // link away and leaves its target untouched.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(path.c_str()) != 0;
        return DeleteFileW(path.c_str()) != 0;
    }

    bool remove_empty_folder(const std::filesystem::path& path) override {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        }
        return RemoveDirectoryW(path.c_str()) != 0;
    }
};

}  // namespace

std::unique_ptr<FileTree> make_file_tree() { return std::make_unique<WinFileTree>(); }

}  // namespace tovrin::platform
