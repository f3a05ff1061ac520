#pragma once
// TCP connector for tests: the open ports are listed, every attempt is recorded, and each one
// can be made to take a while so that overlapping attempts show.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/ports/tcp_connector.h"

namespace tovrin::testing {

class ScriptedTcpConnector : public TcpConnector {
public:
    struct Attempt {
        std::string address;
        int port;
        double timeout_s;
    };

    explicit ScriptedTcpConnector(std::set<int> open = {}, int attempt_ms = 0)
        : open_(std::move(open)), attempt_ms_(attempt_ms) {}

    bool connects(const std::string& address, int port, double timeout_s) override {
        {
            std::lock_guard lock(mutex_);
            attempts_.push_back({address, port, timeout_s});
            most_at_once_ = std::max(most_at_once_, ++running_);
        }
        if (attempt_ms_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(attempt_ms_));
        std::lock_guard lock(mutex_);
        --running_;
        return open_.count(port) > 0;
    }

    std::vector<Attempt> attempts() const {
        std::lock_guard lock(mutex_);
        return attempts_;
    }
    int most_at_once() const {
        std::lock_guard lock(mutex_);
        return most_at_once_;
    }

private:
    mutable std::mutex mutex_;
    std::set<int> open_;
    int attempt_ms_;
    std::vector<Attempt> attempts_;
    int running_ = 0;
    int most_at_once_ = 0;
};

}  // namespace tovrin::testing
