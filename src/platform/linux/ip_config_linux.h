#pragma once
// The IP configuration from the kernel: `ip -j` for the interfaces, their addresses and the
// default routes, the DNS servers from systemd-resolved (else resolv.conf), DHCP from
// NetworkManager when it manages the interface (else the kernel's dynamic-address flag).
#include <filesystem>
#include <memory>

#include "core/ports/ip_config_source.h"
#include "core/ports/process_runner.h"

namespace tovrin::platform {

class KernelIpConfigSource final : public IpConfigSource {
public:
    // root: where etc/resolv.conf is read (tests give a fixture tree).
    explicit KernelIpConfigSource(std::shared_ptr<ProcessRunner> runner, std::filesystem::path root = "/")
        : runner_(std::move(runner)), root_(std::move(root)) {}

    std::vector<IpAdapter> collect_ip_configuration() override;

private:
    std::shared_ptr<ProcessRunner> runner_;
    std::filesystem::path root_;
};

}  // namespace tovrin::platform
