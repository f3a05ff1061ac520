#pragma once
// The Internet switch's adapter work: the PowerShell texts that read, disable and enable the
// adapters, the adapter port over PowerShell and the elevated runner, and the worker halves
// of a cut and a restore with their verification reads.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/programs/elevated_runner.h"
#include "core/ports/network_adapters.h"
#include "core/ports/process_runner.h"

namespace tovrin {

// Reads after a cut: one, then up to this many more while an adapter is still up.
inline constexpr int CUT_FURTHER_READS = 12;
inline constexpr int CUT_READ_PAUSE_MS = 250;
// Reads after a restore, until an adapter is up.
inline constexpr int RESTORE_READS = 16;
inline constexpr int RESTORE_READ_PAUSE_MS = 500;
// Re-reads after a successful restore, counted from its completion.
inline constexpr int NETWORK_STATUS_BURST_MS[] = {1000, 2500, 4500, 7000, 10000};
// A read takes a second or two; one still running after this is hung, and counts as no
// adapter up, so the switch is put back and usable again.
inline constexpr double ADAPTER_READ_TIMEOUT_S = 15;
// A change includes the consent prompt on Windows and nmcli's own 90 s activation wait, so it
// is given the time a person takes to answer the prompt.
inline constexpr double ADAPTER_CHANGE_TIMEOUT_S = 120;

// The physical adapters that are up, Bluetooth left out, one name a line.
std::string active_adapters_command();
// @('a','b'): each name a single-quoted literal, so nothing in a name is expanded.
std::string adapter_names_array(const std::vector<std::string>& names);
// One line each; the disable script always ends with 0, the enable script with 3 when it
// enabled no adapter.
std::string adapter_disable_script(const std::vector<std::string>& names);
std::string adapter_enable_script(const std::vector<std::string>& names);
// Every non-empty trimmed line of a read's output.
std::vector<std::string> adapter_names_from_output(std::string_view output);

// Windows: reads through a hidden PowerShell, changes through the elevated runner's wait form.
class PowerShellAdapterPort final : public NetworkAdapterPort {
public:
    PowerShellAdapterPort(std::shared_ptr<ProcessRunner> runner, ElevationHost host)
        : runner_(std::move(runner)), elevated_(*runner_, std::move(host)) {}

    std::vector<std::string> active_adapters() override;
    bool cut(const std::vector<std::string>& names) override;
    bool restore(const std::vector<std::string>& names) override;

private:
    bool change(const std::string& script);

    std::shared_ptr<ProcessRunner> runner_;
    ElevatedRunner elevated_;
};

// How a worker pauses between reads; tests pass their own.
using SleepMs = std::function<void(int ms)>;
void sleep_ms(int ms);

struct InternetActionResult {
    bool success = false;
    std::vector<std::string> adapters;  // the last list read
};

// Worker: cuts names, then reads until no adapter is up or the further reads are spent.
InternetActionResult run_internet_cut(NetworkAdapterPort& port, const std::vector<std::string>& names,
                                      const SleepMs& sleep);
// Worker: restores names, then reads until an adapter is up or the reads are spent.
InternetActionResult run_internet_restore(NetworkAdapterPort& port, const std::vector<std::string>& names,
                                          const SleepMs& sleep);

}  // namespace tovrin
