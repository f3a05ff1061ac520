#pragma once
// The system information record: computer, Windows, processor, memory, maker, board, BIOS,
// graphics adapters and fixed disks. On Windows it is read from the registry and a few
// kernel calls, so building it starts no child process and is cheap enough for the GUI thread.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ports/registry.h"
#include "core/ports/system_facts.h"

namespace tovrin {

// The record's keys in their fixed order. Gpu holds {Name, AdapterRAM} records, Disks holds
// {DeviceID, Size, FreeSpace, VolumeName} records.
const std::vector<std::string>& system_info_keys();

// Where the record comes from; one implementation per system. Safe on any thread.
class SystemInfoSource {
public:
    virtual ~SystemInfoSource() = default;
    virtual nlohmann::ordered_json fetch_system_info_fast() const = 0;
};

// Stands in place of a record when the collection failed.
nlohmann::ordered_json system_info_error_record(const std::string& text);
bool is_system_info_error(const nlohmann::ordered_json& record);

// The background collection: the record, or the error record when building it throws.
nlohmann::ordered_json fetch_system_info(const SystemInfoSource& source);

// The device class of display adapters.
inline constexpr std::string_view DISPLAY_CLASS_KEY =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

// One value read in the 64-bit view as text: a multi-string gives its non-empty items joined
// by single spaces, a number its decimal digits; the result is trimmed. Any failure gives
// default_value.
std::string registry_value(const Registry& registry, RegistryHive root, const std::string& path,
                           const std::string& name, const std::string& default_value = "");

// Total and available physical memory; both 0 when the system refuses the query.
MemoryStatus read_memory_status(const SystemFacts& facts);

// {Name, AdapterRAM} per display adapter the driver store knows, in enumeration order, also
// adapters no longer present; never empty (a single {"-", 0} when there is none).
nlohmann::ordered_json read_display_adapters(const Registry& registry);

// {DeviceID, Size, FreeSpace, VolumeName} per fixed drive, in drive-letter order.
nlohmann::ordered_json read_fixed_disks(const SystemFacts& facts);

// The whole record from the registry and the kernel facts; every unreadable field takes its
// stand-in ("-", 0, "Windows", one "-" adapter, no disk).
nlohmann::ordered_json fetch_system_info_fast(const Registry& registry, const SystemFacts& facts);

// The Windows source: the registry algorithm over the two ports.
class RegistrySystemInfoSource final : public SystemInfoSource {
public:
    RegistrySystemInfoSource(std::shared_ptr<const Registry> registry, std::shared_ptr<const SystemFacts> facts);
    nlohmann::ordered_json fetch_system_info_fast() const override;

private:
    std::shared_ptr<const Registry> registry_;
    std::shared_ptr<const SystemFacts> facts_;
};

}  // namespace tovrin
