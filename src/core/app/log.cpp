/*
 * One process-wide slot holds the sink behind a mutex. log_line and log_exception copy its shared
 * pointer under the lock, then write outside it through write_line, which cleans both texts with
 * clean_log_text and swallows any exception. Cleaning turns line breaks into spaces, drops control
 * and direction marks, masks e-mail addresses, then cuts the text at a character boundary with an
 * ellipsis.
 */
#include "core/app/log.h"

#include <exception>
#include <mutex>
#include <utility>

#include "core/text/utf8.h"

namespace tovrin {

namespace {

struct SinkSlot {
    std::mutex mutex;
    std::shared_ptr<LogSink> sink;
};

// Never destroyed: a worker may still log while the process's statics are torn down.
SinkSlot& sink_slot() {
    static SinkSlot* const instance = new SinkSlot;
    return *instance;
}

// The copy keeps the sink alive through a write even if install_log_sink replaces it meanwhile.
std::shared_ptr<LogSink> current_sink() {
    SinkSlot& s = sink_slot();
    std::lock_guard lock(s.mutex);
    return s.sink;
}

// Tab, CR, LF, NEL and the Unicode line and paragraph separators all become one space each.
bool is_line_break(char32_t cp) { return cp == U'\t' || cp == U'\n' || cp == U'\r' || cp == 0x85 || cp == 0x2028 || cp == 0x2029; }

// Controls, and the marks that reorder or hide text when the file is shown.
bool is_dropped(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

bool is_ascii_alnum(char32_t cp) {
    return (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z') || (cp >= U'0' && cp <= U'9');
}

// Letters beyond ASCII, leaving out the punctuation block (quotes, dashes) and U+FFFD.
bool is_other_letter(char32_t cp) { return cp >= 0xC0 && !(cp >= 0x2000 && cp <= 0x206F) && cp != 0xFFFD; }

bool in_local_part(char32_t cp) {
    return is_ascii_alnum(cp) || is_other_letter(cp) || cp == U'.' || cp == U'_' || cp == U'%' || cp == U'+' || cp == U'-';
}

bool in_domain(char32_t cp) { return is_ascii_alnum(cp) || is_other_letter(cp) || cp == U'.' || cp == U'-'; }

std::u32string mask_addresses(const std::u32string& s) {
    std::u32string out;
    std::size_t copied = 0;
    for (std::size_t at = s.find(U'@'); at != std::u32string::npos; at = s.find(U'@', at + 1)) {
        std::size_t start = at;
        while (start > copied && in_local_part(s[start - 1])) --start;
        std::size_t end = at + 1;
        while (end < s.size() && in_domain(s[end])) ++end;
        // A sentence's full stop after the address is no part of it.
        while (end > at + 1 && (s[end - 1] == U'.' || s[end - 1] == U'-')) --end;
        if (start == at || end == at + 1) continue;
        out.append(s, copied, start - copied);
        out += s[start];
        out += U"***@";
        out.append(s, at + 1, end - at - 1);
        copied = end;
        // The next search resumes at end, skipping the domain just copied.
        at = end - 1;
    }
    out.append(s, copied, std::u32string::npos);
    return out;
}

std::string exception_text() {
    const std::exception_ptr current = std::current_exception();
    if (!current) return "unknown failure";
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception that is no std::exception";
    }
}

void write_line(LogSink& sink, LogLevel level, std::string_view where, std::string_view what) {
    sink.write(level, clean_log_text(where, MAX_LOG_WHERE_BYTES), clean_log_text(what, MAX_LOG_TEXT_BYTES));
}

}  // namespace

std::string_view log_level_name(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "INFO";
        case LogLevel::warning: return "WARN";
        case LogLevel::error: return "ERROR";
    }
    // Reached only for a value outside the enum's three names.
    return "ERROR";
}

void install_log_sink(std::shared_ptr<LogSink> sink) {
    SinkSlot& s = sink_slot();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

void uninstall_log_sink() { install_log_sink(nullptr); }

// Logging happens inside catch blocks that used to swallow: it must never throw in turn.
void log_line(LogLevel level, std::string_view where, std::string_view what) {
    try {
        if (const auto sink = current_sink()) write_line(*sink, level, where, what);
    } catch (...) {
    }
}

void log_exception(LogLevel level, std::string_view where, std::string_view doing) {
    try {
        if (const auto sink = current_sink()) write_line(*sink, level, where, std::string(doing) + ": " + exception_text());
    } catch (...) {
    }
}

// With max_bytes 5 and the three-byte "…", only two bytes of text fit before it; below 3 the loop
// keeps nothing and the result is empty.
std::string clean_log_text(std::string_view text, std::size_t max_bytes) {
    std::u32string kept;
    for (char32_t cp : utf8_to_utf32(text)) {
        if (is_line_break(cp))
            kept += U' ';
        else if (!is_dropped(cp))
            kept += cp;
    }
    std::string out;
    for (char32_t cp : mask_addresses(kept)) out += utf8_of(cp);
    if (out.size() <= max_bytes) return out;
    static constexpr std::string_view ellipsis = "…";
    std::string cut;
    for (char32_t cp : utf8_to_utf32(out)) {
        const std::string bytes = utf8_of(cp);
        if (cut.size() + bytes.size() + ellipsis.size() > max_bytes) break;
        cut += bytes;
    }
    if (max_bytes >= ellipsis.size()) cut += ellipsis;
    return cut;
}

}  // namespace tovrin
