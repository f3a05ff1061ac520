#pragma once
// Long-lived state kept on the main window; it outlives every widget rebuild.
#include <string>

#include "core/app/text_var.h"

namespace tovrin {

struct AppState {
    std::string lang = "fr";    // "fr" or "en"
    std::string theme = "dark"; // "dark" or "light"
    TextVar clock_text;
    TextVar date_text;
};

// "dark" or "light" from a stored setting; anything else gives "dark".
inline std::string theme_from_setting(const std::string& value) {
    return value == "light" ? "light" : "dark";
}

}  // namespace tovrin
