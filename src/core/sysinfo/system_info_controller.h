#pragma once
// The System page's background work: collecting the record off the GUI thread, and the
// numbered temperature requests with their time-out. Every callback runs on the GUI thread,
// handed over through the workers' lifeline; workers touch no state of this object.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/app/workers.h"
#include "core/sysinfo/system_info.h"
#include "core/sysinfo/temperature_reading.h"

namespace tovrin {

class SystemInfoController {
public:
    using RecordCallback = std::function<void(const SystemInfo& record)>;
    using TemperatureCollector = std::function<std::vector<TemperatureReading>()>;
    using ReadingsCallback = std::function<void(const std::vector<TemperatureReading>& readings, int request_number)>;
    using TimeoutCallback = std::function<void(int request_number)>;

    static constexpr int TEMPERATURE_TIMEOUT_MS = 9000;

    // workers must outlive this object; the source is shared with the workers.
    SystemInfoController(Workers& workers, std::shared_ptr<const SystemInfoSource> source);
    // Results that workers hand back later are dropped.
    ~SystemInfoController();
    SystemInfoController(const SystemInfoController&) = delete;
    SystemInfoController& operator=(const SystemInfoController&) = delete;

    // GUI thread. Calls on_waiting at once, then collects on a worker of its own (no guard:
    // two calls, two workers). When the record or error record arrives it is stored in
    // system_info_data before on_result sees it.
    void refresh_system_info_async(std::function<void()> on_waiting, RecordCallback on_result);

    // The last record or error record collected in the background; none before the first.
    std::optional<SystemInfo> system_info_data;

    // GUI thread. Numbers the request (pending number + 1, none counting as 0) and makes it
    // the pending one; collect runs on a worker (a throw counts as no readings). on_readings
    // gets the result only while its number is still pending, which then clears it;
    // on_timeout runs TEMPERATURE_TIMEOUT_MS later only if the number is still pending and
    // leaves it pending, so a late result still arrives. Returns the number.
    int issue_temperature_request(TemperatureCollector collect, ReadingsCallback on_readings,
                                  TimeoutCallback on_timeout);

    const std::optional<int>& temperature_request_id() const { return _temperature_request_id; }

private:
    struct TemperatureRequest {
        int number = 0;
        ReadingsCallback on_readings;
        TimeoutCallback on_timeout;
        TimerId timer = 0;
    };

    void temperature_read_timeout(std::uint64_t request);
    void temperature_result(std::uint64_t request, const std::vector<TemperatureReading>& readings);

    Workers workers_;  // a scope of our own: results die with this object
    std::shared_ptr<const SystemInfoSource> source_;
    std::optional<int> _temperature_request_id;
    // Keyed by a serial of our own: numbers repeat once a request has been answered.
    std::map<std::uint64_t, TemperatureRequest> requests_;
    std::uint64_t next_request_ = 0;
};

}  // namespace tovrin
