// The IP configuration through Windows PowerShell's CIM query.
#include "core/tools/ip_config.h"
#include "platform/platform.h"

namespace tovrin::platform {

std::unique_ptr<IpConfigSource> make_ip_config_source(std::shared_ptr<ProcessRunner> runner) {
    return std::make_unique<PowerShellIpConfigSource>(std::move(runner));
}

}  // namespace tovrin::platform
