#pragma once
// Port: the network adapters the Internet switch reads and changes. Every call blocks (a
// change may wait on a consent prompt), so callers use worker threads.
// Threads: workers; the Internet switch's busy flag keeps one change at a time.
#include <string>
#include <vector>

namespace tovrin {

// Whether cut and restore can act on this system, and what they need when they cannot.
struct AdapterControl {
    enum class State {
        available,
        program_missing,  // the program that changes adapters is not installed
        program_refused,  // it is there but will not act (its service is not running)
    };
    State state = State::available;
    std::string program;  // "nmcli"
    std::string service;  // what the program drives: "NetworkManager"
};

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
    // Asked before a change is tried, so a system without the means is told so instead of
    // being shown a failed action.
    virtual AdapterControl control() { return {}; }
};

}  // namespace tovrin
