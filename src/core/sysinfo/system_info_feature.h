#pragma once
// The System page's long-lived half: the collected record, the temperature requests and what
// the page is to show. Collection runs on a worker; the page listens for the results.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/app/feature.h"
#include "core/app/notifier.h"
#include "core/app/workers.h"
#include "core/sysinfo/system_info.h"
#include "core/sysinfo/system_info_controller.h"

namespace tovrin {

struct SystemInfoServices {
    std::shared_ptr<const SystemInfoSource> source;  // none: no collection, an empty fast record
    // Where temperature readings come from; none: every read answers no readings.
    SystemInfoController::TemperatureCollector temperatures;
};

class SystemInfoFeature final : public Feature {
public:
    SystemInfoFeature(Workers& workers, SystemInfoServices services);

    std::function<void()> first_view(std::string_view key) override;

    // The record read on the GUI thread (registry and kernel calls only).
    SystemInfo fetch_system_info_fast() const;
    // Starts the background collection; a successful record is followed by a temperature read.
    void refresh_system_info_async();
    // Shows the kept record again (record_shown) and, unless it is an error record, issues a
    // temperature request, so the temperature line always ends with an answer.
    void show_system_info();
    const std::optional<SystemInfo>& system_info_data() const { return controller_.system_info_data; }
    SystemInfoController& controller() { return controller_; }

    // Where temperature readings come from; none: every read answers no readings.
    void set_temperature_source(SystemInfoController::TemperatureCollector collect) { collect_ = std::move(collect); }

    // What the System page shows, each on the GUI thread.
    Notifier<> waiting_shown;                              // a collection started
    Notifier<SystemInfo> record_shown;                     // a record to render
    Notifier<std::vector<TemperatureReading>, int> temperatures_shown;  // readings, request number
    Notifier<int> temperatures_timed_out;                  // request number

private:
    void show_record(const SystemInfo& record);

    std::shared_ptr<const SystemInfoSource> source_;
    SystemInfoController controller_;
    SystemInfoController::TemperatureCollector collect_;
};

}  // namespace tovrin
