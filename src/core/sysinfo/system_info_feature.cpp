/*
 * Ties the System page to its controller. first_view picks the first action for a page key, and
 * refresh_system_info_async starts a collection. Every record shown goes out through record_shown
 * and, unless it is an error record, starts a temperature request whose answer or time-out goes
 * out through temperatures_shown or temperatures_timed_out.
 */
#include "core/sysinfo/system_info_feature.h"

#include "core/look/navigation.h"

namespace tovrin {

SystemInfoFeature::SystemInfoFeature(Workers& workers, SystemInfoServices services)
    : source_(services.source),
      controller_(workers, std::move(services.source)),
      collect_(std::move(services.temperatures)) {}

std::function<void()> SystemInfoFeature::first_view(std::string_view key) {
    FirstViewState s;
    s.has_system_info = system_info_data().has_value();
    switch (first_view_load(key, s)) {
        case FirstViewLoad::refresh_system_info:
            return [this] { refresh_system_info_async(); };
        case FirstViewLoad::render_system_info:
            return [this] { show_system_info(); };
        // Any other load gives an empty function: nothing to run.
        default:
            return {};
    }
}

SystemInfo SystemInfoFeature::fetch_system_info_fast() const {
    // With no source the result is a default record: empty fields and no error.
    if (!source_) return SystemInfo{};
    return source_->fetch_system_info_fast();
}

void SystemInfoFeature::refresh_system_info_async() {
    if (!source_) return;
    controller_.refresh_system_info_async([this] { waiting_shown.notify(); },
                                          [this](const SystemInfo& record) { show_record(record); });
}

void SystemInfoFeature::show_system_info() {
    if (system_info_data()) show_record(*system_info_data());
}

void SystemInfoFeature::show_record(const SystemInfo& shown) {
    const SystemInfo record = shown;  // listeners may replace the kept one
    record_shown.notify(record);
    // Error records get no temperature read.
    if (is_system_info_error(record)) return;
    controller_.issue_temperature_request(
        [collect = collect_] { return collect ? collect() : std::vector<TemperatureReading>{}; },
        [this](const std::vector<TemperatureReading>& readings, int number) { temperatures_shown.notify(readings, number); },
        [this](int number) { temperatures_timed_out.notify(number); });
}

}  // namespace tovrin
