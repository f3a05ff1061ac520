#pragma once
// Port: starting child processes. Arguments are always a vector, never a shell string.
// Threads: any thread, several at once (the temperature sources share one runner); run blocks,
// so the GUI thread only calls start.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

// The most a call keeps of each stream; the rest is read and dropped so the child never
// blocks on a full pipe.
inline constexpr std::size_t MAX_CAPTURED_OUTPUT_BYTES = std::size_t{64} << 20;

// A child that has ended may have left a program running that still holds its output open;
// what is already in the pipes is read for this long, then the pipes are closed.
inline constexpr double OUTPUT_GRACE_SECONDS = 0.1;

struct RunOptions {
    std::string cwd;                            // empty: the caller's working directory
    std::optional<double> timeout_seconds;      // none: wait as long as it takes
    bool capture = true;                        // false: output is discarded
    bool hidden_window = true;                  // false: a console program shows its window
    std::size_t max_output_bytes = MAX_CAPTURED_OUTPUT_BYTES;  // per stream
};

struct RunResult {
    bool started = false;     // false: the program could not be started (missing, refused)
    bool timed_out = false;   // true: the time-out expired and the child was killed
    int exit_code = -1;
    std::string out;          // UTF-8, invalid bytes replaced by U+FFFD
    std::string err;
    bool out_truncated = false;  // true: the child wrote more than max_output_bytes on stdout
    bool err_truncated = false;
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
    // Runs until the child ends (or the time-out kills it and whatever it started). Output
    // still held open by a program the child left running is not waited for.
    virtual RunResult run(const std::vector<std::string>& argv, const RunOptions& options) = 0;
    // Starts and returns at once; the child is never waited for by the caller.
    virtual StartResult start(const std::vector<std::string>& argv, const RunOptions& options) = 0;
};

}  // namespace tovrin
