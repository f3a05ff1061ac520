/*
 * Turns the raw output of the temperature sources into TemperatureReading values. The two
 * PowerShell scripts here print compact JSON, which parse_monitor_json and
 * parse_reliability_counters read. nvidia-smi's CSV goes to parse_nvidia_smi_temperatures, and
 * parse_millidegrees reads millidegree text. The JSON and CSV parsers drop values that fail
 * plausible_temperature, and dedupe_readings merges the lists of several sources.
 */
#include <nlohmann/json.hpp>

#include "core/text/json_member.h"
#include "core/sysinfo/temperatures.h"

#include <cmath>
#include <set>
#include <tuple>

#include "core/text/format.h"
#include "core/programs/powershell.h"
#include "core/text/case_fold.h"
#include "core/text/strings.h"

namespace tovrin {

// Reads the Sensor class of two hardware-monitor WMI namespaces, keeps temperature sensors above 0
// and below 125, and prints their Name, Parent and Value. Errors are silenced, so a missing
// namespace just adds nothing, and UTF-8 output keeps non-ASCII names intact.
const char* const MONITOR_SCRIPT =
    "$ErrorActionPreference='SilentlyContinue';[Console]::OutputEncoding=[System.Text.Encoding]::UTF8;$out=@();"
    "foreach($ns in @('root\\LibreHardwareMonitor','root\\OpenHardwareMonitor')){try {$out += Get-CimInstance "
    "-Namespace $ns -ClassName Sensor | Where-Object {$_.SensorType -eq 'Temperature' -and $_.Value -gt 0 -and "
    "$_.Value -lt 125} | ForEach-Object {[PSCustomObject]@{Name=$_.Name;Parent=$_.Parent;Value=[double]$_.Value}}} "
    "catch {}};$out | ConvertTo-Json -Compress";

// Prints each physical disk's friendly name with the Temperature of its storage reliability
// counter; parse_reliability_counters skips entries where that is not a number.
const char* const DISK_SCRIPT =
    "$ErrorActionPreference='SilentlyContinue';Get-PhysicalDisk | ForEach-Object {$r=$_ | "
    "Get-StorageReliabilityCounter;[PSCustomObject]@{Name=$_.FriendlyName;Temperature=$r.Temperature}} | "
    "ConvertTo-Json -Compress";

bool plausible_temperature(double celsius) {
    // isfinite rejects NaN and the infinities, and both bounds are exclusive.
    return std::isfinite(celsius) && celsius > MIN_TEMPERATURE_C && celsius < MAX_TEMPERATURE_C;
}

std::string temperature_kind(std::string_view name, std::string_view parent) {
    // Name and parent are searched together in lower case, so a word found in the parent also
    // counts.
    const std::string text = to_lower_ascii(std::string(name) + " " + std::string(parent));
    struct Rule {
        std::vector<const char*> words;
        const char* kind;
    };
    static const std::vector<Rule> rules = {
        {{"cpu", "core", "package", "tctl", "tdie"}, "CPU"},
        {{"gpu", "graphics", "hot spot"}, "GPU"},
        {{"ssd", "hdd", "nvme", "drive", "disk"}, "Disque"},
    };
    // The first rule with a matching substring wins, in the order listed: name "Temperature #1"
    // with parent "/nvme/0" contains "nvme", so it becomes "Disque".
    for (const Rule& rule : rules)
        for (const char* word : rule.words)
            if (text.find(word) != std::string::npos) return rule.kind;
    return "Sonde";
}

// Rounds to a whole degree before formatting, so 47.4 gives "47 °C".
std::string whole_degrees_text(double celsius) { return format_fixed(round_half_even(celsius), 0) + " °C"; }

namespace {

std::string text_member(const nlohmann::json& item, std::string_view key) {
    // A missing or non-string member reads as empty.
    return json_string(item, key).value_or(std::string());
}

}  // namespace

std::vector<TemperatureReading> parse_monitor_json(std::string_view output) {
    std::vector<TemperatureReading> readings;
    for (const nlohmann::json& item : read_json_objects(output)) {
        const nlohmann::json* value = json_number(item, "Value");
        // Items whose Value is missing or not a number are skipped.
        if (!value) continue;
        const double celsius = value->get<double>();
        if (!plausible_temperature(celsius)) continue;
        std::string name = text_member(item, "Name");
        if (name.empty()) name = "Sonde";
        const std::string parent = text_member(item, "Parent");
        readings.push_back({temperature_kind(name, parent), name, whole_degrees_text(celsius)});
    }
    return readings;
}

std::vector<TemperatureReading> parse_nvidia_smi_temperatures(std::string_view output) {
    std::vector<TemperatureReading> readings;
    for (const std::string_view line : split_lines(output)) {
        // The last comma splits the name from the value, so a name that itself contains commas
        // stays whole: "Card A, 54" gives "Card A" and "54".
        const std::size_t comma = line.rfind(',');
        // Reading stops at the first line without a comma.
        if (comma == std::string_view::npos) break;
        const std::string name = trim(line.substr(0, comma));
        const std::string value = trim(line.substr(comma + 1));
        // Only 1 to 6 plain digits pass, so text such as "[N/A]" or a sign is skipped, and stoi
        // cannot overflow.
        if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos) continue;
        const int celsius = std::stoi(value);
        if (!plausible_temperature(celsius)) continue;
        readings.push_back({"GPU", name, value + " °C"});
    }
    return readings;
}

std::vector<TemperatureReading> parse_reliability_counters(std::string_view output) {
    std::vector<TemperatureReading> readings;
    for (const nlohmann::json& item : read_json_objects(output)) {
        const nlohmann::json* value = json_number(item, "Temperature");
        if (!value) continue;
        const double celsius = value->get<double>();
        if (!plausible_temperature(celsius)) continue;
        std::string name = text_member(item, "Name");
        if (name.empty()) name = "Stockage";
        std::string shown;
        // Whole values show without decimals, so 41 and 41.0 both give "41"; 41.5 keeps the JSON's
        // own text, "41.5".
        if (value->is_number_integer() || value->is_number_unsigned() || celsius == std::floor(celsius)) {
            shown = std::to_string(static_cast<long long>(celsius));
        } else {
            shown = value->dump();
        }
        readings.push_back({"Disque", name, shown + " °C"});
    }
    return readings;
}

std::optional<double> parse_millidegrees(std::string_view content) {
    const std::string text = trim(content);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    // Allows at most 9 digits, so the value fits in a 32-bit long: "47500" gives 47.5, "-2000"
    // gives -2.0, and a lone "-" or "4.7" gives nullopt.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return static_cast<double>(std::stol(text)) / 1000.0;
}

std::vector<TemperatureReading> dedupe_readings(const std::vector<TemperatureReading>& readings) {
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    std::vector<TemperatureReading> kept;
    for (const TemperatureReading& r : readings)
        if (seen.emplace(case_fold(r.kind), case_fold(r.name), r.value_text).second) kept.push_back(r);
    return kept;
}

}  // namespace tovrin
