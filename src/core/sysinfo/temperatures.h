#pragma once
// Reading the answers of the temperature sources into readings, and merging them. Nothing
// here estimates a temperature: a value the source did not report validly is dropped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sysinfo/temperature_reading.h"

namespace tovrin {

// Sensors of the hardware monitors' WMI classes, as compact JSON.
extern const char* const MONITOR_SCRIPT;
// Storage reliability counters of the physical disks, as compact JSON.
extern const char* const DISK_SCRIPT;
inline constexpr double MONITOR_TIMEOUT_S = 6;
inline constexpr double GPU_TIMEOUT_S = 5;
inline constexpr double DISK_TIMEOUT_S = 7;
// Results of sources that end later than this after the start are dropped.
inline constexpr double COLLECT_WINDOW_S = 8;

// Accepted values lie strictly between these.
inline constexpr double MIN_TEMPERATURE_C = 0;
inline constexpr double MAX_TEMPERATURE_C = 125;
bool plausible_temperature(double celsius);

// "CPU", "GPU", "Disque" or "Sonde" from the sensor's name and its parent, first match wins.
std::string temperature_kind(std::string_view name, std::string_view parent);
// Whole degrees, halves to even, then " °C".
std::string whole_degrees_text(double celsius);

// ConvertTo-Json of {Name, Parent, Value} items: a list, one object, null, or anything else.
std::vector<TemperatureReading> parse_monitor_json(std::string_view output);
// "name, temperature" lines of nvidia-smi; a line without a comma ends the list.
std::vector<TemperatureReading> parse_nvidia_smi_temperatures(std::string_view output);
// ConvertTo-Json of {Name, Temperature} items.
std::vector<TemperatureReading> parse_reliability_counters(std::string_view output);

// A kernel sensor file (hwmon temp*_input, thermal zone temp): millidegrees as an optional
// minus and digits, surrounding blanks allowed; degrees Celsius, or none for anything else.
std::optional<double> parse_millidegrees(std::string_view content);

// Keeps the first of readings whose kind and name match regardless of case (folded) and
// whose value texts are the same; order kept.
std::vector<TemperatureReading> dedupe_readings(const std::vector<TemperatureReading>& readings);

}  // namespace tovrin
