#include "core/settings/command_line.h"

#include "core/app/constants.h"

namespace tovrin {

CommandLineAction parse_command_line(const std::vector<std::string>& args) {
    for (const auto& arg : args) {
        if (arg == "--version" || arg == "-v") return CommandLineAction::print_version;
        if (arg == "--help" || arg == "-h") return CommandLineAction::print_help;
    }
    return CommandLineAction::open_window;
}

std::string version_text(const std::filesystem::path& settings_file) {
    const auto file = settings_file.u8string();
    return std::string(APP_NAME) + " " + std::string(APP_VERSION) + "\nSettings: " +
           std::string(file.begin(), file.end()) + "\n";
}

std::string help_text(const std::filesystem::path& settings_file) {
    return "Usage: tovrin [--version | --help]\n"
           "  -v, --version  print the version and the settings file, then quit\n"
           "  -h, --help     print this help, then quit\n"
           "Without an option the window opens.\n\n" +
           version_text(settings_file);
}

}  // namespace tovrin
