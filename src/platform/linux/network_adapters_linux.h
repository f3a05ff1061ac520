#pragma once
// The Internet switch's adapters on Linux. NetworkManager's nmcli, started by its full path,
// reads them and changes them: the wired and wireless devices it reports connected are cut
// with "device disconnect" and brought back with "device connect". Where nmcli is missing or
// does not answer, the kernel's links say which adapters are up, and the switch is told that
// a change needs nmcli.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/network_adapters.h"
#include "core/ports/process_runner.h"

namespace tovrin::platform {

// The fields of one line of nmcli's terse output: split at ':' not escaped, with "\:" and
// "\\" read back as ':' and '\'.
std::vector<std::string> nmcli_terse_fields(std::string_view line);

// Where the port looks; tests give their own.
struct LinuxAdapterSources {
    // The first that is an executable file is nmcli; no search on PATH.
    std::vector<std::filesystem::path> nmcli_candidates = {"/usr/bin/nmcli", "/bin/nmcli", "/usr/sbin/nmcli",
                                                           "/sbin/nmcli"};
    std::filesystem::path sysfs_net = "/sys/class/net";
    std::function<std::set<std::string>()> addressed_links;  // none: getifaddrs()
};

class NmcliAdapterPort final : public NetworkAdapterPort {
public:
    explicit NmcliAdapterPort(std::shared_ptr<ProcessRunner> runner, LinuxAdapterSources sources = {})
        : runner_(std::move(runner)), sources_(std::move(sources)) {}

    std::vector<std::string> active_adapters() override;
    bool cut(const std::vector<std::string>& names) override;
    bool restore(const std::vector<std::string>& names) override;
    AdapterControl control() override;

private:
    std::optional<std::string> nmcli() const;
    // nmcli's connected devices; none when it is missing or fails.
    std::optional<std::vector<std::string>> nmcli_devices(const std::string& program);
    std::vector<std::string> kernel_links() const;
    bool device_command(const char* verb, const std::string& device);

    std::shared_ptr<ProcessRunner> runner_;
    LinuxAdapterSources sources_;
};

}  // namespace tovrin::platform
