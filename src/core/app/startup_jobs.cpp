/*
 * Holds the start-up table of delays and operation names, and hands every entry bound to an
 * operation to a scheduler.
 */
#include "core/app/startup_jobs.h"

namespace tovrin {

std::vector<StartupJob> startup_schedule() {
    return {
        {400, "refresh_network_status_async", {}},
        {700, "refresh_remote_promotion_async", {}},
        {850, "preload_diagnostic_async", {}},
        {900, "refresh_public_location_async", {}},
        {1300, "load_processes", {}},
        {1800, "schedule_process_refresh", {}},
        {3800, "refresh_firewall_rules_async", {}},
    };
}

int schedule_startup_jobs(Scheduler& scheduler, const std::vector<StartupJob>& jobs) {
    int count = 0;
    for (const auto& job : jobs) {
        // Entries still without an operation are skipped and not counted; every delay runs from
        // this call, not one after another.
        if (!job.run) continue;
        scheduler.after(job.delay_ms, job.run);
        ++count;
    }
    return count;
}

}  // namespace tovrin
