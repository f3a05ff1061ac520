#pragma once
// The log as a file in the settings folder, kept small enough to attach to a mail.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string_view>

#include "core/app/log.h"

namespace tovrin {

inline constexpr std::uintmax_t MAX_LOG_FILE_BYTES = 1024 * 1024;

// tovrin.log beside config.json.
std::filesystem::path log_file_path(const std::filesystem::path& config_path);

// "2024-05-01T12:34:56Z".
std::string utc_time_stamp(std::chrono::system_clock::time_point when);

// Appends "<UTC time> <LEVEL> <where>: <what>" lines to file, creating its folder when
// needed. A line that would take the file past max_bytes first renames it to "<file>.1"
// (replacing the older one) and starts a new file. Writes are serialised; a file that cannot
// be opened is tried again at the next line, and a line that fails is lost.
class FileLogSink final : public LogSink {
public:
    using Now = std::function<std::chrono::system_clock::time_point()>;
    explicit FileLogSink(std::filesystem::path file, std::uintmax_t max_bytes = MAX_LOG_FILE_BYTES, Now now = {});

    void write(LogLevel level, std::string_view where, std::string_view what) override;
    const std::filesystem::path& file() const { return file_; }

private:
    bool open_locked();
    void rotate_locked();

    const std::filesystem::path file_;
    const std::uintmax_t max_bytes_;
    const Now now_;
    std::mutex mutex_;
    std::ofstream out_;
    std::uintmax_t size_ = 0;
};

}  // namespace tovrin
