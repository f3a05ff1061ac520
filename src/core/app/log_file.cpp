/*
 * FileLogSink appends one timestamped line per write, under a mutex, to a file opened lazily. It
 * tracks the file's size, and when a line would pass max_bytes it moves the file to ".1",
 * replacing any older copy, and starts a new one. A failed write closes the stream so the next
 * line reopens it.
 */
#include "core/app/log_file.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

namespace tovrin {

std::filesystem::path log_file_path(const std::filesystem::path& config_path) {
    return config_path.parent_path() / "tovrin.log";
}

std::string utc_time_stamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(when);
    const auto day = floor<days>(seconds);
    const year_month_day date{day};
    // Seconds since midnight split into hours, minutes and seconds; the "Z" marks the time as UTC.
    const hh_mm_ss time{seconds - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buf;
}

FileLogSink::FileLogSink(std::filesystem::path file, std::uintmax_t max_bytes, Now now)
    : file_(std::move(file)), max_bytes_(max_bytes), now_(now ? std::move(now) : Now(&std::chrono::system_clock::now)) {}

bool FileLogSink::open_locked() {
    if (out_.is_open()) return true;
    std::error_code ec;
    if (!file_.parent_path().empty()) std::filesystem::create_directories(file_.parent_path(), ec);
    out_.clear();
    out_.open(file_, std::ios::binary | std::ios::app);
    if (!out_.is_open()) return false;
    const auto size = std::filesystem::file_size(file_, ec);
    // The size on disk counts toward the limit, so an existing file can rotate on the first line;
    // an unreadable size counts as 0.
    size_ = ec ? 0 : size;
    return true;
}

void FileLogSink::rotate_locked() {
    out_.close();
    std::filesystem::path older = file_;
    older += ".1";
    std::error_code ec;
    // Windows' rename does not replace an existing file.
    std::filesystem::remove(older, ec);
    // A failed rename is ignored: the next open then appends to the same file again.
    std::filesystem::rename(file_, older, ec);
}

void FileLogSink::write(LogLevel level, std::string_view where, std::string_view what) {
    std::string line = utc_time_stamp(now_());
    line += ' ';
    line += log_level_name(level);
    line += ' ';
    line += where;
    line += ": ";
    line += what;
    line += '\n';
    std::lock_guard lock(mutex_);
    if (!open_locked()) return;
    // With max_bytes 100, size 90 and a 20-byte line, the file rotates first; the size_ > 0 test
    // lets a line longer than the limit go into an empty file instead of rotating again and again.
    if (size_ > 0 && size_ + line.size() > max_bytes_) {
        rotate_locked();
        if (!open_locked()) return;
    }
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.flush();
    if (out_)
        size_ += line.size();
    else
        out_.close();  // opened afresh at the next line
}

}  // namespace tovrin
