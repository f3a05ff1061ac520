// Every entry is opened with FILE_FLAG_OPEN_REPARSE_POINT, so a symbolic link, a junction or a
// mount point is opened itself and never followed; its kind is read from the handle and only
// then is it deleted, through that same handle (FileDispositionInfo). A folder being walked
// is held open without FILE_SHARE_DELETE: nobody can rename it or put a junction in its place
// while its children are named by a path through it. The temporary folder is the user's own.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ports/file_tree.h"
#include "platform/platform.h"
#include "platform/windows/win_api.h"

namespace tovrin::platform {

namespace {

namespace fs = std::filesystem;

constexpr DWORD OPEN_FLAGS = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

EntryKind kind_of(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::directory;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::special;
    return EntryKind::file;
}

EntryKind kind_of(HANDLE handle, DWORD* attributes = nullptr) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return EntryKind::missing;
    if (attributes) *attributes = info.dwFileAttributes;
    const EntryKind kind = kind_of(info.dwFileAttributes);
    if (kind == EntryKind::file && GetFileType(handle) != FILE_TYPE_DISK) return EntryKind::special;
    return kind;
}

HANDLE open_entry(const fs::path& path, DWORD access, DWORD share) {
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, OPEN_FLAGS, nullptr);
}

// A FILETIME count: 100 ns steps from 1601; the system clock counts from 1970.
std::chrono::system_clock::time_point time_of(const LARGE_INTEGER& t) {
    constexpr long long FROM_1601_TO_1970 = 116444736000000000LL;
    using Ticks = std::chrono::duration<long long, std::ratio<1, 10000000>>;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks(t.QuadPart - FROM_1601_TO_1970)));
}

// Read-attributes access is never refused for another program's way of sharing the file.
EntryKind kind_at(const fs::path& path) {
    const OwnedHandle entry(open_entry(path, FILE_READ_ATTRIBUTES, SHARE_ALL));
    return entry ? kind_of(entry.get()) : EntryKind::missing;
}

bool set_attributes(HANDLE handle, DWORD attributes) {
    FILE_BASIC_INFO info{};  // times left at 0 stay as they are
    info.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) != 0;
}

// Deletes the entry opened at path when it is of the kind wanted, by its handle, so what is
// deleted is what was checked. A file another program holds without delete sharing is
// refused when opened.
bool delete_entry(const fs::path& path, bool folder) {
    const OwnedHandle entry(open_entry(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, SHARE_ALL));
    if (!entry) return false;
    DWORD attributes = 0;
    const EntryKind kind = kind_of(entry.get(), &attributes);
    const bool wanted = folder ? kind == EntryKind::directory : kind == EntryKind::file || kind == EntryKind::link;
    if (!wanted) return false;
    const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only) set_attributes(entry.get(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (SetFileInformationByHandle(entry.get(), FileDispositionInfo, &disposition, sizeof disposition)) return true;
    if (read_only) set_attributes(entry.get(), attributes);  // left as it was found
    return false;
}

// One entry directly in the folder: anything else ("..", "a\b", "file:stream") reaches
// something other than an entry of it.
bool single_name(const fs::path& name) {
    const std::wstring& text = name.native();
    return !text.empty() && text != L"." && text != L".." && text.find_first_of(L"\\/:") == std::wstring::npos;
}

std::unique_ptr<OpenFolder> open_folder_at(const fs::path& path);

class HeldFolder final : public OpenFolder {
public:
    HeldFolder(fs::path path, HANDLE handle) : path_(std::move(path)), handle_(handle) {}

    // Listed through the handle held, not through the path.
    std::optional<std::vector<FolderEntry>> entries() override {
        std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
        const DWORD size = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
        std::vector<FolderEntry> entries;
        for (bool first = true;; first = false) {
            const FILE_INFO_BY_HANDLE_CLASS info_class = first ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
            if (!GetFileInformationByHandleEx(handle_.get(), info_class, buffer.data(), size)) {
                const DWORD error = GetLastError();
                if (error == ERROR_NO_MORE_FILES || (first && error == ERROR_FILE_NOT_FOUND)) break;
                return std::nullopt;
            }
            const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
            for (DWORD offset = 0;;) {
                const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + offset);
                const std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
                if (name != L"." && name != L"..") {
                    // A file unpacked or copied here keeps an old write time; its creation time is new.
                    const auto changed = std::max({time_of(info->LastWriteTime), time_of(info->ChangeTime),
                                                   time_of(info->CreationTime)});
                    entries.push_back({name, kind_of(info->FileAttributes), true, changed});
                }
                if (info->NextEntryOffset == 0) break;
                offset += info->NextEntryOffset;
            }
        }
        return entries;
    }

    EntryKind kind(const fs::path& name) override { return single_name(name) ? kind_at(path_ / name) : EntryKind::missing; }

    std::unique_ptr<OpenFolder> open_folder(const fs::path& name) override {
        return single_name(name) ? open_folder_at(path_ / name) : nullptr;
    }

    bool remove_file_or_link(const fs::path& name) override { return single_name(name) && delete_entry(path_ / name, false); }

    bool remove_empty_folder(const fs::path& name) override { return single_name(name) && delete_entry(path_ / name, true); }

private:
    const fs::path path_;
    const OwnedHandle handle_;
};

// Held without FILE_SHARE_DELETE: renaming or deleting the folder needs delete access, which
// is now refused to everyone, so the path keeps naming this folder. A junction found here
// is refused by its handle's kind.
std::unique_ptr<OpenFolder> open_folder_at(const fs::path& path) {
    HANDLE handle = open_entry(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    if (kind_of(handle) != EntryKind::directory) {
        CloseHandle(handle);
        return nullptr;
    }
    return std::make_unique<HeldFolder>(path, handle);
}

class WinFileTree final : public FileTree {
public:
    EntryKind kind(const fs::path& path) const override { return kind_at(path); }

    std::unique_ptr<OpenFolder> open_folder(const fs::path& path) override {
        std::wstring text = path.native();
        // "C:\Temp\" names the folder itself; "C:\" keeps its separator.
        while (text.size() > 1 && (text.back() == L'\\' || text.back() == L'/') && text[text.size() - 2] != L':') {
            text.pop_back();
        }
        return text.empty() ? nullptr : open_folder_at(text);
    }
};

}  // namespace

std::unique_ptr<FileTree> make_file_tree() { return std::make_unique<WinFileTree>(); }

}  // namespace tovrin::platform
