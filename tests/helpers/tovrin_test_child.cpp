// Small child program for the process-runner tests, built for every platform.
//   args          print each argument on its own line, framed as [arg]
//   exit N        exit with status N
//   out TEXT      print TEXT on stdout; err TEXT: on stderr
//   bytes HEX     write the raw bytes given in hexadecimal on stdout
//   sleep MS      sleep, then exit 0
//   busy MS       keep one processor busy for MS, then exit 0
//   cwd           print the working directory
//   flood N       write N bytes on stdout and N on stderr, in turns
//   spawn MS [CODE [STAY]]  start a grandchild ("late MS") that holds our stdout and stderr,
//                 print its pid, stay STAY ms, and exit with CODE (default 0)
//   late MS       sleep MS, then write 1 MiB on stdout and on stderr
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#ifdef _WIN32
// The C runtime's argv is in the ANSI code page and its stdout translates line ends; these
// helpers give the runner tests the exact arguments and bytes instead.
//   console       print "console" when attached to a console, else "none"
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace {

std::string utf8_of(const wchar_t* wide, int length = -1) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? size : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), size, nullptr, nullptr);
    if (length == -1 && !text.empty()) text.pop_back();  // the terminating NUL
    return text;
}

int print_wide_args() {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args) return 65;
    for (int i = 2; i < count; ++i) std::printf("[%s]\n", utf8_of(args[i]).c_str());
    LocalFree(args);
    return 0;
}

int print_wide_cwd() {
    wchar_t buffer[32768];
    const DWORD length = GetCurrentDirectoryW(32768, buffer);
    if (length == 0 || length >= 32768) return 65;
    std::fputs(utf8_of(buffer, static_cast<int>(length)).c_str(), stdout);
    return 0;
}

long spawn_grandchild(const char* ms) {
    wchar_t self[32768];
    if (GetModuleFileNameW(nullptr, self, 32768) == 0) return 65;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    SetHandleInformation(out, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    SetHandleInformation(err, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    std::wstring line = L"\"" + std::wstring(self) + L"\" late ";
    for (const char* c = ms; *c; ++c) line += static_cast<wchar_t>(*c);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info)) {
        return -1;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return static_cast<long>(info.dwProcessId);
}

}  // namespace
#else
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {

// Stdout and stderr carry no close-on-exec flag, so the grandchild inherits them.
long spawn_grandchild(const char* ms) {
    char self[] = "/proc/self/exe";
    char late[] = "late";
    char* args[] = {self, late, const_cast<char*>(ms), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, args, environ) != 0) return -1;
    return static_cast<long>(pid);
}

}  // namespace
#endif

namespace {

// Turns between the streams, so a reader that drains only one of them blocks us.
int flood(std::size_t size) {
    static char chunk[65536];
    std::size_t left = size;
    while (left > 0) {
        const std::size_t part = std::min(left, sizeof chunk);
        std::memset(chunk, 'o', part);
        if (std::fwrite(chunk, 1, part, stdout) != part) return 1;
        std::memset(chunk, 'e', part);
        if (std::fwrite(chunk, 1, part, stderr) != part) return 1;
        left -= part;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    std::string mode = argv[1];
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (mode == "args") return print_wide_args();
    if (mode == "cwd") return print_wide_cwd();
    if (mode == "console") {
        std::fputs(GetConsoleCP() != 0 ? "console" : "none", stdout);
        return 0;
    }
#endif
    if (mode == "args") {
        for (int i = 2; i < argc; ++i) std::printf("[%s]\n", argv[i]);
        return 0;
    }
    if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
    if (mode == "out" && argc > 2) { std::fputs(argv[2], stdout); return 0; }
    if (mode == "err" && argc > 2) { std::fputs(argv[2], stderr); return 3; }
    if (mode == "bytes" && argc > 2) {
        const char* hex = argv[2];
        for (std::size_t i = 0; i + 1 < std::strlen(hex); i += 2) {
            std::string pair(hex + i, 2);
            std::fputc(static_cast<int>(std::strtol(pair.c_str(), nullptr, 16)), stdout);
        }
        return 0;
    }
    if (mode == "sleep" && argc > 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    if (mode == "busy" && argc > 2) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[2]));
        volatile unsigned long spin = 0;
        while (std::chrono::steady_clock::now() < end) spin = spin + 1;
        return 0;
    }
    if (mode == "flood" && argc > 2) return flood(std::strtoull(argv[2], nullptr, 10));
    if (mode == "spawn" && argc > 2) {
        const long pid = spawn_grandchild(argv[2]);
        if (pid < 0) return 66;
        std::printf("%ld", pid);
        std::fflush(stdout);
        if (argc > 4) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[4])));
        return argc > 3 ? std::atoi(argv[3]) : 0;
    }
    if (mode == "late" && argc > 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return flood(std::size_t{1} << 20);
    }
    if (mode == "cwd") { std::printf("%s", std::filesystem::current_path().string().c_str()); return 0; }
    return 64;
}
