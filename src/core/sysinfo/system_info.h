#pragma once
// The system information record: computer, Windows, processor, memory, maker, board, BIOS,
// graphics adapters and fixed disks. On Windows it is read from the registry and a few
// kernel calls, so building it starts no child process and is cheap enough for the GUI thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/ports/registry.h"
#include "core/ports/system_facts.h"

namespace tovrin {

// Every member has an initialiser, so designated initialisers may leave any of them out.
struct GpuInfo {
    std::string name{};             // the driver's description
    std::uint64_t adapter_ram = 0;  // bytes as the driver stored them; 0 when absent
    bool operator==(const GpuInfo&) const = default;
};

struct DiskInfo {
    std::string device_id{};  // "C:" on Windows, the mount point on Linux
    std::uint64_t size = 0;
    // Windows: of the whole volume, not limited to the caller's quota. Linux: what an
    // ordinary user may still write, without the blocks kept for root (as df shows it).
    std::uint64_t free_space = 0;
    std::string volume_name{};  // possibly empty
    // Bytes in use as the system counts them; none where that is size - free_space (Windows).
    // On Linux the reserved blocks belong to neither, so used + free is less than size.
    std::optional<std::uint64_t> used{};
    bool operator==(const DiskInfo&) const = default;
};

// A collected record has every field filled, unreadable ones with their stand-ins; an error
// record has only error set and every other field left empty.
struct SystemInfo {
    std::string computer{};
    std::string user{};
    std::string windows{};  // the system's name and version, also on Linux
    std::string build{};
    std::string cpu{};
    int cpu_cores = 0;    // 0 when unknown, shown as "-"
    int cpu_threads = 0;  // 0 when unknown, shown as "-"
    std::uint64_t ram_bytes = 0;
    std::uint64_t ram_free_bytes = 0;
    std::string manufacturer{};
    std::string model{};
    std::string board_manufacturer{};
    std::string board_product{};
    std::string bios{};
    std::vector<GpuInfo> gpu{};
    std::vector<DiskInfo> disks{};
    std::optional<std::string> error{};  // why the collection failed

    bool operator==(const SystemInfo&) const = default;
};

// The keys of the record's JSON form in their fixed order. Gpu holds {Name, AdapterRAM}
// records, Disks holds {DeviceID, Size, FreeSpace, VolumeName} records.
const std::vector<std::string>& system_info_keys();

// The JSON form, keys in the order of system_info_keys(); an unknown count is "-". An error
// record gives the single key "Erreur".
nlohmann::ordered_json to_json(const SystemInfo& record);

// Where the record comes from; one implementation per system. Safe on any thread.
class SystemInfoSource {
public:
    virtual ~SystemInfoSource() = default;
    virtual SystemInfo fetch_system_info_fast() const = 0;
};

// The fact itself, or "-" when the system did not tell it.
std::string or_dash(std::string fact);

// Stands in place of a record when the collection failed.
SystemInfo system_info_error_record(const std::string& text);
bool is_system_info_error(const SystemInfo& record);

// The background collection: the record, or the error record when building it throws.
SystemInfo fetch_system_info(const SystemInfoSource& source);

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

// One adapter per display adapter the driver store knows, in enumeration order, also
// adapters no longer present; never empty (a single {"-", 0} when there is none).
std::vector<GpuInfo> read_display_adapters(const Registry& registry);

// One disk per fixed drive, in drive-letter order.
std::vector<DiskInfo> read_fixed_disks(const SystemFacts& facts);

// The whole record from the registry and the kernel facts; every unreadable field takes its
// stand-in ("-", 0, "Windows", one "-" adapter, no disk).
SystemInfo fetch_system_info_fast(const Registry& registry, const SystemFacts& facts);

// The Windows source: the registry algorithm over the two ports.
class RegistrySystemInfoSource final : public SystemInfoSource {
public:
    RegistrySystemInfoSource(std::shared_ptr<const Registry> registry, std::shared_ptr<const SystemFacts> facts);
    SystemInfo fetch_system_info_fast() const override;

private:
    std::shared_ptr<const Registry> registry_;
    std::shared_ptr<const SystemFacts> facts_;
};

}  // namespace tovrin
