/*
 * Stands in for ProcessSource: the test sets the listing, per-PID details, refused PIDs and an
 * optional action result. Every stop, suspend, resume and folder open is appended to actions.
 * Listing reads are counted, and the listing and details lookups take the mutex; the action
 * methods and their records do not.
 */
#pragma once
// Process source for tests: the listing and details are set by the test, actions recorded.
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ports/process_source.h"

namespace tovrin::testing {

class FakeProcessSource : public ProcessSource {
public:
    // Entries named and sized in listing order, PIDs from 100 on.
    static ProcessListing listing_of(const std::vector<std::pair<std::string, double>>& named, double wall = 0) {
        // For {{"a", 10}, {"b", 20}} this gives PIDs 100 and 101, with the last two fields of each
        // entry left as nullopt and 0.
        ProcessListing l;
        l.wall_seconds = wall;
        long long pid = 100;
        for (const auto& [name, ram] : named) l.entries.push_back({name, pid++, ram, std::nullopt, 0});
        return l;
    }

    void set_listing(std::optional<ProcessListing> listing) {
        std::lock_guard lock(mutex_);
        listing_ = std::move(listing);
    }
    std::optional<ProcessListing> list_processes() override {
        std::lock_guard lock(mutex_);
        ++listings;
        // Hands back a copy of what was set; with nothing set, or nullopt set, the call answers
        // nullopt.
        return listing_;
    }
    ProcessDetails process_details(long long pid) override {
        std::lock_guard lock(mutex_);
        auto it = details.find(pid);
        // An unknown PID gets default-constructed details.
        return it == details.end() ? ProcessDetails{} : it->second;
    }
    bool refuses(long long pid) const override { return refused.count(pid) > 0; }
    ProcessActionResult stop_process(long long pid) override { return act("stop", pid); }
    ProcessActionResult suspend_process(long long pid) override { return act("suspend", pid); }
    ProcessActionResult resume_process(long long pid) override { return act("resume", pid); }
    bool open_folder(const std::string& path) override {
        actions.push_back({"open", path});
        return opens;
    }
    bool opens = true;  // false: no file manager

    std::map<long long, ProcessDetails> details;
    std::set<long long> refused;
    std::optional<ProcessActionResult> answer;  // none: success
    std::vector<std::pair<std::string, std::string>> actions;
    int listings = 0;

private:
    ProcessActionResult act(const char* what, long long pid) {
        actions.push_back({what, std::to_string(pid)});
        // Each action records its verb and the PID as text; unless answer is set, it succeeds with
        // its other fields empty.
        return answer ? *answer : ProcessActionResult{true, {}, {}};
    }

    std::mutex mutex_;
    std::optional<ProcessListing> listing_;
};

}  // namespace tovrin::testing
