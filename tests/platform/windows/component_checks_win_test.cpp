// The component checks over the real registry: odd values written with the raw API under the
// keys the checks read (in the test prefix), removed afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/diagnostic/component_checks.h"
#include "platform/platform.h"

namespace tovrin {
namespace {

const wchar_t* const KEY = L"SOFTWARE\\Microsoft\\VisualStudio\\12.0\\VC\\Runtimes\\x86";

class RuntimeKey : public ::testing::Test {
protected:
    void open(REGSAM view) {
        const LSTATUS created = RegCreateKeyExW(HKEY_LOCAL_MACHINE, KEY, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                                                &key, nullptr);
        if (created == ERROR_ACCESS_DENIED) GTEST_SKIP() << "HKLM is not writable here";
        ASSERT_EQ(created, ERROR_SUCCESS);
        views.push_back(view);
    }
    void TearDown() override {
        if (key) RegCloseKey(key);
        for (REGSAM view : views) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, KEY, view, 0);
    }
    void set(const wchar_t* name, DWORD type, const void* data, std::size_t bytes) {
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(bytes)),
                  ERROR_SUCCESS);
    }
    CheckResult row() {
        const auto reg = platform::make_registry();
        return check_vc_runtime_version(*reg, "x86", VC_RUNTIME_ITEMS[4], {});
    }

    HKEY key = nullptr;
    std::vector<REGSAM> views;
};

TEST_F(RuntimeKey, OddValuesShowTheRowToInstall) {
    open(KEY_WOW64_64KEY);
    const DWORD one = 1;
    set(L"Installed", REG_DWORD, &one, sizeof(one));
    const BYTE short_dword[2] = {1, 0};
    set(L"Version", REG_DWORD, short_dword, sizeof(short_dword));
    EXPECT_TRUE(row().value_to_install);
    set(L"Version", REG_SZ, L"v12", 3);  // odd byte count
    EXPECT_TRUE(row().value_to_install);
    const DWORD twelve = 12;
    set(L"Version", REG_BINARY, &twelve, sizeof(twelve));
    EXPECT_TRUE(row().value_to_install);
    const wchar_t not_numeric[] = L"inconnu";
    set(L"Version", REG_SZ, not_numeric, sizeof(not_numeric));
    EXPECT_TRUE(row().value_to_install);
    const wchar_t current[] = L"12.0.40664.0";
    set(L"Version", REG_SZ, current, sizeof(current));
    EXPECT_EQ(row().value, "12.0.40664.0");
    EXPECT_EQ(row().status_text, "up_to_date");
}

// A version of another type is its text; what the key holds is kept, even cut short.
TEST_F(RuntimeKey, VersionOfAnotherTypeIsReadAsText) {
    open(KEY_WOW64_64KEY);
    const DWORD one = 1;
    set(L"Installed", REG_DWORD, &one, sizeof(one));
    const DWORD twelve = 12;
    set(L"Version", REG_DWORD, &twelve, sizeof(twelve));
    EXPECT_EQ(row().value, "12  ->  12.0.40664.0");
    EXPECT_EQ(row().status_text, "update_available");
    const unsigned long long qword = 12;
    set(L"Version", REG_QWORD, &qword, sizeof(qword));
    EXPECT_EQ(row().value, "12  ->  12.0.40664.0");
    const wchar_t list[] = L"12.0.40664.0\0" L"9.0\0";
    set(L"Version", REG_MULTI_SZ, list, sizeof(list));
    EXPECT_EQ(row().value, "12.0.40664.0");
    EXPECT_EQ(row().status_text, "up_to_date");
    // Cut in the middle of a character, without its terminators: "12." is what is there.
    set(L"Version", REG_MULTI_SZ, list, 7);
    EXPECT_EQ(row().value, "12.  ->  12.0.40664.0");
}

TEST_F(RuntimeKey, ThirtyTwoBitViewCounts) {
    open(KEY_WOW64_32KEY);
    const DWORD one = 1;
    set(L"Installed", REG_DWORD, &one, sizeof(one));
    const wchar_t old[] = L"12.0.21005.1";
    set(L"Version", REG_SZ, old, sizeof(old));
    EXPECT_EQ(row().value, "12.0.21005.1  ->  12.0.40664.0");
}

}  // namespace
}  // namespace tovrin
