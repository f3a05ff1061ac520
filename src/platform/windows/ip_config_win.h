#pragma once
// The IP configuration on Windows: GetAdaptersAddresses, and PowerShell's CIM query when the
// call fails.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/ports/ip_config_source.h"

namespace tovrin::platform {

// The adapters with IP, as the CIM query lists them (the loopback left out, MAC in
// upper-case pairs joined by colons, addresses without their prefix); none when the call
// fails.
std::optional<std::vector<IpAdapter>> read_adapter_addresses();

class WindowsIpConfigSource final : public IpConfigSource {
public:
    using Reader = std::function<std::optional<std::vector<IpAdapter>>()>;
    // fallback: asked when reader fails.
    explicit WindowsIpConfigSource(std::unique_ptr<IpConfigSource> fallback, Reader reader = read_adapter_addresses)
        : fallback_(std::move(fallback)), reader_(std::move(reader)) {}
    std::vector<IpAdapter> collect_ip_configuration() override;

private:
    std::unique_ptr<IpConfigSource> fallback_;
    Reader reader_;
};

}  // namespace tovrin::platform
