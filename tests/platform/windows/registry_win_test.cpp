/*
 * Tests the registry reader from platform::make_win_registry by comparing it with a second read
 * path (RegGetValueW) and with keys the tests write themselves. The view test writes one HKLM key
 * into both the 64-bit and 32-bit views. WinRegistryScratch creates a per-process HKCU key in
 * SetUp and deletes its whole tree in TearDown, so each TEST_F starts from an empty key. Decoding
 * is checked through value(), which returns a typed RegistryValue, and through text(), which
 * returns a string, and the core registry_value rule is then run over the same key. The last two
 * tests compare the kernel-facts source and the machine record with direct Win32 calls.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/sysinfo/system_info.h"
#include "platform/platform.h"
#include "platform/windows/system_info_win.h"
#include "platform/windows/win_text.h"

namespace tovrin {
namespace {

using Strings = std::vector<std::string>;
// Short names for the hive and view arguments that every call below passes.
constexpr auto HKLM = RegistryHive::local_machine;
constexpr auto HKCU = RegistryHive::current_user;
constexpr auto V64 = RegistryView::view_64;
constexpr auto V32 = RegistryView::view_32;

// Turns a lookup into a string that can be compared. An absent value, or one holding a non-string
// alternative, becomes "<not text>", so a mismatch shows up as a failed EXPECT_EQ instead of a
// throw from std::get.
std::string text_of(const std::optional<RegistryValue>& value) {
    if (!value || !std::holds_alternative<std::string>(*value)) return "<not text>";
    return std::get<std::string>(*value);
}

// Read with another API than the one under test.
std::wstring reg_get_text(HKEY root, const wchar_t* path, const wchar_t* name) {
    // The buffer holds 1024 wide characters, and size is given in bytes (2048), as RegGetValueW
    // expects. A missing value, a value that is too large, or one that is not REG_SZ all give an
    // empty string.
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer);
    // RRF_RT_REG_SZ accepts only plain strings, and RRF_SUBKEY_WOW6464KEY reads the 64-bit view,
    // matching the V64 reads in the tests.
    if (RegGetValueW(root, path, name, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, buffer, &size) != ERROR_SUCCESS) {
        return L"";
    }
    return buffer;
}

// The same value is read through the code under test and through RegGetValueW, and the UTF-8 forms
// must match. A missing value and a missing key each give an empty optional, and listing subkeys
// of a missing key gives an empty list.
TEST(WinRegistry, ReadsTheWindowsVersionKey) {
    const auto reg = platform::make_win_registry();
    const std::string nt = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    EXPECT_EQ(text_of(reg->value(HKLM, nt, "ProductName", V64)),
              platform::to_utf8(reg_get_text(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                             L"ProductName")));
    // Guards against both reads agreeing on an empty string.
    EXPECT_FALSE(text_of(reg->value(HKLM, nt, "ProductName", V64)).empty());
    EXPECT_FALSE(reg->value(HKLM, nt, "NoSuchValueHere", V64));
    EXPECT_FALSE(reg->value(HKLM, "SOFTWARE\\No Such Key Here", "ProductName", V64));
    EXPECT_TRUE(reg->subkey_names(HKLM, "SOFTWARE\\No Such Key Here", V64).empty());
}

// The same path under HKLM\SOFTWARE holds one value per view; each read must see its own.
TEST(WinRegistry, ReadsTheViewItIsAskedFor) {
    // The process id in the key name keeps concurrent test runs from sharing the key.
    const std::wstring path = L"SOFTWARE\\Tovrin view test " + std::to_wstring(GetCurrentProcessId());
    // Each entry pairs a WOW64 access flag with the text that is written under that view.
    const struct {
        REGSAM wow;
        const wchar_t* text;
    } views[] = {{KEY_WOW64_64KEY, L"seen in 64-bit view"}, {KEY_WOW64_32KEY, L"seen in 32-bit view"}};
    for (const auto& v : views) {
        HKEY key = nullptr;
        // The KEY_WOW64 flag in the access mask chooses which view the key is created in.
        const LSTATUS created = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                                KEY_ALL_ACCESS | v.wow, nullptr, &key, nullptr);
        // Without the right to write HKLM, the test is skipped rather than failed; GTEST_SKIP
        // returns from the test body.
        if (created == ERROR_ACCESS_DENIED) GTEST_SKIP() << "HKLM is not writable here";
        ASSERT_EQ(created, ERROR_SUCCESS);
        const std::wstring text = v.text;
        RegSetValueExW(key, L"which", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    // Both reads come after both writes, so each view already holds its own text.
    const auto reg = platform::make_win_registry();
    const std::string utf8 = platform::to_utf8(path);
    const std::string seen64 = text_of(reg->value(HKLM, utf8, "which", V64));
    const std::string seen32 = text_of(reg->value(HKLM, utf8, "which", V32));
    // Both views' keys are removed before the expectations run, so a failing check does not leave
    // them behind.
    for (const auto& v : views) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), v.wow, 0);

    EXPECT_EQ(seen64, "seen in 64-bit view");
    EXPECT_EQ(seen32, "seen in 32-bit view");
}

// A key of our own under HKCU, written with the raw API and removed afterwards.
class WinRegistryScratch : public ::testing::Test {
protected:
    // The key stays open in the key field so that set() can write to it. If creation fails, the
    // ASSERT stops the test before its body runs.
    void SetUp() override {
        path = L"Software\\Tovrin test " + std::to_wstring(GetCurrentProcessId());
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    // The handle is closed first, then the key is removed together with its values and subkeys,
    // including those made by EnumeratesSubkeyNames.
    void TearDown() override {
        RegCloseKey(key);
        RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    }
    // Stores raw bytes of any type. bytes is exactly what is written, so the caller decides
    // whether a terminating NUL is included.
    void set(const wchar_t* name, DWORD type, const void* data, std::size_t bytes) {
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(bytes)),
                  ERROR_SUCCESS);
    }
    // Stores the string with its NUL, so L"abc" becomes 8 bytes.
    void set_text(const wchar_t* name, DWORD type, const std::wstring& text) {
        set(name, type, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    }
    // The code under test takes UTF-8 paths relative to the hive.
    std::string utf8_path() const { return platform::to_utf8(path); }

    std::wstring path;
    HKEY key = nullptr;
    // Each fixture instance builds its own reader as a member initializer, before SetUp runs.
    std::unique_ptr<Registry> reg = platform::make_win_registry();
};

TEST_F(WinRegistryScratch, DecodesEachValueType) {
    // Leading and trailing spaces and non-ASCII characters must come back unchanged in UTF-8.
    set_text(L"text", REG_SZ, L"  L\u00e9a \u65e5  ");
    set_text(L"expand", REG_EXPAND_SZ, L"%SystemRoot%\\Fonts");
    set(L"unterminated", REG_SZ, L"abc", 3 * sizeof(wchar_t));
    // A list with an empty item in the middle. sizeof counts the literal's own NUL, so the data
    // ends in a double NUL.
    const wchar_t bios[] = L"ALASKA - 1072\0\0" L"1.20\0";  // the literal adds the final NUL
    set(L"bios", REG_MULTI_SZ, bios, sizeof(bios));
    // An empty list is a single NUL, which is 2 bytes.
    const wchar_t empty_list[] = L"\0";
    set(L"empty list", REG_MULTI_SZ, empty_list, sizeof(empty_list));
    const DWORD dword = 0xFEDCBA98;
    set(L"dword", REG_DWORD, &dword, sizeof(dword));
    const unsigned long long qword = 0x0123456789ABCDEFull;
    set(L"qword", REG_QWORD, &qword, sizeof(qword));
    const BYTE eight[8] = {0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00};  // 8 GiB, little-endian
    set(L"binary8", REG_BINARY, eight, sizeof(eight));
    // Read little-endian, bytes 00 00 00 40 are 0x40000000.
    const BYTE four[4] = {0x00, 0x00, 0x00, 0x40};
    set(L"binary4", REG_BINARY, four, sizeof(four));
    const BYTE three[3] = {1, 2, 3};
    set(L"binary3", REG_BINARY, three, sizeof(three));

    const std::string k = utf8_path();
    EXPECT_EQ(text_of(reg->value(HKCU, k, "text", V64)), "  L\u00e9a \u65e5  ");  // trimming is core's
    EXPECT_EQ(text_of(reg->value(HKCU, k, "expand", V64)), "%SystemRoot%\\Fonts");
    EXPECT_EQ(text_of(reg->value(HKCU, k, "unterminated", V64)), "abc");
    // The empty middle item is kept, so the list has three strings.
    EXPECT_EQ(reg->value(HKCU, k, "bios", V64), RegistryValue(Strings{"ALASKA - 1072", "", "1.20"}));
    EXPECT_EQ(reg->value(HKCU, k, "empty list", V64), RegistryValue(Strings{}));
    EXPECT_EQ(reg->value(HKCU, k, "dword", V64), RegistryValue(std::uint64_t{0xFEDCBA98}));
    EXPECT_EQ(reg->value(HKCU, k, "qword", V64), RegistryValue(std::uint64_t{0x0123456789ABCDEFull}));
    // Bytes 00 00 00 00 02 00 00 00 read little-endian are 0x0000000200000000, which is
    // 8589934592.
    EXPECT_EQ(reg->value(HKCU, k, "binary8", V64), RegistryValue(std::uint64_t{8589934592ull}));
    EXPECT_EQ(reg->value(HKCU, k, "binary4", V64), RegistryValue(std::uint64_t{0x40000000}));
    // A binary value of any length other than 4 or 8 gives no value at all.
    EXPECT_FALSE(reg->value(HKCU, k, "binary3", V64));
    EXPECT_FALSE(reg->value(HKCU, k, "missing", V64));

    // Each type as text: numbers in decimal, a multi-string's first item, binary never.
    const DWORD big_endian = 0x01020304;  // stored as bytes 04 03 02 01, read as 0x04030201
    set(L"big endian", REG_DWORD_BIG_ENDIAN, &big_endian, sizeof(big_endian));
    // Four bytes stored as REG_BINARY and as REG_NONE. value() decodes 4-byte binary, but text()
    // below gives nothing for either.
    const DWORD fourteen = 14;
    set(L"binary as dword", REG_BINARY, &fourteen, sizeof(fourteen));
    set(L"none", REG_NONE, &fourteen, sizeof(fourteen));
    // text() of a multi-string is its first item, here "14.40.33810.0".
    const wchar_t version_list[] = L"14.40.33810.0\0" L"14.0\0";
    set(L"version list", REG_MULTI_SZ, version_list, sizeof(version_list));
    // Expected text() per name. In decimal, 0xFEDCBA98 is 4275878552, 0x0123456789ABCDEF is
    // 81985529216486895, and the big-endian 0x04030201 is 67305985. An empty list and every binary
    // or REG_NONE value give nullopt.
    const struct {
        const char* name;
        std::optional<std::string> text;
    } texts[] = {
        {"text", "  L\u00e9a \u65e5  "},
        {"expand", "%SystemRoot%\\Fonts"},
        {"unterminated", "abc"},
        {"version list", "14.40.33810.0"},
        {"bios", "ALASKA - 1072"},
        {"empty list", std::nullopt},
        {"dword", "4275878552"},
        {"qword", "81985529216486895"},
        {"big endian", "67305985"},
        {"binary8", std::nullopt},
        {"binary4", std::nullopt},
        {"binary3", std::nullopt},
        {"binary as dword", std::nullopt},
        {"none", std::nullopt},
        {"missing", std::nullopt},
    };
    // The streamed name shows which row failed.
    for (const auto& t : texts) EXPECT_EQ(reg->text(HKCU, k, t.name, V64), t.text) << t.name;
    // A missing key also gives nullopt from text().
    EXPECT_FALSE(reg->text(HKCU, "Software\\No Such Key Here", "text", V64));

    // The core rule over the real registry.
    EXPECT_EQ(registry_value(*reg, HKCU, k, "bios"), "ALASKA - 1072 1.20");
    // Unlike value() and text(), the core rule trims the surrounding spaces. In the bios check
    // just above, the list with its empty middle item comes out as its two non-empty items joined
    // by one space.
    EXPECT_EQ(registry_value(*reg, HKCU, k, "text"), "L\u00e9a \u65e5");
}

// Four subkeys, one with a non-ASCII name. The enumeration order is not fixed, so the names are
// sorted before the comparison.
TEST_F(WinRegistryScratch, EnumeratesSubkeyNames) {
    for (const wchar_t* name : {L"0000", L"0001", L"Properties", L"\u00c9cran"}) {
        HKEY sub = nullptr;
        // Each subkey is created relative to the fixture's open key handle.
        ASSERT_EQ(RegCreateKeyExW(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
        RegCloseKey(sub);
    }
    Strings names = reg->subkey_names(HKCU, utf8_path(), V64);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Strings{"0000", "0001", "Properties", "\u00c9cran"}));
}

TEST(WinSystemFacts, ReadsTheKernelFacts) {
    const auto facts = platform::make_win_system_facts();

    // The variable is set in this process's own environment, and its accented value must come back
    // converted from UTF-16 to UTF-8.
    ASSERT_TRUE(SetEnvironmentVariableW(L"TOVRIN_TEST_VAR", L"valeur \u00e9t\u00e9"));
    EXPECT_EQ(facts->environment_variable("TOVRIN_TEST_VAR"), "valeur \u00e9t\u00e9");
    // A 5000-character value checks that a long value comes back whole.
    const std::wstring long_value(5000, L'x');
    ASSERT_TRUE(SetEnvironmentVariableW(L"TOVRIN_TEST_LONG", long_value.c_str()));
    EXPECT_EQ(facts->environment_variable("TOVRIN_TEST_LONG"), std::string(5000, 'x'));
    // An unset name gives an empty optional, not an empty string.
    EXPECT_FALSE(facts->environment_variable("TOVRIN_SURELY_NOT_SET"));

    const auto memory = facts->memory_status();
    ASSERT_TRUE(memory.has_value());
    EXPECT_LE(memory->available_bytes, memory->total_bytes);

    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    const auto processors = facts->logical_processor_count();
    ASSERT_TRUE(processors.has_value());
    // The check is GE rather than EQ because dwNumberOfProcessors counts only the current
    // processor group, so the source may count more.
    EXPECT_GE(*processors, info.dwNumberOfProcessors);

    // Bit n of the drive mask stands for the letter 'A'+n, so C is bit 2.
    ASSERT_TRUE(facts->logical_drives() & (1u << ('C' - 'A')));
    EXPECT_EQ(facts->drive_type("C:\\"), DRIVE_TYPE_FIXED);
    const auto space = facts->disk_free_space("C:\\");
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->total_bytes, 0u);
    EXPECT_LE(space->free_bytes, space->total_bytes);
    EXPECT_TRUE(facts->volume_label("C:\\").has_value());

    const std::uint32_t drives = facts->logical_drives();
    // Scans from Z (bit 25) downward to the first letter that has no drive.
    int absent = 25;
    while (absent >= 0 && (drives & (1u << absent))) --absent;
    // If all 26 letters are in use, there is no free letter to test, and the test stops here.
    ASSERT_GE(absent, 0);
    const std::string missing = std::string(1, static_cast<char>('A' + absent)) + ":\\";
    // A letter with no drive reports the no-root type and gives neither a space figure nor a
    // label.
    EXPECT_EQ(facts->drive_type(missing), DRIVE_TYPE_NO_ROOT_DIR);
    EXPECT_FALSE(facts->disk_free_space(missing));
    EXPECT_FALSE(facts->volume_label(missing));
}

TEST(WinSystemInfo, TheRecordOfThisMachine) {
    // Builds the record through the fast path of the program's own system-info source.
    const SystemInfo record = platform::make_system_info_source()->fetch_system_info_fast();
    EXPECT_FALSE(is_system_info_error(record));

    const wchar_t* nt = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    std::string windows = platform::to_utf8(reg_get_text(HKEY_LOCAL_MACHINE, nt, L"ProductName"));
    const std::string display = platform::to_utf8(reg_get_text(HKEY_LOCAL_MACHINE, nt, L"DisplayVersion"));
    // The expected name is ProductName, followed by a space and DisplayVersion only when
    // DisplayVersion is present.
    if (!display.empty()) windows += " " + display;
    EXPECT_EQ(record.windows, windows);
    EXPECT_EQ(record.build, platform::to_utf8(reg_get_text(HKEY_LOCAL_MACHINE, nt, L"CurrentBuildNumber")));
    EXPECT_GT(record.cpu_threads, 0);
    EXPECT_FALSE(record.gpu.empty());

    const auto& disks = record.disks;
    const auto c = std::find_if(disks.begin(), disks.end(), [](const DiskInfo& d) { return d.device_id == "C:"; });
    // When no C: disk is found, the record's Disks section is printed as JSON to show what was
    // found instead.
    ASSERT_NE(c, disks.end()) << to_json(record)["Disks"].dump(1);
    EXPECT_GT(c->size, 0u);
}

}  // namespace
}  // namespace tovrin
