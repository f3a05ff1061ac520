#pragma once
// The shutdown panel's long-lived half: the chosen delay and the panel's pointer states.
#include <optional>
#include <string>

#include "core/app/feature.h"
#include "core/app/workers.h"
#include "core/draw/display_list.h"
#include "core/monitoring/shutdown.h"

namespace tovrin {

struct ShutdownState {
    std::string shutdown_choice_var{SHUTDOWN_DEFAULT_CHOICE};
    std::string shutdown_hover;  // "", "choice" or "program"
    std::string shutdown_pressed;
    std::optional<draw::Bounds> shutdown_choice_bounds;
    std::optional<draw::Bounds> shutdown_program_bounds;
};

struct ShutdownServices {
    Dialogs* dialogs = nullptr;
    ProcessRunner* runner = nullptr;
    Host system = Host::windows;  // AppServices::host, from the platform
};

class ShutdownFeature final : public Feature {
public:
    // Nothing here runs in the background: workers are taken for the shape all features share.
    ShutdownFeature(Workers& /*workers*/, ShutdownServices services)
        : dialogs_(*services.dialogs), runner_(*services.runner), system_(services.system) {}

    ShutdownState& state() { return state_; }
    // The panel's button: asks, then schedules or aborts as the choice says.
    bool run_choice(Language lang) {
        return run_dashboard_shutdown_choice(dialogs_, runner_, state_.shutdown_choice_var, lang, system_);
    }

private:
    Dialogs& dialogs_;
    ProcessRunner& runner_;
    Host system_;
    ShutdownState state_;
};

}  // namespace tovrin
