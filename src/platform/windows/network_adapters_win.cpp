// The Internet switch's adapters on Windows: Get-NetAdapter read hidden, changes elevated.
#include "core/monitoring/internet_control.h"
#include "platform/platform.h"

namespace tovrin::platform {

std::unique_ptr<NetworkAdapterPort> make_network_adapter_port(std::shared_ptr<ProcessRunner> runner) {
    return std::make_unique<PowerShellAdapterPort>(std::move(runner), make_elevation_host());
}

}  // namespace tovrin::platform
