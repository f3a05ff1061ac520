#include "gui/app/page.h"

#include "gui/app/page_context.h"
#include "gui/assistance/assistance_page.h"
#include "gui/diagnostic/diagnostic_page.h"
#include "gui/downloads/downloads_page.h"
#include "gui/emails/email_page.h"
#include "gui/firewall/firewall_page.h"
#include "gui/monitoring/dashboard_page.h"
#include "gui/processes/processes_page.h"
#include "gui/sysinfo/system_page.h"
#include "gui/tools/advanced_tools_page.h"
#include "gui/widgets/canvas_view.h"

namespace tovrin::gui {

// Sidebar order, labels and icons come from the navigation table; a page listed here gets its
// builder, any other shows its title.
const std::vector<PageSlot>& page_table() {
    static const std::vector<PageSlot> table = {
        {"accueil", &build_dashboard_page},
        {"processus", &build_processes_page},
        {"sante", &build_diagnostic_page},
        {"systeme", &build_system_page},
        {"telechargements", &build_downloads_page},
        {"reseau", &build_firewall_page},
        {"outils", &build_emails_page},
        {"avances", &build_advanced_tools_page},
        {"assistance", &build_assistance_page},
    };
    return table;
}

}  // namespace tovrin::gui
