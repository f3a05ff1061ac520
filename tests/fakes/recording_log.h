#pragma once
// The program's log caught for one test: installed while the object lives, each line kept as
// "where: what".
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/log.h"

namespace tovrin::testing {

class RecordingLog {
public:
    RecordingLog() { install_log_sink(sink_); }
    ~RecordingLog() { uninstall_log_sink(); }
    RecordingLog(const RecordingLog&) = delete;
    RecordingLog& operator=(const RecordingLog&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(sink_->mutex);
        return sink_->lines;
    }

private:
    struct Sink final : LogSink {
        void write(LogLevel, std::string_view where, std::string_view what) override {
            std::lock_guard lock(mutex);
            lines.push_back(std::string(where) + ": " + std::string(what));
        }
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<Sink> sink_ = std::make_shared<Sink>();
};

}  // namespace tovrin::testing
