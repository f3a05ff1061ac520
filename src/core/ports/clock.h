#pragma once
// Port: the wall clock, in local time.
// Threads: any thread.
#include <chrono>

namespace tovrin {

struct LocalTime {
    int year = 1970, month = 1, day = 1;  // month 1..12
    int hour = 0, minute = 0, second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime local_now() const = 0;
};

}  // namespace tovrin
