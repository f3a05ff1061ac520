// Temperatures through PowerShell and nvidia-smi; the GPU load from the "GPU Engine" counters.
#include <windows.h>
#include <pdh.h>
#include <pdhmsg.h>

#include <mutex>
#include <vector>

#include "core/monitoring/gpu_load.h"
#include "core/text/utf8.h"
#include "core/sysinfo/temperature_collection.h"
#include "platform/platform.h"
#include "platform/windows/gpu_load_win.h"

namespace tovrin::platform {

// Hands the work to the shared collector, together with the system root taken from the elevation
// host.
std::vector<TemperatureReading> collect_hardware_temperatures(ProcessRunner& runner) {
    return tovrin::collect_hardware_temperatures(runner, make_elevation_host().system_root);
}

// Only stores the counter path; the query is opened lazily on the first load request.
PdhGpuLoadSource::PdhGpuLoadSource(const wchar_t* counter_path) : path_(counter_path) {}

PdhGpuLoadSource::~PdhGpuLoadSource() {
    // Counters belong to their query and are released with it, so only the query is closed.
    if (query_) PdhCloseQuery(static_cast<PDH_HQUERY>(query_));
}

bool PdhGpuLoadSource::open() {
    if (query_) return true;
    // Once opening has failed it is never retried, so every later call returns no load at once.
    if (failed_) return false;
    PDH_HQUERY query = nullptr;
    if (PdhOpenQueryW(nullptr, 0, &query) != ERROR_SUCCESS) {
        failed_ = true;
        return false;
    }
    PDH_HCOUNTER counter = nullptr;
    // The English counter name is used, so the path matches whatever the system language is.
    if (PdhAddEnglishCounterW(query, path_.c_str(), 0, &counter) != ERROR_SUCCESS) {
        PdhCloseQuery(query);
        failed_ = true;
        return false;
    }
    // A rate: the first collection only sets the starting point.
    PdhCollectQueryData(query);
    // The handles are stored only after both steps succeed, so a set query_ always comes with a
    // valid counter_.
    query_ = query;
    counter_ = counter;
    return true;
}

std::optional<double> PdhGpuLoadSource::gpu_load_percent() {
    // The mutex makes the lazy open and each collect-then-read sequence atomic for threads sharing
    // the source.
    std::lock_guard lock(mutex_);
    if (!open()) return std::nullopt;
    if (PdhCollectQueryData(static_cast<PDH_HQUERY>(query_)) != ERROR_SUCCESS) return std::nullopt;
    DWORD bytes = 0, count = 0;
    const auto counter = static_cast<PDH_HCOUNTER>(counter_);
    // This call passes no buffer and asks only for the byte size, so PDH_MORE_DATA is the expected
    // answer. NOCAP100 keeps values above 100 from being clamped.
    PDH_STATUS status = PdhGetFormattedCounterArrayW(counter, PDH_FMT_DOUBLE | PDH_FMT_NOCAP100, &bytes, &count, nullptr);
    if (status != static_cast<PDH_STATUS>(PDH_MORE_DATA) || bytes == 0) return std::nullopt;
    std::vector<unsigned char> buffer(bytes);
    auto* items = reinterpret_cast<PDH_FMT_COUNTERVALUE_ITEM_W*>(buffer.data());
    status = PdhGetFormattedCounterArrayW(counter, PDH_FMT_DOUBLE | PDH_FMT_NOCAP100, &bytes, &count, items);
    if (status != ERROR_SUCCESS) return std::nullopt;
    std::vector<std::pair<std::string, double>> instances;
    for (DWORD i = 0; i < count; ++i) {
        // Instances whose status is neither valid nor new are skipped rather than counted as zero.
        if (items[i].FmtValue.CStatus != PDH_CSTATUS_VALID_DATA && items[i].FmtValue.CStatus != PDH_CSTATUS_NEW_DATA)
            continue;
        const wchar_t* name = items[i].szName ? items[i].szName : L"";
        instances.emplace_back(utf16_to_utf8(std::u16string(reinterpret_cast<const char16_t*>(name))),
                               items[i].FmtValue.doubleValue);
    }
    return busiest_engine_load(instances);
}

std::unique_ptr<GpuLoadSource> make_gpu_load_source(std::shared_ptr<ProcessRunner> /*runner*/) {
    // The runner is not used, because the load comes from performance counters instead.
    return std::make_unique<PdhGpuLoadSource>();
}

}  // namespace tovrin::platform
