#pragma once
// The Internet speed test window: three value cards, a progress bar, the status line and
// the start button; one worker runs the whole measurement and reports each step.
#include <QWidget>

namespace tovrin::gui {
class GarrowApp;
}

namespace tovrin::gui::extra_tools {

inline constexpr const char* SPEED_TEST_KIND = "__speed_test__";

// Shows the window (one at a time); the test starts only on its button. Returns at once.
QWidget* open_speed_test(GarrowApp& parent);

}  // namespace tovrin::gui::extra_tools
