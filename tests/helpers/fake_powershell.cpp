// Stands in for Windows PowerShell in the Windows tests (copied as powershell.exe): records
// where it was started from and its arguments, then carries out the runner's command the way
// helpers/fake_powershell_logic.h describes, or prints the file TOVRIN_FAKE_PS_OUTPUT and
// exits with TOVRIN_FAKE_PS_EXIT. One JSON line per start in TOVRIN_FAKE_PS_LOG.
#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/programs/elevated_runner.h"
#include "helpers/fake_powershell_logic.h"

namespace {

std::string utf8(const std::wstring& wide) {
    return tovrin::utf16_to_utf8(std::u16string(wide.begin(), wide.end()));
}

std::wstring env(const wchar_t* name) {
    wchar_t buffer[4096];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
    return n > 0 && n < 4096 ? std::wstring(buffer, n) : std::wstring();
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> argv;
    for (int i = 0; i < count; ++i) argv.push_back(utf8(wide[i]));
    LocalFree(wide);
    wchar_t exe[MAX_PATH];
    const DWORD exe_length = GetModuleFileNameW(nullptr, exe, MAX_PATH);

    // Lets a test change the script file between the runner's write and this read.
    const std::wstring hold = env(L"TOVRIN_FAKE_PS_HOLD");
    for (int i = 0; !hold.empty() && i < 600 && !std::filesystem::exists(hold); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    nlohmann::json line;
    line["exe"] = utf8(std::wstring(exe, exe_length));
    line["argv"] = argv;
    bool launcher = false;
    for (std::size_t i = 0; i + 1 < argv.size(); ++i) {
        if (argv[i] != "-Command") continue;
        launcher = true;
        const std::string& text = argv[i + 1];
        const auto at = text.find("Start-Process ");
        if (at != std::string::npos)
            line["target"] = tovrin::testing::read_ps_literal(text, at + 14).value_or("");
    }
    int code = 0;
    // A canned answer in place of running anything (a cmdlet's JSON, an error text).
    const std::wstring canned = env(L"TOVRIN_FAKE_PS_OUTPUT");
    if (!canned.empty()) {
        const auto bytes = tovrin::testing::read_whole_file(utf8(canned)).value_or("");
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        const std::wstring exit_text = env(L"TOVRIN_FAKE_PS_EXIT");
        code = exit_text.empty() ? 0 : std::stoi(exit_text);
    } else if (launcher && env(L"TOVRIN_FAKE_PS_REFUSE") == L"1") {
        line["consent"] = "refused";
        code = 1;  // $p stays empty
    } else {
        const std::string command =
            tovrin::testing::decode_encoded_command(tovrin::testing::encoded_command_of(argv));
        const auto run = tovrin::testing::run_decoded_command(command, tovrin::testing::read_whole_file,
                                                              tovrin::SCRIPT_INTEGRITY_EXIT_CODE);
        line["ran"] = run.ran;
        line["refused"] = run.refused;
        code = run.exit_code;
    }
    line["exit"] = code;
    const std::wstring log = env(L"TOVRIN_FAKE_PS_LOG");
    if (!log.empty()) std::ofstream(std::filesystem::path(log), std::ios::app | std::ios::binary) << line.dump() << "\n";
    return code;
}
