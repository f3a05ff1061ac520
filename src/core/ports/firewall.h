#pragma once
// Port: where firewall block rules are read from and where rule scripts run. None on
// systems without Windows Firewall.
// Threads: reads on a worker; run_elevated_script (it only starts) on the GUI thread.
#include <string>

#include "core/firewall/firewall_rules.h"

namespace tovrin {

class FirewallPort {
public:
    virtual ~FirewallPort() = default;
    // Every block rule in force; blocks for seconds (worker threads only). Never throws.
    virtual FirewallRead read_firewall_rules() = 0;
    // Starts script elevated under the temporary-file name and returns at once; its outcome
    // is only seen by reading the rules again. Throws when it cannot be started.
    virtual void run_elevated_script(const std::string& script, const std::string& name) = 0;
};

}  // namespace tovrin
