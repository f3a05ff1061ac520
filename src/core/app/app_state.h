#pragma once
// Long-lived state kept on the main window; it outlives every widget rebuild.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/app/language.h"
#include "core/app/text_var.h"

namespace tovrin {

struct AppState {
    Language lang = Language::fr;
    Theme theme = Theme::dark;
    TextVar clock_text;
    TextVar date_text;
    TextVar geo_text;  // dashboard location line

    // Data that page visits consult; filled by the features that read them.
    bool diagnostic_loaded = false;
    std::vector<nlohmann::json> cached_system_checks;
    bool firewall_loaded = false;
    std::vector<nlohmann::json> process_rows;
};

}  // namespace tovrin
