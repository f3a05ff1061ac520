#pragma once
// The program's log: what goes wrong where nobody sees it (workers, failures a page turns
// into an empty table), so a user has something to send with a report.
//
// One sink for the whole process. Without one, logging costs a lock and does nothing: the
// tests and the fuzz targets install none.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tovrin {

enum class LogLevel { info, warning, error };

// "INFO", "WARN", "ERROR".
std::string_view log_level_name(LogLevel level);

// Where lines go. Called from any thread, possibly several at once; where and what are
// already cleaned (clean_log_text).
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view where, std::string_view what) = 0;
};

// Any thread. A line being written when the sink is replaced still goes to the old one.
void install_log_sink(std::shared_ptr<LogSink> sink);
void uninstall_log_sink();

// Any thread. where names the part ("firewall"), what the failure.
void log_line(LogLevel level, std::string_view where, std::string_view what);

// Only inside a catch block: logs "<doing>: <the exception's what()>".
void log_exception(LogLevel level, std::string_view where, std::string_view doing);

inline constexpr std::size_t MAX_LOG_WHERE_BYTES = 64;
inline constexpr std::size_t MAX_LOG_TEXT_BYTES = 1000;

// What a log line may hold of text: invalid UTF-8 replaced, line breaks and tabs as spaces,
// other control and direction-changing characters dropped, every e-mail address masked to
// its first character and domain ("j***@example.com"), at most max_bytes (cut at a
// character, "…" added).
std::string clean_log_text(std::string_view text, std::size_t max_bytes);

}  // namespace tovrin
