/*
 * Decides from the arguments what the program does at start, and builds the version and help texts
 * that the command-line options print.
 */
#include "core/settings/command_line.h"

#include <algorithm>
#include <cstddef>

#include "core/app/constants.h"

namespace tovrin {

CommandLineAction parse_command_line(const std::vector<std::string>& args) {
    // An empty first argument is not a verb; the options are searched instead. {"report","--help"}
    // runs the verb and leaves --help to it, while {"-x","--help"} prints the help.
    if (!args.empty() && !args.front().empty() && args.front().front() != '-') return CommandLineAction::run_verb;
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
    std::size_t width = 0;
    // Each name is padded to the longest name plus two blanks, so the summaries line up in one
    // column.
    for (const auto& verb : COMMAND_LINE_VERBS) width = std::max(width, verb.name.size());
    std::string verbs;
    for (const auto& verb : COMMAND_LINE_VERBS)
        verbs += "  " + std::string(verb.name) + std::string(width - verb.name.size() + 2, ' ') +
                 std::string(verb.summary) + "\n";
    return "Usage: tovrin [--version | --help]\n"
           "       tovrin VERB [--json] [options]\n"
           "  -v, --version  print the version and the settings file, then quit\n"
           "  -h, --help     print this help, then quit\n"
           "Verbs (each prints and quits, changing nothing; tovrin VERB --help tells its options):\n" +
           verbs + "Without a verb or an option the window opens.\n\n" + version_text(settings_file);
}

}  // namespace tovrin
