#pragma once
// Port: whether a TCP port answers. Blocking, bounded by the time-out.
// Threads: workers, several connects at once (the port test tries its ports together).
#include <string>

namespace tovrin {

class TcpConnector {
public:
    virtual ~TcpConnector() = default;
    // Whether a connection to the numeric address (IPv4 or IPv6, never a name to resolve)
    // and port is established within timeout_s; it is closed at once. Any failure, an
    // unreadable address among them, is false.
    virtual bool connects(const std::string& address, int port, double timeout_s) = 0;
};

}  // namespace tovrin
