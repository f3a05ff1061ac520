#pragma once
// What the command line asks before any window opens: the version, the help, or a verb that
// prints what the program knows (for scripts, support and bug reports).
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

enum class CommandLineAction { open_window, print_version, print_help, run_verb };

// args without the program name. A first argument that is no option is a verb (known or
// not: the verb's own parser answers); otherwise the first of --version / --help wins and
// anything else is left to the toolkit (its own -platform, -style, ...).
CommandLineAction parse_command_line(const std::vector<std::string>& args);

struct CommandLineVerb {
    std::string_view name;
    std::string_view summary;  // one line, for the help
};
// The verbs, in the order the help lists them.
inline constexpr std::array<CommandLineVerb, 7> COMMAND_LINE_VERBS = {{
    {"report", "the system report (the System page's text), or its record as JSON"},
    {"processes", "the running processes with their processor and memory use"},
    {"startup", "the programs started at logon"},
    {"network", "the network adapters' IP configuration and the neighbour devices"},
    {"temperatures", "the temperatures the sensors report"},
    {"checks", "the Diagnostic page's component checks (Windows)"},
    {"bundle", "a support bundle: one .zip with all of the above, the log and the settings"},
}};

// Product name and version, then the settings file in use; each line ends in a line break.
std::string version_text(const std::filesystem::path& settings_file);
// The usage lines and the verbs, then the same as version_text.
std::string help_text(const std::filesystem::path& settings_file);

}  // namespace tovrin
