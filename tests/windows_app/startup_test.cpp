// tovrin.exe as a Windows user starts it: its window, its size, its colours, a page switch,
// a theme switch saved next to the program, and a clean close. Runs under Wine on the X
// display that scripts/test-windows starts (1920 x 1080).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/look/geometry.h"
#include "core/look/palette.h"
#include "helpers/temp_dir.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The folder of the running test executable; the program to start is looked for in the src folder
// beside it.
fs::path test_program_dir() {
    std::wstring buffer(32768, L'\0');
    buffer.resize(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size())));
    return fs::path(buffer).parent_path();
}

struct Rgb {
    int r, g, b;
};

// Skips the first character, a leading '#', and reads the rest as hex, so "#1a2b3c" gives r 26, g
// 43, b 60.
Rgb parse_hex(const std::string& hex) {
    const unsigned long v = std::stoul(hex.substr(1), nullptr, 16);
    return {int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
}

// The window's pixels as the screen shows them, top row first, 0x00RRGGBB.
struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    // Fraction of pixels whose three channels each lie within tolerance of colour; with the
    // default of 3, 0x1d2e39 counts as near 0x1a2b3c. An empty shot gives 0.
    double share_near(Rgb colour, int tolerance = 3) const {
        if (pixels.empty()) return 0;
        std::size_t hits = 0;
        for (std::uint32_t p : pixels) {
            const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
            if (std::abs(r - colour.r) <= tolerance && std::abs(g - colour.g) <= tolerance &&
                std::abs(b - colour.b) <= tolerance)
                ++hits;
        }
        return double(hits) / double(pixels.size());
    }

    // Fraction of pixels that differ from other inside the given rectangle.
    double changed_in(const Shot& other, RECT area) const {
        // Walks area clipped to this shot's size and compares the same positions in other, which
        // must be at least as large. An area outside the shot gives 0, and a 10 x 10 area with 3
        // differing pixels gives 0.03.
        std::size_t changed = 0, total = 0;
        for (int y = area.top; y < area.bottom && y < height; ++y)
            for (int x = area.left; x < area.right && x < width; ++x, ++total)
                if (pixels[std::size_t(y) * width + x] != other.pixels[std::size_t(y) * width + x]) ++changed;
        return total ? double(changed) / double(total) : 0;
    }

    // Writes a 32-bit top-down BMP: file header, info header, then pixels, whose 0x00RRGGBB words
    // lie in memory as blue, green, red, 0. A 100 x 50 shot takes 14 + 40 + 20000 = 20054 bytes.
    void save_bmp(const fs::path& path) const {
        BITMAPINFOHEADER info{};
        info.biSize = sizeof(info);
        info.biWidth = width;
        info.biHeight = -height;  // top row first
        info.biPlanes = 1;
        info.biBitCount = 32;
        info.biCompression = BI_RGB;
        BITMAPFILEHEADER file{};
        file.bfType = 0x4d42;
        file.bfOffBits = sizeof(file) + sizeof(info);
        file.bfSize = file.bfOffBits + DWORD(pixels.size() * 4);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&file), sizeof(file));
        out.write(reinterpret_cast<const char*>(&info), sizeof(info));
        out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size() * 4));
    }
};

// Copies the client area from the screen rather than from the window, so the shot shows whatever
// is displayed there. If the DIB section cannot be made, width and height are still set but pixels
// stays empty.
Shot grab_client(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    Shot shot;
    shot.width = client.right;
    shot.height = client.bottom;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, shot.width, shot.height, screen, origin.x, origin.y, SRCCOPY);
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        shot.pixels.assign(p, p + std::size_t(shot.width) * shot.height);
        // Clears the top byte so pixels compare on colour alone, whatever the copy left there.
        for (auto& px : shot.pixels) px &= 0x00ffffff;
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

struct FindArgs {
    DWORD pid;
    HWND found;
};

// Enumerates top-level windows and takes the first that belongs to pid, is visible and carries
// exactly the expected title; returning FALSE stops enumeration there, and nullptr means none yet.
HWND find_main_window(DWORD pid) {
    FindArgs args{pid, nullptr};
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            auto* a = reinterpret_cast<FindArgs*>(l);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t title[64] = {};
            GetWindowTextW(w, title, 64);
            if (owner == a->pid && IsWindowVisible(w) && std::wstring(title) == L"Tovrin 1.07") {
                a->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&args));
    return args.found;
}

// Moves the real cursor to the client point, then sends the press and the release as two inputs 80
// ms apart; neither carries coordinates, so both act at the cursor.
void click_client(HWND window, int x, int y) {
    POINT at{x, y};
    ClientToScreen(window, &at);
    SetCursorPos(at.x, at.y);
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &inputs[0], sizeof(INPUT));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    SendInput(1, &inputs[1], sizeof(INPUT));
}

// Polls done every 100 ms until limit passes, then calls it once more so a condition met during
// the final sleep still counts; the result is that last call's.
template <typename Predicate>
bool wait_for(Predicate done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// The whole file as bytes; a missing file gives an empty string, so waits on it simply keep
// polling.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool alive(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

TEST(WinApp, StartsDrawsSwitchesPagesSavesTheThemeAndCloses) {
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920) << "needs the 1920 x 1080 display of scripts/test-windows";
    ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);

    // A copy of its own, so the settings it writes land in a folder of this test.
    const fs::path built = test_program_dir().parent_path() / L"src";
    ASSERT_TRUE(fs::exists(built / L"tovrin.exe")) << built;
    testing::TempDir home(L"app");
    fs::copy_file(built / L"tovrin.exe", home.path() / L"tovrin.exe");
    fs::copy(built / L"resources", home.path() / L"resources", fs::copy_options::recursive);

    // The path is quoted so spaces in the temporary folder do not split it, and CreateProcessW
    // gets a writable buffer because it may modify the command line.
    std::wstring command = L"\"" + (home.path() / L"tovrin.exe").wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child{};
    const auto started = Clock::now();
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               home.path().c_str(), &startup, &child));
    CloseHandle(child.hThread);
    // Kills the program with exit code 9 if it is still running when the test leaves, including
    // through a failed ASSERT, and closes the handle in every case.
    struct Closer {
        HANDLE process;
        ~Closer() {
            if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 9);
            CloseHandle(process);
        }
    } closer{child.hProcess};

    HWND window = nullptr;
    // The lambda stores the window it finds as a side effect; once the process has ended it
    // returns false, so the wait runs out its 60 s.
    ASSERT_TRUE(wait_for([&] { return alive(child.hProcess) && (window = find_main_window(child.dwProcessId)); },
                         std::chrono::seconds(60)))
        << "no window titled \"Tovrin 1.07\"";
    const auto shown_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    std::printf("tovrin.exe showed its window after %lld ms\n", static_cast<long long>(shown_ms));

    // The size and place the startup rule computes for a 1920 x 1080 screen; the client area must
    // match its size exactly.
    const WindowGeometry expected = initial_window_geometry(1920, 1080);
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT frame{};
    GetWindowRect(window, &frame);
    std::printf("frame %ld,%ld %ldx%ld; client at %ld,%ld\n", frame.left, frame.top, frame.right - frame.left,
                frame.bottom - frame.top, origin.x, origin.y);
    EXPECT_EQ(client.right, expected.width);
    EXPECT_EQ(client.bottom, expected.height);
    // The rule places the frame; Windows may count a few pixels of invisible border in it.
    EXPECT_NEAR(frame.left, expected.left, 8);
    EXPECT_NEAR(frame.top, expected.top, 8);

    // Painting follows the window by a moment; the live tick keeps redrawing the clock.
    const Rgb dark_bg = parse_hex(palette_color(DARK_COLORS, "bg"));
    Shot dark;
    // The wait's result is ignored: the last shot is saved before the check below, so a failing
    // run leaves its picture on disk.
    wait_for([&] { return (dark = grab_client(window)).share_near(dark_bg) > 0.25; }, std::chrono::seconds(15));
    dark.save_bmp(test_program_dir() / L"tovrin_wine_dark.bmp");
    EXPECT_GT(dark.share_near(dark_bg), 0.25) << "the dark background covers too little of the window";

    // The sidebar's "Système" button (fourth of nine); the page's title area changes with it.
    click_client(window, 100, 343);
    // Client coordinates of the page title; more than 1% of its pixels must differ from the dark
    // shot.
    const RECT title_area{240, 185, 900, 240};
    Shot system_page;
    EXPECT_TRUE(wait_for([&] { return (system_page = grab_client(window)).changed_in(dark, title_area) > 0.01; },
                         std::chrono::seconds(10)))
        << "the page did not change after the sidebar click";
    EXPECT_TRUE(alive(child.hProcess)) << "tovrin.exe ended after a sidebar click";

    // The theme toggle's "L" at the foot of the sidebar: the window is rebuilt in the light
    // theme and the choice is saved in config.json beside the program.
    click_client(window, 70, client.bottom - 56);
    const fs::path config = home.path() / L"config.json";
    // Matches the exact text with one space after the colon, so it depends on how the settings
    // writer formats JSON.
    EXPECT_TRUE(wait_for([&] { return read_text(config).find("\"theme\": \"light\"") != std::string::npos; },
                         std::chrono::seconds(15)))
        << "config.json holds: " << read_text(config);
    const Rgb light_bg = parse_hex(palette_color(LIGHT_COLORS, "bg"));
    Shot light;
    wait_for([&] { return (light = grab_client(window)).share_near(light_bg) > 0.25; }, std::chrono::seconds(15));
    light.save_bmp(test_program_dir() / L"tovrin_wine_light.bmp");
    EXPECT_GT(light.share_near(light_bg), 0.25) << "the light background covers too little of the window";
    ASSERT_TRUE(alive(child.hProcess));

    // Asks the window to close as a user would; the process must end within 20 s with exit code 0,
    // and code starts at 1 so a failed GetExitCodeProcess is not read as success.
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(child.hProcess, 20000), WAIT_OBJECT_0) << "tovrin.exe did not end when closed";
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    EXPECT_EQ(code, 0u);
}

// --version from a script: the text comes out on the handle it was given, no window opens,
// and the settings file named is the one beside a portable copy.
TEST(WinApp, VersionPrintsTheSettingsFileWithoutAWindow) {
    const fs::path built = test_program_dir().parent_path() / L"src";
    ASSERT_TRUE(fs::exists(built / L"tovrin.exe")) << built;
    testing::TempDir home(L"version");
    fs::copy_file(built / L"tovrin.exe", home.path() / L"tovrin.exe");
    fs::copy(built / L"resources", home.path() / L"resources", fs::copy_options::recursive);

    const fs::path out_file = home.path() / L"out.txt";
    // The handle is inheritable and bInheritHandles is TRUE below, so the child writes both output
    // and errors into out.txt.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE out = CreateFileW(out_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    std::wstring command = L"\"" + (home.path() / L"tovrin.exe").wstring() + L"\" --version";
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               home.path().c_str(), &startup, &child));
    CloseHandle(out);
    CloseHandle(child.hThread);
    const DWORD waited = WaitForSingleObject(child.hProcess, 30000);
    // The process is killed after 30 s and its handle closed before the assertion, so nothing is
    // left running when it fails.
    if (waited != WAIT_OBJECT_0) TerminateProcess(child.hProcess, 1);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "tovrin.exe --version did not end";
    EXPECT_EQ(code, 0u);

    const std::string text = read_text(out_file);
    // rfind at position 0 tests that the text starts with the version line and the settings label,
    // with lines ending in CRLF.
    ASSERT_EQ(text.rfind("Tovrin 1.07\r\nSettings: ", 0), 0u) << text;
    const auto start = text.find("Settings: ") + 10;
    const auto end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << text;
    const std::string shown = text.substr(start, end - start);
    // The bytes are taken as UTF-8, so a temporary folder with non-ASCII characters still compares
    // equal.
    EXPECT_EQ(fs::path(std::u8string(shown.begin(), shown.end())), home.path() / L"config.json");
    EXPECT_FALSE(fs::exists(home.path() / L"config.json"));  // printing saves nothing
}

}  // namespace
}  // namespace tovrin
