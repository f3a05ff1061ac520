#pragma once
// A firewall for tests: reads answer from a queue (or the current rules), scripts are
// recorded, and a test decides what they changed.
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/ports/firewall.h"

namespace tovrin::testing {

// A blocking rule, enabled, for any profile.
inline FirewallRule blocking_rule(std::string name, std::string direction = "Inbound", std::string program = {}) {
    return {std::move(name), std::move(direction), "Block", "True", "Any", std::move(program)};
}

class FakeFirewall : public FirewallPort {
public:
    struct Script {
        std::string text, name;
    };

    FirewallRead read_firewall_rules() override {
        std::lock_guard lock(mutex_);
        ++reads;
        if (!answers_.empty()) {
            auto read = std::move(answers_.front());
            answers_.pop_front();
            return read;
        }
        return {rules, std::nullopt};
    }
    void run_elevated_script(const std::string& script, const std::string& name) override {
        if (!start_error.empty()) throw std::runtime_error(start_error);
        scripts.push_back({script, name});
    }
    // The next read gives this instead of rules.
    void answer(FirewallRead read) {
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(read));
    }

    std::vector<FirewallRule> rules;  // what Windows holds
    std::vector<Script> scripts;
    std::string start_error;  // set: scripts cannot start
    int reads = 0;

private:
    std::mutex mutex_;
    std::deque<FirewallRead> answers_;
};

}  // namespace tovrin::testing
