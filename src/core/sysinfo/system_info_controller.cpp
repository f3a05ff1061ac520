/*
 * Runs record collection and numbered temperature reads on workers and hands the results back
 * through callbacks. Each temperature request is stored under a fresh serial in requests_ together
 * with its timer. temperature_result and temperature_read_timeout look the request up by serial
 * and act only while its number is still _temperature_request_id. The destructor cancels the
 * timers of every request still stored.
 */
#include "core/sysinfo/system_info_controller.h"

#include "core/app/log.h"
#include <utility>

namespace tovrin {

SystemInfoController::SystemInfoController(Workers& workers, std::shared_ptr<const SystemInfoSource> source)
    : workers_(workers.scope()), source_(std::move(source)) {}

SystemInfoController::~SystemInfoController() {
    // Answered requests were erased with their timers already cancelled, so only outstanding ones
    // remain here.
    for (const auto& [serial, request] : requests_) workers_.cancel(request.timer);
}

void SystemInfoController::refresh_system_info_async(std::function<void()> on_waiting, RecordCallback on_result) {
    if (on_waiting) on_waiting();
    // The worker lambda captures the shared source, not this, so collection touches no member.
    workers_.run_then([source = source_] { return fetch_system_info(*source); },
                      [this, on_result = std::move(on_result)](const SystemInfo& record) {
                          // Stored before on_result runs, so the callback can already read
                          // system_info_data.
                          system_info_data = record;
                          if (on_result) on_result(*system_info_data);
                      });
}

int SystemInfoController::issue_temperature_request(TemperatureCollector collect, ReadingsCallback on_readings,
                                                    TimeoutCallback on_timeout) {
    // Example: pending 3 gives 4; none pending, as after an answer, gives 1, so numbers repeat.
    const int number = _temperature_request_id.value_or(0) + 1;
    _temperature_request_id = number;
    const std::uint64_t serial = ++next_request_;
    TemperatureRequest& request = requests_[serial];
    request.number = number;
    request.on_readings = std::move(on_readings);
    request.on_timeout = std::move(on_timeout);

    // fetch_system_temperatures: the slow read, off the GUI thread.
    workers_.run_then(
        [collect = std::move(collect)] {
            std::vector<TemperatureReading> readings;
            try {
                if (collect) readings = collect();
            } catch (...) {
                log_exception(LogLevel::warning, "temperatures", "reading the temperatures");
                // A failed read is a read without readings.
            }
            return readings;
        },
        [this, serial](const std::vector<TemperatureReading>& readings) { temperature_result(serial, readings); });

    // The timer id is kept in the request so that an answer can cancel it.
    request.timer = workers_.after(TEMPERATURE_TIMEOUT_MS, [this, serial] { temperature_read_timeout(serial); });
    return number;
}

void SystemInfoController::temperature_read_timeout(std::uint64_t serial) {
    const auto it = requests_.find(serial);
    // A superseded request, or one already answered and erased, does nothing; the entry stays, so
    // a late result still finds it.
    if (it == requests_.end() || _temperature_request_id != it->second.number) return;
    if (it->second.on_timeout) it->second.on_timeout(it->second.number);
}

void SystemInfoController::temperature_result(std::uint64_t serial, const std::vector<TemperatureReading>& readings) {
    const auto it = requests_.find(serial);
    if (it == requests_.end()) return;
    // Moved out and erased before any callback, so a callback that issues a new request finds this
    // one gone.
    TemperatureRequest request = std::move(it->second);
    requests_.erase(it);
    // An answered request has nothing left to time out; its number may soon belong to a new one.
    workers_.cancel(request.timer);
    // A superseded request's readings are dropped, though its entry and timer were still cleared
    // above.
    if (_temperature_request_id != request.number) return;
    // Cleared before the callback, so the next request is numbered 1.
    _temperature_request_id.reset();
    if (request.on_readings) request.on_readings(readings, request.number);
}

}  // namespace tovrin
