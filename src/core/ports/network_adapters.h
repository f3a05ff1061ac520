#pragma once
// Port: the network adapters the Internet switch reads and changes. Every call blocks (a
// change may wait on a consent prompt), so callers use worker threads.
// Threads: workers; the Internet switch's busy flag keeps one change at a time.
#include <string>
#include <vector>

namespace tovrin {

class NetworkAdapterPort {
public:
    virtual ~NetworkAdapterPort() = default;
    // Names of the physical wired and wireless adapters that are up, Bluetooth never; empty
    // when the read fails.
    virtual std::vector<std::string> active_adapters() = 0;
    // Takes the named adapters down; false when the change could not be carried out.
    virtual bool cut(const std::vector<std::string>& names) = 0;
    // Brings the named adapters back up; false when none of them could be.
    virtual bool restore(const std::vector<std::string>& names) = 0;
};

}  // namespace tovrin
