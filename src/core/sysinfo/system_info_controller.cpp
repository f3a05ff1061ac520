#include "core/sysinfo/system_info_controller.h"

#include <mutex>
#include <thread>
#include <utility>

namespace tovrin {

// What workers and timers hold instead of the controller: it outlives the controller and
// tells them whether anybody is left to receive.
struct SystemInfoController::Link {
    std::mutex mutex;
    Scheduler* scheduler = nullptr;
    SystemInfoController* owner = nullptr;

    SystemInfoController* current_owner() {
        std::lock_guard lock(mutex);
        return owner;
    }
};

// The callback dies with the controller, even when the scheduler still runs it.
std::function<void()> SystemInfoController::guarded(std::shared_ptr<Link> link,
                                                    std::function<void(SystemInfoController&)> fn) {
    return [link = std::move(link), fn = std::move(fn)] {
        if (SystemInfoController* owner = link->current_owner()) fn(*owner);
    };
}

// From a worker: hands fn to the GUI thread, unless the controller is already gone.
void SystemInfoController::post(const std::shared_ptr<Link>& link, std::function<void(SystemInfoController&)> fn) {
    std::lock_guard lock(link->mutex);
    if (!link->scheduler) return;
    link->scheduler->after(0, guarded(link, std::move(fn)));
}

SystemInfoController::SystemInfoController(Scheduler& scheduler, std::shared_ptr<const SystemInfoSource> source)
    : scheduler_(scheduler), source_(std::move(source)), link_(std::make_shared<Link>()) {
    link_->scheduler = &scheduler_;
    link_->owner = this;
}

SystemInfoController::~SystemInfoController() {
    {
        std::lock_guard lock(link_->mutex);
        link_->scheduler = nullptr;
        link_->owner = nullptr;
    }
    for (const auto& [serial, request] : requests_) scheduler_.cancel(request.timer);
}

void SystemInfoController::refresh_system_info_async(std::function<void()> on_waiting, RecordCallback on_result) {
    if (on_waiting) on_waiting();
    std::thread([link = link_, source = source_, on_result = std::move(on_result)]() mutable {
        SystemInfo record = fetch_system_info(*source);
        post(link, [record = std::move(record), on_result = std::move(on_result)](SystemInfoController& self) {
            self.system_info_data = record;
            if (on_result) on_result(*self.system_info_data);
        });
    }).detach();
}

int SystemInfoController::issue_temperature_request(TemperatureCollector collect, ReadingsCallback on_readings,
                                                    TimeoutCallback on_timeout) {
    const int number = _temperature_request_id.value_or(0) + 1;
    _temperature_request_id = number;
    const std::uint64_t serial = ++next_request_;
    TemperatureRequest& request = requests_[serial];
    request.number = number;
    request.on_readings = std::move(on_readings);
    request.on_timeout = std::move(on_timeout);

    // fetch_system_temperatures: the slow read, off the GUI thread.
    std::thread([link = link_, serial, collect = std::move(collect)] {
        std::vector<TemperatureReading> readings;
        try {
            if (collect) readings = collect();
        } catch (...) {
            // A failed read is a read without readings.
        }
        post(link, [serial, readings = std::move(readings)](SystemInfoController& self) {
            self.temperature_result(serial, readings);
        });
    }).detach();

    request.timer = scheduler_.after(
        TEMPERATURE_TIMEOUT_MS,
        guarded(link_, [serial](SystemInfoController& self) { self.temperature_read_timeout(serial); }));
    return number;
}

void SystemInfoController::temperature_read_timeout(std::uint64_t serial) {
    const auto it = requests_.find(serial);
    if (it == requests_.end() || _temperature_request_id != it->second.number) return;
    if (it->second.on_timeout) it->second.on_timeout(it->second.number);
}

void SystemInfoController::temperature_result(std::uint64_t serial, const std::vector<TemperatureReading>& readings) {
    const auto it = requests_.find(serial);
    if (it == requests_.end()) return;
    TemperatureRequest request = std::move(it->second);
    requests_.erase(it);
    // An answered request has nothing left to time out; its number may soon belong to a new one.
    scheduler_.cancel(request.timer);
    if (_temperature_request_id != request.number) return;
    _temperature_request_id.reset();
    if (request.on_readings) request.on_readings(readings, request.number);
}

}  // namespace tovrin
