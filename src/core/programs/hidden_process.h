#pragma once
// Child processes started without a console window, as every feature starts them, and the one
// error they raise.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/language.h"
#include "core/ports/process_runner.h"

namespace tovrin {

// A child that could not start, outlived its time-out or (check_output_hidden) exited non-zero.
// what() is an English line for logs; what the user reads is process_error_text.
class ProcessError : public std::runtime_error {
public:
    enum class Kind { not_started, timed_out, failed_exit };
    ProcessError(Kind kind, std::string program, RunResult result = {},
                 std::optional<double> timeout_seconds = std::nullopt);
    Kind kind() const { return kind_; }
    // The command's first word; "(no program)" for an empty command.
    const std::string& program() const { return program_; }
    // What the runner gave; error_text holds the system's reason when not started.
    const RunResult& result() const { return result_; }
    std::optional<double> timeout_seconds() const { return timeout_seconds_; }

private:
    Kind kind_;
    std::string program_;
    RunResult result_;
    std::optional<double> timeout_seconds_;
};

// The failure in lang, without the program: the system's reason for a program that did not
// start (a fixed text when it gave none), the seconds waited for one that timed out, the exit
// status of one that failed.
std::string process_error_text(const ProcessError& error, Language lang);

// Starts the child and returns at once. Throws ProcessError when it cannot start.
StartResult popen_hidden(ProcessRunner& runner, const std::vector<std::string>& args,
                         RunOptions options = {});

// Runs to completion; the exit code is the caller's to judge. Throws ProcessError when the
// child cannot start or outlives the time-out (the child and what it started are killed).
RunResult run_hidden(ProcessRunner& runner, const std::vector<std::string>& args,
                     RunOptions options = {});
// The same with only a time-out.
RunResult run_hidden(ProcessRunner& runner, const std::vector<std::string>& args, double timeout_seconds);

// Runs to completion and returns stdout. Throws ProcessError when the child cannot start,
// exits non-zero, or outlives the time-out.
std::string check_output_hidden(ProcessRunner& runner, const std::vector<std::string>& args,
                                RunOptions options = {});

}  // namespace tovrin
