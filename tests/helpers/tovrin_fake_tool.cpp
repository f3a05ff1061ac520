// Stands in for a system tool under Wine: copied as powershell.exe, nvidia-smi.exe... into a
// test's folder, it prints the canned answer kept beside it and exits with its code. The
// <name>.args it leaves in its working folder is also the mark that it ran.
//   <name>.<part>.out   what to print; part is "disk" when an argument names
//                        Get-PhysicalDisk, "monitor" for LibreHardwareMonitor, else "out"
//   <name>.<part>.code  the exit code (0 when missing)
//   <name>.args         appended: the arguments of each call, separated by blanks, a line a call
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    std::string part = "out";
    for (int i = 1; i < argc; ++i) {
        if (std::strstr(argv[i], "Get-PhysicalDisk")) part = "disk";
        if (std::strstr(argv[i], "LibreHardwareMonitor")) part = "monitor";
    }
    // The canned files lie in the working folder the test chose.
    const std::string stem = std::filesystem::path(argv[0]).stem().string();
    {
        std::ofstream args(stem + ".args", std::ios::binary | std::ios::app);
        for (int i = 1; i < argc; ++i) args << (i > 1 ? " " : "") << argv[i];
        args << "\n";
    }
    std::ifstream out(stem + "." + part + ".out", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(out)), {});
    std::fwrite(text.data(), 1, text.size(), stdout);
    int code = 0;
    std::ifstream code_file(stem + "." + part + ".code");
    code_file >> code;
    return code;
}
