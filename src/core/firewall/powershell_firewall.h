#pragma once
// The firewall port over Windows PowerShell: the read script through the process runner, the
// rule scripts through the elevated runner's checked script files.
#include <memory>
#include <string>

#include "core/programs/elevated_runner.h"
#include "core/ports/firewall.h"
#include "core/ports/process_runner.h"

namespace tovrin {

// The read's outcome from the run: a time-out, a missing PowerShell, a non-zero exit, output
// past FIREWALL_MAX_OUTPUT_BYTES or unreadable JSON fail with a description.
FirewallRead firewall_read_from(const RunResult& result);

class PowerShellFirewall final : public FirewallPort {
public:
    // powershell: the program started for reads ("powershell" on Windows).
    PowerShellFirewall(std::shared_ptr<ProcessRunner> runner, std::shared_ptr<ElevatedRunner> elevated,
                       std::string powershell = "powershell",
                       double timeout_seconds = FIREWALL_READ_TIMEOUT_SECONDS)
        : runner_(std::move(runner)), elevated_(std::move(elevated)), powershell_(std::move(powershell)),
          timeout_seconds_(timeout_seconds) {}

    FirewallRead read_firewall_rules() override;
    void run_elevated_script(const std::string& script, const std::string& name) override;

private:
    std::shared_ptr<ProcessRunner> runner_;
    std::shared_ptr<ElevatedRunner> elevated_;
    std::string powershell_;
    double timeout_seconds_;
};

}  // namespace tovrin
