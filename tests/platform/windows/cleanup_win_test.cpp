// The cleanup walk on Windows: junctions planted in the folder being emptied are removed as
// links and their target survives; a file held open is skipped and the rest goes on; a
// folder being walked is held so it cannot be swapped.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/tools/cleanup.h"
#include "helpers/temp_dir.h"
#include "platform/platform.h"

namespace tovrin::extra_tools {
namespace {

namespace fs = std::filesystem;

using testing::write_file;

// A directory junction at link to target, as "mklink /J" makes it: a mount-point reparse
// point set on an empty folder.
bool make_junction(const fs::path& link, const fs::path& target) {
    if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
    const std::wstring substitute = L"\\??\\" + fs::absolute(target).wstring();
    const std::wstring print = fs::absolute(target).wstring();
    const std::size_t path_bytes = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
    std::vector<BYTE> buffer(8 + 8 + path_bytes);
    auto put16 = [&buffer](std::size_t at, std::size_t v) {
        buffer[at] = static_cast<BYTE>(v & 0xff);
        buffer[at + 1] = static_cast<BYTE>((v >> 8) & 0xff);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, 4);
    put16(4, 8 + path_bytes);                                        // ReparseDataLength
    put16(8, 0);                                                     // SubstituteNameOffset
    put16(10, substitute.size() * sizeof(wchar_t));                  // SubstituteNameLength
    put16(12, (substitute.size() + 1) * sizeof(wchar_t));            // PrintNameOffset
    put16(14, print.size() * sizeof(wchar_t));                       // PrintNameLength
    std::memcpy(buffer.data() + 16, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
    std::memcpy(buffer.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.c_str(),
                (print.size() + 1) * sizeof(wchar_t));
    HANDLE dir = CreateFileW(link.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(dir, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    nullptr, 0, &returned, nullptr);
    CloseHandle(dir);
    if (!ok) RemoveDirectoryW(link.c_str());
    return ok != 0;
}

// Needs no junction, so it runs where junctions cannot be made (Wine).
TEST(WinCleanup, AHeldFileStopsOnlyItsOwnFolder) {
    testing::TempDir dir;
    const fs::path temp = dir / "Temp";
    write_file(temp / "a.tmp");
    write_file(temp / "b.tmp");
    write_file(temp / "c.tmp");
    write_file(temp / "plain" / "x.tmp");
    write_file(temp / "busy" / "held.tmp");
    HANDLE held = CreateFileW((temp / "busy" / "held.tmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::size_t removed = _clear_directory(*platform::make_file_tree(), temp);
    CloseHandle(held);

    EXPECT_EQ(removed, 4u);  // the three files and the plain folder
    EXPECT_TRUE(fs::exists(temp / "busy" / "held.tmp"));
    EXPECT_FALSE(fs::exists(temp / "plain"));
    EXPECT_FALSE(fs::exists(temp / "a.tmp"));
}

// The walk names a folder's children by a path through it: while it is held, nobody can
// rename it away and put a junction in its place.
TEST(WinCleanup, AFolderBeingWalkedCannotBeRenamed) {
    testing::TempDir dir;
    write_file(dir / "Temp" / "sub" / "x.tmp");
    const fs::path sub = dir / "Temp" / "sub";
    const fs::path away = dir / "Temp" / "away";
    const auto tree = platform::make_file_tree();
    {
        const auto held = tree->open_folder(sub);
        ASSERT_TRUE(held);
        EXPECT_TRUE(held->remove_file_or_link("x.tmp"));  // its own children still go
        EXPECT_FALSE(MoveFileExW(sub.c_str(), away.c_str(), 0));
        EXPECT_FALSE(RemoveDirectoryW(sub.c_str()));
        EXPECT_TRUE(fs::is_directory(sub));
    }
    EXPECT_TRUE(MoveFileExW(sub.c_str(), away.c_str(), 0)) << GetLastError();
}

// Read-only entries go too: their attribute is cleared through the handle first.
TEST(WinCleanup, ReadOnlyEntriesAreDeleted) {
    testing::TempDir dir;
    const fs::path temp = dir / "Temp";
    write_file(temp / "ro.tmp");
    write_file(temp / "ro folder" / "ro inner.tmp");
    for (const fs::path& p : {temp / "ro.tmp", temp / "ro folder" / "ro inner.tmp", temp / "ro folder"}) {
        ASSERT_TRUE(SetFileAttributesW(p.c_str(), GetFileAttributesW(p.c_str()) | FILE_ATTRIBUTE_READONLY));
    }
    EXPECT_EQ(_clear_directory(*platform::make_file_tree(), temp), 2u);
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST(WinCleanup, JunctionsAreRemovedAsLinksAndHeldFilesSkipped) {
    testing::TempDir dir;
    const fs::path canary = dir / "canary";
    write_file(canary / "keep.txt", "precious");
    write_file(canary / "sub" / "keep too.txt", "precious");
    const fs::path temp = dir / "Temp";
    write_file(temp / "a.tmp");
    write_file(temp / "b.tmp");
    write_file(temp / "c.tmp");
    write_file(temp / "plain" / "x.tmp");
    write_file(temp / "busy" / "held.tmp");
    if (!make_junction(temp / "planted", canary) || !make_junction(temp / "plain" / "inner", canary)) {
        GTEST_SKIP() << "this system makes no junctions: error " << GetLastError();
    }
    const auto tree = platform::make_file_tree();
    ASSERT_EQ(tree->kind(temp / "planted"), EntryKind::link);
    ASSERT_EQ(tree->kind(temp / "plain"), EntryKind::directory);
    // Through the junction the canary is visible: the walk must not go there.
    ASSERT_TRUE(fs::exists(temp / "planted" / "keep.txt"));

    // Held open without delete sharing, as a running program holds its file.
    HANDLE held = CreateFileW((temp / "busy" / "held.tmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::size_t removed = _clear_directory(*tree, temp);
    CloseHandle(held);

    // 3 files, the plain folder (and the junction inside it), the planted junction.
    EXPECT_EQ(removed, 5u);
    EXPECT_TRUE(fs::exists(temp / "busy" / "held.tmp"));
    EXPECT_FALSE(fs::exists(temp / "planted"));
    EXPECT_FALSE(fs::exists(temp / "plain"));
    EXPECT_TRUE(fs::exists(canary / "keep.txt"));
    EXPECT_TRUE(fs::exists(canary / "sub" / "keep too.txt"));
}

TEST(WinCleanup, CookiesBehindAJunctionAreNotTouched) {
    testing::TempDir dir;
    write_file(dir / "elsewhere" / "Cookies", "someone else's");
    write_file(dir / "User Data" / "Default" / "Network" / "Cookies");
    if (!make_junction(dir / "User Data" / "Linked", dir / "elsewhere")) {
        GTEST_SKIP() << "this system makes no junctions: error " << GetLastError();
    }
    const auto tree = platform::make_file_tree();
    EXPECT_EQ(delete_cookie_databases(*tree, dir / "User Data"), 1u);
    EXPECT_TRUE(fs::exists(dir / "elsewhere" / "Cookies"));
}

}  // namespace
}  // namespace tovrin::extra_tools
