#pragma once
// Failed comparisons of records print their JSON form instead of raw bytes.
#include <nlohmann/json.hpp>
#include <ostream>

#include "core/sysinfo/system_info.h"

namespace tovrin {

inline void PrintTo(const SystemInfo& record, std::ostream* out) { *out << to_json(record).dump(1); }
inline void PrintTo(const GpuInfo& adapter, std::ostream* out) {
    *out << "{" << adapter.name << ", " << adapter.adapter_ram << "}";
}
inline void PrintTo(const DiskInfo& disk, std::ostream* out) {
    *out << "{" << disk.device_id << ", " << disk.size << ", " << disk.free_space << ", " << disk.volume_name;
    if (disk.used) *out << ", used " << *disk.used;
    *out << "}";
}

}  // namespace tovrin
