// The resources of the built tovrin.exe as Windows reads them: the version shown in
// Properties, the icon Explorer and the taskbar pick at each size, and the manifest the
// loader applies.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/constants.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;

// Derives the program's path from the running test's own: two folders up from the test executable,
// then src, so a test at build/tests/t.exe gives build/src/tovrin.exe. A failed GetModuleFileNameW
// returns 0 and leaves an empty path.
fs::path built_program() {
    std::wstring buffer(32768, L'\0');
    buffer.resize(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size())));
    return fs::path(buffer).parent_path().parent_path() / L"src" / L"tovrin.exe";
}

// Copies each byte into one wide character, so only ASCII text, such as the version and name
// constants, comes through unchanged.
std::wstring widen(std::string_view text) { return {text.begin(), text.end()}; }

// APP_VERSION "1.07" as the fixed fields hold it: 1 and 7.
std::pair<WORD, WORD> app_version_numbers() {
    const std::string version(APP_VERSION);
    const auto dot = version.find('.');
    // Major is the text before the first dot and minor the text after it; std::stoi drops leading
    // zeros, so "1.07" and "1.7" give the same pair.
    return {WORD(std::stoi(version.substr(0, dot))), WORD(std::stoi(version.substr(dot + 1)))};
}

TEST(ExecutableResources, VersionInformationSaysWhatTheProgramPrints) {
    const std::wstring path = built_program().wstring();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u) << "no version resource in tovrin.exe, error " << GetLastError();
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query "\" returns the VS_FIXEDFILEINFO block as a pointer into block, which must
    // stay alive while fixed is read.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const auto [major, minor] = app_version_numbers();
    // MAKELONG puts its second argument in the high word, so version 1.07 must read 0x00010007,
    // major 1 high and minor 7 low, and the least significant half must be zero.
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD(MAKELONG(minor, major)));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, DWORD(MAKELONG(minor, major)));
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

    // Explorer reads the strings of the first translation listed.
    struct Translation {
        WORD language, codepage;
    }* translations = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translations), &length));
    ASSERT_GE(length, sizeof(Translation));
    wchar_t block_name[64];
    // Both values print as four lowercase hex digits, so language 0x0409 with codepage 0x04b0
    // gives "\StringFileInfo\040904b0\", to which each value name is appended.
    swprintf(block_name, 64, L"\\StringFileInfo\\%04x%04x\\", translations->language, translations->codepage);
    const std::wstring prefix = block_name;

    // These names must hold exactly these values; the two names checked after them only need to be
    // non-empty.
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"ProductVersion", widen(APP_VERSION)},
        {L"FileVersion", widen(APP_VERSION)},
        {L"ProductName", widen(APP_NAME)},
        {L"CompanyName", L"Oltrane"},
        {L"OriginalFilename", L"tovrin.exe"},
    };
    for (const auto& [name, value] : expected) {
        wchar_t* text = nullptr;
        const std::wstring query = prefix + name;
        ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
            << "no " << fs::path(name).string();
        EXPECT_EQ(std::wstring(text), value) << fs::path(name).string();
    }
    for (const wchar_t* name : {L"FileDescription", L"LegalCopyright"}) {
        wchar_t* text = nullptr;
        const std::wstring query = prefix + name;
        ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
            << "no " << fs::path(name).string();
        EXPECT_GT(std::wstring(text).size(), 0u) << fs::path(name).string();
    }
}

// Maps the built program as a data file and image resource, so its resources can be read without
// running its code; module stays null when loading fails, which both tests check first.
struct ProgramData {
    HMODULE module = nullptr;
    ProgramData() {
        module = LoadLibraryExW(built_program().c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    ~ProgramData() {
        if (module) FreeLibrary(module);
    }

    // The bytes of one resource, empty when there is none.
    std::string_view resource(LPCWSTR type, LPCWSTR name) const {
        HRSRC found = FindResourceW(module, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module, found);
        // The view points into the mapped image, so it stays valid only while this ProgramData
        // keeps the module loaded.
        return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found)};
    }
};

// Lists every resource name of one type in enumeration order: an integer id becomes "#" and the
// number, so id 1 becomes "#1", while string names stay as they are. The vector reaches the
// callback through the LONG_PTR, and TRUE keeps enumeration going.
std::vector<std::wstring> resource_names(HMODULE module, LPCWSTR type) {
    std::vector<std::wstring> names;
    EnumResourceNamesW(
        module, type,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) -> BOOL {
            auto& list = *reinterpret_cast<std::vector<std::wstring>*>(out);
            list.push_back(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                                : std::wstring(name));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&names));
    return names;
}

// BGRA pixels of an icon's colour bitmap, top row first.
std::vector<std::uint8_t> icon_pixels(HICON icon, int& width, int& height) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
    width = bitmap.bmWidth;
    height = bitmap.bmHeight;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(header.bmiHeader);
    header.bmiHeader.biWidth = width;
    header.bmiHeader.biHeight = -height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    HDC screen = GetDC(nullptr);
    // Converts the colour bitmap to 32-bit BGRA through the screen's DC. Fewer rows than the full
    // height yields an empty vector, though width and height are already set.
    const int rows = GetDIBits(screen, info.hbmColor, 0, UINT(height), pixels.data(), &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    if (rows != height) return {};
    return pixels;
}

// Checks the icon group byte by byte, then lets Windows pick an image for each size and checks a
// few pixels of what it draws.
TEST(ExecutableResources, OneIconGroupHoldsTheDrawnIconAtEverySize) {
    const ProgramData program;
    ASSERT_NE(program.module, nullptr) << "error " << GetLastError();
    const auto groups = resource_names(program.module, RT_GROUP_ICON);
    ASSERT_EQ(groups.size(), 1u);
    const auto group = program.resource(RT_GROUP_ICON, groups.front().c_str());
    ASSERT_GE(group.size(), 6u);

    // GRPICONDIR: reserved, type 1, count; then 14-byte entries whose width 0 means 256.
    const auto* bytes = reinterpret_cast<const BYTE*>(group.data());
    const auto word = [bytes](std::size_t at) { return unsigned(bytes[at] | (bytes[at + 1] << 8)); };
    ASSERT_EQ(word(2), 1u);
    const unsigned count = word(4);
    // The size must equal the 6-byte header plus 14 bytes per entry, so seven entries make 104
    // bytes.
    ASSERT_EQ(group.size(), 6 + 14 * std::size_t(count));
    std::set<int> sizes;
    for (unsigned i = 0; i < count; ++i) {
        const BYTE* entry = bytes + 6 + 14 * i;
        EXPECT_EQ(entry[0], entry[1]) << "a square icon";
        // Bytes 6 and 7 of an entry hold its bit count.
        EXPECT_EQ(word(6 + 14 * i + 6), 32u) << "32 bits a pixel";
        // The set drops duplicates, so the comparison below checks which sizes appear, not how
        // many entries there are.
        sizes.insert(entry[0] ? entry[0] : 256);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 128, 256}));

    for (const int size : sizes) {
        SCOPED_TRACE("icon of " + std::to_string(size) + " px");
        // The entry Windows itself picks for that size.
        const int id = LookupIconIdFromDirectoryEx(const_cast<BYTE*>(bytes), TRUE, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(id, 0);
        const auto image = program.resource(RT_ICON, MAKEINTRESOURCEW(id));
        ASSERT_FALSE(image.empty());
        // Zero for the desired width and height, without the default-size flag, keeps the image's
        // own size, which the checks below compare with size.
        HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<char*>(image.data())),
                                              DWORD(image.size()), TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr);
        int width = 0, height = 0;
        const auto pixels = icon_pixels(icon, width, height);
        DestroyIcon(icon);
        ASSERT_EQ(width, size);
        ASSERT_EQ(height, size);
        ASSERT_FALSE(pixels.empty());
        // Points at the four bytes of pixel (x, y); at 32 px, (8, 16) starts at byte (16 * 32 + 8)
        // * 4 = 2080.
        const auto at = [&](int x, int y) { return &pixels[(std::size_t(y) * width + x) * 4]; };

        const BYTE* corner = at(0, 0);
        // Byte 3 of each pixel is alpha; bytes 0 and 2 below are blue and red.
        EXPECT_EQ(corner[3], 0) << "the corner outside the disc is transparent";
        const BYTE* disc = at(size / 4, size / 2);  // left of the bolt
        EXPECT_EQ(disc[3], 255);
        EXPECT_GT(disc[0], 200) << "blue";
        EXPECT_LT(disc[2], 90) << "red";
        const BYTE* bolt = at(size / 2, size / 2);
        EXPECT_EQ(bolt[3], 255);
        EXPECT_GT(std::min({bolt[0], bolt[1], bolt[2]}), 200) << "the white bolt";
        // Scaled down from a larger drawing: the rim blends into the transparent surround.
        int blended = 0;
        // Counts pixels whose alpha is strictly between 0 and 255; a 16 px icon needs at least 8
        // of them.
        for (std::size_t i = 3; i < pixels.size(); i += 4) blended += pixels[i] > 0 && pixels[i] < 255;
        EXPECT_GE(blended, size / 2) << "hardly a partly transparent pixel";
    }
}

TEST(ExecutableResources, TheOneManifestDeclaresWindows10AndPerMonitorAwareness) {
    const ProgramData program;
    ASSERT_NE(program.module, nullptr) << "error " << GetLastError();
    // A second manifest (a toolchain's default one) would leave which one applies to chance.
    EXPECT_EQ(resource_names(program.module, RT_MANIFEST), std::vector<std::wstring>{L"#1"});
    const auto manifest = program.resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty());
    // These are plain substring searches, so each piece must appear with exactly this spelling,
    // quoting and spacing, in any order.
    for (const std::string_view piece : {
             std::string_view("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"),
             std::string_view(">PerMonitorV2<"),
             std::string_view(">true/pm<"),
             std::string_view("level=\"asInvoker\""),
             std::string_view(">true</longPathAware>"),
             std::string_view("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
         }) {
        EXPECT_NE(manifest.find(piece), std::string_view::npos) << piece;
    }
}

}  // namespace
}  // namespace tovrin
