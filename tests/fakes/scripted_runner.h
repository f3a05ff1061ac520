/*
 * Fake ProcessRunner keyed on the exact argument vector. on() stores the result for one argv, and
 * run() and start() both record each call and look it up, falling back to not_found() when nothing
 * matches. The free helpers build the three kinds of result a test scripts.
 */
#pragma once
// Process runner for tests: answers are scripted per argument vector, calls are recorded.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/ports/process_runner.h"

namespace tovrin::testing {

inline RunResult exited(int code, std::string out = {}, std::string err = {}) {
    RunResult r;
    r.started = true;
    r.exit_code = code;
    r.out = std::move(out);
    r.err = std::move(err);
    return r;
}

inline RunResult timed_out() {
    RunResult r;
    r.started = true;
    r.timed_out = true;
    return r;
}

inline RunResult not_found() {
    RunResult r;
    r.error_text = "No such file or directory";
    return r;
}

class ScriptedRunner : public ProcessRunner {
public:
    struct Call {
        std::vector<std::string> argv;
        RunOptions options;
        // true for run() and false for start(), so a test can tell which one was used.
        bool waited;
    };

    void on(std::vector<std::string> argv, RunResult result) {
        std::lock_guard lock(mutex_);
        answers_[std::move(argv)] = std::move(result);
    }

    RunResult run(const std::vector<std::string>& argv, const RunOptions& options) override {
        std::lock_guard lock(mutex_);
        calls_.push_back({argv, options, true});
        auto it = answers_.find(argv);
        return it == answers_.end() ? not_found() : it->second;
    }

    StartResult start(const std::vector<std::string>& argv, const RunOptions& options) override {
        std::lock_guard lock(mutex_);
        calls_.push_back({argv, options, false});
        auto it = answers_.find(argv);
        // start() only reports whether the scripted result says the process started. A scripted
        // exited() or timed_out() starts, not_found() does not, and the pid on success is always
        // 4242.
        if (it == answers_.end() || !it->second.started) return {false, 0, "No such file or directory"};
        return {true, 4242, {}};
    }

    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::vector<std::string>, RunResult> answers_;
    std::vector<Call> calls_;
};

}  // namespace tovrin::testing
