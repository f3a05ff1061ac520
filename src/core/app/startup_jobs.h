#pragma once
// The one-shot jobs that follow the window's construction, in one table.
#include <functional>
#include <string_view>
#include <vector>

#include "core/ports/scheduler.h"

namespace tovrin {

struct StartupJob {
    int delay_ms;
    std::string_view name;          // operation it starts
    std::function<void()> run;      // empty until a feature owns the operation
};

// The start-up sequence: delay and operation name of each job, in order; no operation bound.
std::vector<StartupJob> startup_schedule();

// Schedules every job that has an operation, each once, counted from now.
// Returns how many were scheduled.
int schedule_startup_jobs(Scheduler& scheduler, const std::vector<StartupJob>& jobs);

}  // namespace tovrin
