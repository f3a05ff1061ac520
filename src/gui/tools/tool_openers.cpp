/*
 * Maps each internal command key to the function that opens its tool window, in one static table
 * built on first use. The std::less<> comparator lets the table be searched with a string_view
 * directly.
 */
#include "gui/tools/tool_openers.h"

#include "core/tools/advanced_tools.h"
#include "gui/app/page_context.h"
#include "gui/tools/cleanup_window.h"
#include "gui/tools/ip_config_window.h"
#include "gui/tools/network_devices_window.h"
#include "gui/tools/pdf_tools_window.h"
#include "gui/tools/speed_test_window.h"
#include "gui/tools/startup_manager_window.h"
#include "gui/tools/windows_update_window.h"

namespace tovrin::gui {

// The Windows Update entry is wrapped in a lambda because open_windows_update has two overloads,
// so its bare name can't become a ToolWindowOpener.
const std::map<std::string, ToolWindowOpener, std::less<>>& tool_window_openers() {
    // Each window fills its line here when it is built.
    static const std::map<std::string, ToolWindowOpener, std::less<>> table = {
        {IP_CONFIG_WINDOW_KEY, open_ip_config_window},
        {PDF_TOOLS_KIND, open_pdf_tools},
        {STARTUP_MANAGER_KIND, open_startup_manager},
        {CLEANUP_KIND, open_cleanup_tool},
        {WINDOWS_UPDATE_WINDOW_KEY, [](const PageContext& ctx) { open_windows_update(ctx); }},
        {NETWORK_DEVICES_KIND, open_network_devices},
        {SPEED_TEST_KIND, open_speed_test},
    };
    return table;
}

ToolWindowOpener tool_window_opener(std::string_view key) {
    const auto& table = tool_window_openers();
    const auto it = table.find(key);
    // The match is exact and case-sensitive; an unknown key gives an empty function, which tests
    // false.
    return it == table.end() ? ToolWindowOpener{} : it->second;
}

}  // namespace tovrin::gui
