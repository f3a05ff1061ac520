#pragma once
// Port: the IP records of the adapters with IP enabled. A read blocks (it starts programs),
// so callers use worker threads.
// Threads: one worker read at a time per window.
#include <stdexcept>
#include <string>
#include <vector>

namespace tovrin {

// One adapter as the system reports it; an empty description or MAC means none was given.
struct IpAdapter {
    std::string description;
    std::string mac;
    bool dhcp = false;
    std::vector<std::string> ipv4;
    std::vector<std::string> ipv6;
    std::vector<std::string> gateway;
    std::vector<std::string> dns;

    bool operator==(const IpAdapter&) const = default;
};

// Why a read gave nothing; its text is shown to the user as it is.
class IpConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IpConfigSource {
public:
    virtual ~IpConfigSource() = default;
    // The adapters in the system's order. Throws IpConfigError when they cannot be read.
    virtual std::vector<IpAdapter> collect_ip_configuration() = 0;
};

}  // namespace tovrin
