#include "gui/tools/tool_openers.h"

#include "core/tools/advanced_tools.h"
#include "gui/tools/cleanup_window.h"
#include "gui/tools/ip_config_window.h"
#include "gui/tools/network_devices_window.h"
#include "gui/tools/pdf_tools_window.h"
#include "gui/tools/speed_test_window.h"
#include "gui/tools/startup_manager_window.h"
#include "gui/tools/windows_update_window.h"

namespace tovrin::gui {

const std::map<std::string, ToolWindowOpener, std::less<>>& tool_window_openers() {
    // Each window fills its line here when it is built.
    static const std::map<std::string, ToolWindowOpener, std::less<>> table = {
        {"__ip_config__", open_ip_config_window},
        {"__pdf_tools__", [](GarrowApp& app) { open_pdf_tools(app); }},
        {"__startup_manager__", [](GarrowApp& app) { open_startup_manager(app); }},
        {"__cleanup__", [](GarrowApp& app) { open_cleanup_tool(app); }},
        {"__windows_update__", [](GarrowApp& app) { open_windows_update(app); }},
        {"__network_devices__", [](GarrowApp& app) { extra_tools::open_network_devices(app); }},
        {"__speed_test__", [](GarrowApp& app) { extra_tools::open_speed_test(app); }},
    };
    return table;
}

ToolWindowOpener tool_window_opener(std::string_view key) {
    const auto& table = tool_window_openers();
    const auto it = table.find(key);
    return it == table.end() ? ToolWindowOpener{} : it->second;
}

}  // namespace tovrin::gui
