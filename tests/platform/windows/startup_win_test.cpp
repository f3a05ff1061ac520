// The startup entries through the real registry (a key of the test's own under HKCU) and a
// real folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "core/tools/startup_manager.h"
#include "fakes/scripted_dialogs.h"
#include "helpers/temp_dir.h"
#include "platform/platform.h"
#include "platform/windows/system_info_win.h"
#include "platform/windows/win_text.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
namespace kit = extra_tools;

// Read with another API than the one under test; empty when absent.
std::wstring reg_text(const std::wstring& path, const wchar_t* name) {
    // Fixed at 1024 wide characters. A missing, oversized or non-REG_SZ value gives an empty
    // string, so an empty result cannot tell absence from an empty value.
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, buffer,
                     &size) != ERROR_SUCCESS) {
        return L"";
    }
    return buffer;
}

// Key paths for one test run. The per-process root holds the Run key the manager lists and the
// Disabled key where it parks entries. The destructor deletes the whole tree even when an ASSERT
// ends the test early.
struct TestKeys {
    std::wstring root = L"Software\\Tovrin startup test " + std::to_wstring(GetCurrentProcessId());
    std::wstring run = root + L"\\Run";
    std::wstring parked = root + L"\\Disabled";
    ~TestKeys() { RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str()); }
};

TEST(WinStartup, RunValueRoundTripAndStartupFolderThroughTheSystem) {
    TestKeys keys;
    HKEY run = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keys.run.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                              nullptr, &run, nullptr),
              ERROR_SUCCESS);
    // The quoted path and the non-ASCII value name check that the command survives the UTF-16 to
    // UTF-8 conversion.
    const std::wstring command = L"\"C:\\Program Files\\Éditeur\\é.exe\" /tray";
    RegSetValueExW(run, L"Éditeur", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    const std::wstring expand = L"%SystemRoot%\\notepad.exe";
    RegSetValueExW(run, L"Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand.c_str()),
                   static_cast<DWORD>((expand.size() + 1) * sizeof(wchar_t)));
    // A DWORD and a 3-byte blob give the store non-text values, which it must skip.
    const DWORD number = 7;
    RegSetValueExW(run, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    const BYTE blob[3] = {1, 2, 3};
    RegSetValueExW(run, L"Blob", 0, REG_BINARY, blob, sizeof(blob));
    RegCloseKey(run);

    testing::TempDir dir;
    const fs::path user = dir / L"Démarrage";
    fs::create_directories(user);
    std::ofstream(user / L"Outil.lnk") << "x";
    // The shortcut is hidden, so the later rename is done on a hidden file.
    SetFileAttributesW((user / L"Outil.lnk").c_str(), FILE_ATTRIBUTE_HIDDEN);

    const auto registry = platform::make_win_registry();
    kit::WindowsStartupPlaces places;
    places.user_folder = user;
    places.run_key = platform::to_utf8(keys.run);
    // The machine Run key names a key that does not exist, so only the test's own entries are
    // listed.
    places.machine_run_key = "Software\\No such startup key here";
    places.parked_key = platform::to_utf8(keys.parked);
    testing::ScriptedDialogs dialogs;
    // The store is built over the real registry reader and these places; ScriptedDialogs records
    // every dialog the manager shows.
    kit::StartupManager m(kit::make_windows_startup_store(*registry, places), dialogs);
    m.refresh();
    ASSERT_EQ(m.items().size(), 3u);  // the two text values and the file; number and blob skipped
    // Values come in the registry's own enumeration order, which Wine and Windows differ on.
    const auto row_of = [&m](const std::string& name) {
        for (std::size_t i = 0; i < m.items().size(); ++i)
            if (m.items()[i].name == name) return i;
        return m.items().size();
    };
    const std::size_t editor = row_of("Éditeur");
    // The two registry rows come first in either order, and the folder file is at index 2.
    ASSERT_LT(editor, 2u);
    EXPECT_EQ(m.items()[editor].command, platform::to_utf8(command));
    ASSERT_LT(row_of("Expand"), 2u);
    // A REG_EXPAND_SZ command is listed unexpanded.
    EXPECT_EQ(m.items()[row_of("Expand")].command, "%SystemRoot%\\notepad.exe");
    // The file is listed by its stem, without ".lnk".
    EXPECT_EQ(m.items()[2].name, "Outil");

    // Disabling removes the value from Run and stores it under Disabled as JSON holding the
    // command. The row moves to the end with source "disabled_registry".
    ASSERT_TRUE(m.change(editor, false));
    EXPECT_EQ(reg_text(keys.run, L"Éditeur"), L"");
    EXPECT_EQ(reg_text(keys.parked, L"Éditeur"), L"{\"command\": \"\\\"C:\\\\Program Files\\\\Éditeur\\\\é.exe\\\" /tray\"}");
    ASSERT_EQ(m.items().back().source, "disabled_registry");
    // Re-enabling the last row puts the exact command back in Run.
    ASSERT_TRUE(m.change(m.items().size() - 1, true));
    EXPECT_EQ(reg_text(keys.run, L"Éditeur"), command);
    HKEY parked = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, keys.parked.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &parked), ERROR_SUCCESS);
    // The starting value of 99 means a call that never set the count cannot pass as zero.
    DWORD count = 99;
    RegQueryInfoKeyW(parked, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(parked);
    // After re-enabling, the Disabled key must hold no values.
    EXPECT_EQ(count, 0u);

    // The hidden file is renamed and back.
    const std::size_t file_row = m.items().size() - 1;
    ASSERT_EQ(m.items()[file_row].source, "folder");
    ASSERT_TRUE(m.change(file_row, false));
    // Disabling renames the file by appending ".disabled" and marks the row as not enabled.
    EXPECT_TRUE(fs::exists(user / L"Outil.lnk.disabled"));
    EXPECT_FALSE(m.items()[file_row].enabled);
    // A file of the other name appears meanwhile: Windows would refuse, and so do we.
    std::ofstream(user / L"Outil.lnk") << "newer";
    // With a file already at the enabled name, enabling fails and an error dialog is shown, and
    // the disabled file is left in place. Once the newer file is removed, the rename goes through.
    EXPECT_FALSE(m.change(file_row, true));
    EXPECT_EQ(dialogs.shown.back().kind, "error");
    EXPECT_TRUE(fs::exists(user / L"Outil.lnk.disabled"));
    fs::remove(user / L"Outil.lnk");
    ASSERT_TRUE(m.change(file_row, true));
    EXPECT_TRUE(fs::exists(user / L"Outil.lnk"));

    // A Run value that is gone: the system's reason is shown.
    m.refresh();
    RegDeleteKeyValueW(HKEY_CURRENT_USER, keys.run.c_str(), L"Éditeur");
    EXPECT_FALSE(m.change(row_of("Éditeur"), false));
    // The dialog shows the system's own message for ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(dialogs.shown.back().message, platform::system_error_text(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace tovrin
