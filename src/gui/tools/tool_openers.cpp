#include "gui/tools/tool_openers.h"

#include "core/tools/advanced_tools.h"
#include "gui/tools/ip_config_window.h"
#include "gui/tools/windows_update_window.h"

namespace tovrin::gui {

const std::map<std::string, ToolWindowOpener, std::less<>>& tool_window_openers() {
    // Each window fills its line here when it is built.
    static const std::map<std::string, ToolWindowOpener, std::less<>> table = {
        {"__ip_config__", open_ip_config_window},
        {"__pdf_tools__", {}},
        {"__startup_manager__", {}},
        {"__cleanup__", {}},
        {"__windows_update__", [](GarrowApp& app) { open_windows_update(app); }},
        {"__network_devices__", {}},
        {"__speed_test__", {}},
    };
    return table;
}

ToolWindowOpener tool_window_opener(std::string_view key) {
    const auto& table = tool_window_openers();
    const auto it = table.find(key);
    return it == table.end() ? ToolWindowOpener{} : it->second;
}

}  // namespace tovrin::gui
