/*
 * Formats a LocalTime as a zero-padded clock time and a day-first date, through snprintf into
 * fixed buffers.
 */
#include "core/text/clock_text.h"

#include <cstdio>

namespace tovrin {

std::string format_clock_time(const LocalTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

std::string format_clock_date(const LocalTime& t) {
    char buf[24];
    // %04d pads short years: year 987 gives "0987".
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", t.day, t.month, t.year);
    return buf;
}

}  // namespace tovrin
