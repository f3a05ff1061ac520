#pragma once
// The few options read before any window opens: for scripts and bug reports.
#include <filesystem>
#include <string>
#include <vector>

namespace tovrin {

enum class CommandLineAction { open_window, print_version, print_help };

// args without the program name. The first of --version / --help wins; anything else is
// left to the toolkit (its own -platform, -style, ...).
CommandLineAction parse_command_line(const std::vector<std::string>& args);

// Product name and version, then the settings file in use; each line ends in a line break.
std::string version_text(const std::filesystem::path& settings_file);
// The usage lines, then the same as version_text.
std::string help_text(const std::filesystem::path& settings_file);

}  // namespace tovrin
