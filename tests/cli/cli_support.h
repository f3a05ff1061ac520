#pragma once
// What the verb tests share: ports on fakes, and one run of the command line into strings.
#include <deque>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/ports/process_source.h"

namespace tovrin::testing {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline CliRun run_cli_on(const std::vector<std::string>& args, const cli::CliPorts& ports) {
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    run.status = cli::run_cli(args, ports, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

class StaticSystemInfo final : public SystemInfoSource {
public:
    explicit StaticSystemInfo(SystemInfo record) : record_(std::move(record)) {}
    SystemInfo fetch_system_info_fast() const override { return record_; }

private:
    SystemInfo record_;
};

// Hands out its listings one call after the other; none once they are used up.
// Nothing else is asked of it: the verbs only read.
class SequencedProcessSource final : public ProcessSource {
public:
    std::deque<std::optional<ProcessListing>> listings_left;
    std::optional<ProcessListing> list_processes() override {
        if (listings_left.empty()) return std::nullopt;
        auto next = std::move(listings_left.front());
        listings_left.pop_front();
        return next;
    }
    ProcessDetails process_details(long long) override { return {}; }
    ProcessActionResult stop_process(long long) override { return {}; }
    ProcessActionResult suspend_process(long long) override { return {}; }
    ProcessActionResult resume_process(long long) override { return {}; }
    bool open_folder(const std::string&) override { return false; }
};

}  // namespace tovrin::testing
