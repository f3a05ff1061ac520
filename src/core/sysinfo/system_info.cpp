#include <nlohmann/json.hpp>

#include "core/sysinfo/system_info.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/app/log.h"
#include "core/text/strings.h"

namespace tovrin {

namespace {

using nlohmann::ordered_json;

// Paths under the local machine hive, read in the 64-bit view; only processor subkey 0 is
// consulted for the name.
constexpr const char* CURRENT_VERSION_KEY = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* PROCESSOR_KEY = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr const char* BIOS_KEY = "HARDWARE\\DESCRIPTION\\System\\BIOS";


// Text as it is, a number in decimal, else the string list with empty items skipped, so {"A", "",
// "B"} gives "A B" with no double space.
std::string value_text(const RegistryValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::uint64_t>(&value)) return std::to_string(*number);
    std::string joined;
    for (const std::string& item : std::get<std::vector<std::string>>(value)) {
        if (item.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += item;
    }
    return joined;
}

// Empty text is rejected, so only names made wholly of digits pass.
bool only_digits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string or_dash(std::string fact) { return fact.empty() ? "-" : std::move(fact); }

// Built on the first call; its order matches the keys to_json writes.
const std::vector<std::string>& system_info_keys() {
    static const std::vector<std::string> keys = {
        "Computer", "User", "Windows", "Build", "Cpu", "CpuCores", "CpuThreads", "RamBytes",
        "RamFreeBytes", "Manufacturer", "Model", "BoardManufacturer", "BoardProduct", "Bios", "Gpu", "Disks",
    };
    return keys;
}

ordered_json to_json(const SystemInfo& record) {
    // Checked first, since an error record's other fields are empty and would otherwise be written
    // out as blanks.
    if (record.error) return ordered_json{{"Erreur", *record.error}};
    // Counts of 0 or below print as "-", as cpu_cores always does on the fast path.
    const auto count = [](int n) { return n > 0 ? ordered_json(n) : ordered_json("-"); };
    ordered_json gpu = ordered_json::array();
    for (const GpuInfo& adapter : record.gpu) {
        gpu.push_back(ordered_json{{"Name", adapter.name}, {"AdapterRAM", adapter.adapter_ram}});
    }
    ordered_json disks = ordered_json::array();
    for (const DiskInfo& disk : record.disks) {
        disks.push_back(ordered_json{
            {"DeviceID", disk.device_id},
            {"Size", disk.size},
            {"FreeSpace", disk.free_space},
            {"VolumeName", disk.volume_name},
        });
    }
    // ordered_json keeps insertion order, so this listing fixes the key order of the output.
    return ordered_json{
        {"Computer", record.computer},
        {"User", record.user},
        {"Windows", record.windows},
        {"Build", record.build},
        {"Cpu", record.cpu},
        {"CpuCores", count(record.cpu_cores)},
        {"CpuThreads", count(record.cpu_threads)},
        {"RamBytes", record.ram_bytes},
        {"RamFreeBytes", record.ram_free_bytes},
        {"Manufacturer", record.manufacturer},
        {"Model", record.model},
        {"BoardManufacturer", record.board_manufacturer},
        {"BoardProduct", record.board_product},
        {"Bios", record.bios},
        {"Gpu", std::move(gpu)},
        {"Disks", std::move(disks)},
    };
}

SystemInfo system_info_error_record(const std::string& text) {
    SystemInfo record;
    record.error = text;
    return record;
}

bool is_system_info_error(const SystemInfo& record) { return record.error.has_value(); }

// Both handlers log and return an error record, so the source's exception never leaves this call;
// a throw that is not a std::exception carries no text and gets "unknown error".
SystemInfo fetch_system_info(const SystemInfoSource& source) {
    try {
        return source.fetch_system_info_fast();
    } catch (const std::exception& error) {
        log_exception(LogLevel::warning, "sysinfo", "reading the system information");
        return system_info_error_record(error.what());
    } catch (...) {
        log_exception(LogLevel::warning, "sysinfo", "reading the system information");
        return system_info_error_record("unknown error");
    }
}

std::string registry_value(const Registry& registry, RegistryHive root, const std::string& path,
                           const std::string& name, const std::string& default_value) {
    // Always the 64-bit view; a missing value returns default_value untrimmed, while a present one
    // goes through value_text and is then trimmed, so " abc " gives "abc".
    const auto value = registry.value(root, path, name, RegistryView::view_64);
    if (!value) return default_value;
    return trim(value_text(*value));
}

MemoryStatus read_memory_status(const SystemFacts& facts) {
    // A refused query gives a zeroed MemoryStatus rather than an empty optional.
    return facts.memory_status().value_or(MemoryStatus{});
}

std::vector<GpuInfo> read_display_adapters(const Registry& registry) {
    const std::string class_key(DISPLAY_CLASS_KEY);
    std::vector<GpuInfo> adapters;
    for (const std::string& subkey : registry.subkey_names(RegistryHive::local_machine, class_key,
                                                           RegistryView::view_64)) {
        // Only numbered subkeys are adapter entries.
        if (!only_digits(subkey)) continue;
        const std::string path = class_key + "\\" + subkey;
        std::string name = registry_value(registry, RegistryHive::local_machine, path, "DriverDesc");
        // An entry without a driver description is left out entirely, memory and all.
        if (name.empty()) continue;
        std::uint64_t memory = 0;
        const auto stored = registry.value(RegistryHive::local_machine, path, "HardwareInformation.qwMemorySize",
                                           RegistryView::view_64);
        if (stored) {
            // The size counts only when it is stored as a number; any other type leaves 0.
            if (const auto* number = std::get_if<std::uint64_t>(&*stored)) memory = *number;
        }
        adapters.push_back({std::move(name), memory});
    }
    // Keeps the list non-empty, so the JSON always has at least one Gpu entry.
    if (adapters.empty()) adapters.push_back({"-", 0});
    return adapters;
}

std::vector<DiskInfo> read_fixed_disks(const SystemFacts& facts) {
    std::vector<DiskInfo> disks;
    const std::uint32_t mask = facts.logical_drives();
    for (int i = 0; i < 26; ++i) {
        // Bit i stands for the letter 'A' + i, so bit 2 set means drive C.
        if (!(mask & (std::uint32_t{1} << i))) continue;
        const std::string root = std::string(1, static_cast<char>('A' + i)) + ":\\";
        // The queries take the root "C:\"; the record keeps "C:" through substr(0, 2).
        if (facts.drive_type(root) != DRIVE_TYPE_FIXED) continue;
        const auto space = facts.disk_free_space(root);
        // A fixed drive whose space cannot be read is skipped rather than listed with zeros.
        if (!space) continue;
        disks.push_back(
            {root.substr(0, 2), space->total_bytes, space->free_bytes, facts.volume_label(root).value_or("")});
    }
    return disks;
}

SystemInfo fetch_system_info_fast(const Registry& registry, const SystemFacts& facts) {
    const auto hklm = RegistryHive::local_machine;
    // Both helpers turn a value that is missing or empty into "-".
    const auto env = [&](const char* name) { return or_dash(facts.environment_variable(name).value_or("")); };
    const auto bios = [&](const char* name) { return or_dash(registry_value(registry, hklm, BIOS_KEY, name)); };

    // Example: ProductName "X" and DisplayVersion "Y" give "X Y"; without ProductName the name
    // falls back to "Windows", and the version is added only when present.
    std::string windows = registry_value(registry, hklm, CURRENT_VERSION_KEY, "ProductName");
    if (windows.empty()) windows = "Windows";
    const std::string display_version = registry_value(registry, hklm, CURRENT_VERSION_KEY, "DisplayVersion");
    if (!display_version.empty()) windows += " " + display_version;

    const MemoryStatus memory = read_memory_status(facts);

    SystemInfo record;
    record.computer = env("COMPUTERNAME");
    record.user = env("USERNAME");
    record.windows = windows;
    record.build = or_dash(registry_value(registry, hklm, CURRENT_VERSION_KEY, "CurrentBuildNumber"));
    record.cpu = or_dash(registry_value(registry, hklm, PROCESSOR_KEY, "ProcessorNameString"));
    // cpu_cores stays unknown on this path.
    record.cpu_threads = static_cast<int>(facts.logical_processor_count().value_or(0));
    // Both stay 0 when the memory query was refused.
    record.ram_bytes = memory.total_bytes;
    record.ram_free_bytes = memory.available_bytes;
    record.manufacturer = bios("SystemManufacturer");
    record.model = bios("SystemProductName");
    record.board_manufacturer = bios("BaseBoardManufacturer");
    record.board_product = bios("BaseBoardProduct");
    record.bios = bios("BIOSVersion");
    record.gpu = read_display_adapters(registry);
    record.disks = read_fixed_disks(facts);
    return record;
}

// Holds both ports by shared ownership, keeping them alive as long as this source.
RegistrySystemInfoSource::RegistrySystemInfoSource(std::shared_ptr<const Registry> registry,
                                                   std::shared_ptr<const SystemFacts> facts)
    : registry_(std::move(registry)), facts_(std::move(facts)) {}

SystemInfo RegistrySystemInfoSource::fetch_system_info_fast() const {
    // Dereferences both pointers without a check, so neither may be null.
    return tovrin::fetch_system_info_fast(*registry_, *facts_);
}

}  // namespace tovrin
