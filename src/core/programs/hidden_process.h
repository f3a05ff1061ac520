#pragma once
// Child processes started without a console window, as every feature starts them.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ports/process_runner.h"

namespace tovrin {

class ProcessError : public std::runtime_error {
public:
    enum class Kind { not_started, timed_out, failed_exit };
    ProcessError(Kind kind, std::string message, RunResult result = {})
        : std::runtime_error(std::move(message)), kind_(kind), result_(std::move(result)) {}
    Kind kind() const { return kind_; }
    const RunResult& result() const { return result_; }

private:
    Kind kind_;
    RunResult result_;
};

// Starts the child and returns at once. Throws ProcessError when it cannot start.
StartResult popen_hidden(ProcessRunner& runner, const std::vector<std::string>& args,
                         RunOptions options = {});

// Runs to completion and returns stdout. Throws ProcessError when the child cannot start,
// exits non-zero, or outlives the time-out.
std::string check_output_hidden(ProcessRunner& runner, const std::vector<std::string>& args,
                                RunOptions options = {});

// Runs to completion; the exit code is the caller's to judge. Throws ProcessError when the
// child cannot start or outlives the time-out.
RunResult run_hidden(ProcessRunner& runner, const std::vector<std::string>& args,
                     RunOptions options = {});

}  // namespace tovrin
