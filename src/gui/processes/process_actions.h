#pragma once
// Which of the process actions apply to the selection: one rule for the details panel's
// buttons and the table's menu, so neither offers what the other greys.
#include <string_view>

namespace tovrin::gui {

struct ProcessSelectionState {
    bool selected = false;
    bool suspended = false;   // suspended by this program, so it can be resumed
    bool path_known = false;  // the executable's path is known
};

struct ProcessActionStates {
    bool stop = false, suspend = false, resume = false, open_folder = false, copy_path = false;
    // By the buttons' and the menu's object names ("stop", "suspend", ...); false for others.
    bool enabled(std::string_view key) const {
        if (key == "stop") return stop;
        if (key == "suspend") return suspend;
        if (key == "resume") return resume;
        if (key == "open_folder") return open_folder;
        if (key == "copy_path") return copy_path;
        return false;
    }
};

constexpr ProcessActionStates process_action_states(const ProcessSelectionState& s) {
    if (!s.selected) return {};
    return {true, !s.suspended, s.suspended, s.path_known, s.path_known};
}

}  // namespace tovrin::gui
