#pragma once
// The Internet switch's adapters through NetworkManager's nmcli: the wired and wireless
// devices it reports connected are cut with "device disconnect" and brought back with
// "device connect". Without nmcli no adapter is ever found.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/network_adapters.h"
#include "core/ports/process_runner.h"

namespace tovrin::platform {

// The fields of one line of nmcli's terse output: split at ':' not escaped, with "\:" and
// "\\" read back as ':' and '\'.
std::vector<std::string> nmcli_terse_fields(std::string_view line);

class NmcliAdapterPort final : public NetworkAdapterPort {
public:
    explicit NmcliAdapterPort(std::shared_ptr<ProcessRunner> runner) : runner_(std::move(runner)) {}

    std::vector<std::string> active_adapters() override;
    bool cut(const std::vector<std::string>& names) override;
    bool restore(const std::vector<std::string>& names) override;

private:
    bool device_command(const char* verb, const std::string& device);

    std::shared_ptr<ProcessRunner> runner_;
};

}  // namespace tovrin::platform
