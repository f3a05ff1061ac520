#include "core/app/startup_jobs.h"

namespace tovrin {

int schedule_startup_jobs(Scheduler& scheduler, const std::vector<StartupJob>& jobs) {
    int count = 0;
    for (const auto& job : jobs) {
        if (!job.run) continue;
        scheduler.after(job.delay_ms, job.run);
        ++count;
    }
    return count;
}

}  // namespace tovrin
