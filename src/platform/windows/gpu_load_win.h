#pragma once
// The GPU load of Windows' "GPU Engine" counters: per engine type the instances summed, the
// busiest type shown.
#include <mutex>
#include <optional>
#include <string>

#include "core/ports/gpu_load.h"

namespace tovrin::platform {

inline constexpr const wchar_t* GPU_ENGINE_COUNTER = L"\\GPU Engine(*)\\Utilization Percentage";

class PdhGpuLoadSource final : public GpuLoadSource {
public:
    // A query that cannot be opened is not tried again: the reading stays none.
    explicit PdhGpuLoadSource(const wchar_t* counter_path = GPU_ENGINE_COUNTER);
    ~PdhGpuLoadSource() override;
    PdhGpuLoadSource(const PdhGpuLoadSource&) = delete;
    PdhGpuLoadSource& operator=(const PdhGpuLoadSource&) = delete;

    std::optional<double> gpu_load_percent() override;

private:
    bool open();

    std::wstring path_;
    std::mutex mutex_;
    void* query_ = nullptr;    // PDH_HQUERY
    void* counter_ = nullptr;  // PDH_HCOUNTER
    bool failed_ = false;
};

}  // namespace tovrin::platform
