#pragma once
// Adapter port for tests: each read answers the next queued list (the last one repeats once
// the queue is down to it), changes and the control question answer as told, every call is
// recorded.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/ports/network_adapters.h"

namespace tovrin::testing {

class ScriptedAdapterPort : public NetworkAdapterPort {
public:
    using Names = std::vector<std::string>;

    void reads(std::vector<Names> lists) {
        std::lock_guard lock(mutex_);
        reads_.assign(lists.begin(), lists.end());
    }

    std::vector<std::string> active_adapters() override {
        std::lock_guard lock(mutex_);
        ++read_count;
        if (reads_.empty()) return {};
        Names names = reads_.front();
        if (reads_.size() > 1) reads_.pop_front();
        return names;
    }
    bool cut(const Names& names) override {
        std::lock_guard lock(mutex_);
        cuts.push_back(names);
        return cut_ok;
    }
    bool restore(const Names& names) override {
        std::lock_guard lock(mutex_);
        restores.push_back(names);
        return restore_ok;
    }

    AdapterControl control() override {
        std::lock_guard lock(mutex_);
        ++control_count;
        return control_answer;
    }

    bool cut_ok = true;
    AdapterControl control_answer;
    int control_count = 0;
    bool restore_ok = true;
    int read_count = 0;
    std::vector<Names> cuts, restores;

private:
    std::mutex mutex_;
    std::deque<Names> reads_;
};

}  // namespace tovrin::testing
