#pragma once
#include <string>

namespace tovrin {

// One temperature a source really reported; nothing is ever estimated.
struct TemperatureReading {
    std::string kind;        // "CPU", "GPU", "Disque" or "Sonde"
    std::string name;        // as the source names the sensor or device
    std::string value_text;  // for example "47 °C"

    bool operator==(const TemperatureReading&) const = default;
};

}  // namespace tovrin
