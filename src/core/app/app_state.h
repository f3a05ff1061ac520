#pragma once
// The main window's own state; it outlives every widget rebuild. Features keep theirs.
#include "core/app/language.h"
#include "core/app/text_var.h"

namespace tovrin {

struct AppState {
    Language lang = Language::fr;
    Theme theme = Theme::dark;
    TextVar clock_text;
    TextVar date_text;
};

}  // namespace tovrin
