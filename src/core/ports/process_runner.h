#pragma once
// Port: starting child processes. Arguments are always a vector, never a shell string.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

// Flag that keeps a console window from appearing for a child on Windows.
inline constexpr std::uint32_t CREATE_NO_WINDOW_FLAG = 0x08000000;

struct RunOptions {
    std::string cwd;                            // empty: the caller's working directory
    std::optional<double> timeout_seconds;      // none: wait as long as it takes
    bool capture = true;                        // false: output is discarded
    std::optional<std::uint32_t> creation_flags;  // none: the hidden-window flags
};

struct RunResult {
    bool started = false;     // false: the program could not be started (missing, refused)
    bool timed_out = false;   // true: the time-out expired and the child was killed
    int exit_code = -1;
    std::string out;          // UTF-8, invalid bytes replaced by U+FFFD
    std::string err;
    std::string error_text;   // the system's reason when not started
};

struct StartResult {
    bool started = false;
    long long pid = 0;
    std::string error_text;
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Runs to completion (or until the time-out kills it).
    virtual RunResult run(const std::vector<std::string>& argv, const RunOptions& options) = 0;
    // Starts and returns at once; the child is never waited for by the caller.
    virtual StartResult start(const std::vector<std::string>& argv, const RunOptions& options) = 0;
};

}  // namespace tovrin
