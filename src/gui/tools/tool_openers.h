#pragma once
// How the Advanced tools page opens the program's own windows: one entry per internal command
// key. An entry without an opener has no window yet; its launcher row is shown dimmed and
// does nothing.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tovrin::gui {

struct PageContext;

// Opens the window over the main window and returns at once; a throw is reported as a failed
// launch.
using ToolWindowOpener = std::function<void(const PageContext& ctx)>;

const std::map<std::string, ToolWindowOpener, std::less<>>& tool_window_openers();
// The opener of a lower-cased internal key; empty when unset or unknown.
ToolWindowOpener tool_window_opener(std::string_view key);

}  // namespace tovrin::gui
