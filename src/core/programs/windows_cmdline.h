#pragma once
// Command lines for CreateProcessW: Windows hands a child one string, and the child splits it
// back with CommandLineToArgvW or its C runtime, so each argument is quoted for those rules.
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// One argument, quoted only when the splitter would otherwise cut or alter it.
std::string quote_windows_argument(std::string_view arg);

// The arguments joined by single blanks, each quoted as above.
std::string build_windows_command_line(const std::vector<std::string>& argv);

}  // namespace tovrin
