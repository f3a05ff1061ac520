#pragma once
#include <string>

#include "core/ports/clock.h"

namespace tovrin {

// "HH:MM:SS", 24-hour clock.
std::string format_clock_time(const LocalTime& t);
// "DD/MM/YYYY" in both languages.
std::string format_clock_date(const LocalTime& t);

}  // namespace tovrin
