#pragma once
// The Internet switch's long-lived half: cuts and restores through the adapter port on a
// worker, confirms the switch from the adapters read afterwards or puts it back, remembers
// the adapters cut last in the settings, and reads the adapter state at start-up and in the
// burst after a restore. Where the port cannot change adapters, a press puts the switch back
// with one line naming what it needs.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/config.h"
#include "core/app/feature.h"
#include "core/app/language.h"
#include "core/app/workers.h"
#include "core/monitoring/dashboard_feature.h"
#include "core/monitoring/internet_control.h"
#include "core/ports/dialogs.h"
#include "core/ports/network_adapters.h"

namespace tovrin {

// One line saying why the switch cannot act here and what it needs.
std::string adapter_control_text(const AdapterControl& control, Language lang);

// The adapter names of "last_disabled_adapters"; anything but texts is left out.
std::vector<std::string> last_disabled_adapters(const ConfigData& config);

struct InternetServices {
    std::shared_ptr<NetworkAdapterPort> adapters;  // none: no adapter is ever found
    Dialogs* dialogs = nullptr;
    ConfigStore* config = nullptr;          // keeps the adapters cut last; none: nothing kept
    DashboardFeature* dashboard = nullptr;  // whose switch this carries out
    SleepMs sleep;  // none: the thread sleeps
};

class InternetFeature final : public Feature, public InternetSwitchHandler {
public:
    // Takes over the dashboard's switch; both live as long as the window.
    InternetFeature(Workers& workers, InternetServices services);

    std::function<void()> startup_job(std::string_view name) override;
    void language_changed(Language lang) override { lang_ = lang; }
    void internet_switch_pressed(bool previous) override;

    // Blocks while the port reads: worker threads.
    std::vector<std::string> get_active_adapters();
    void apply_network_status(const std::vector<std::string>& adapters);
    void refresh_network_status_async();
    void schedule_network_status_burst();
    void disable_internet(bool previous_state);
    void enable_internet(bool previous_state);
    void complete_internet_action(bool success, bool target_state, bool previous_state,
                                  const std::vector<std::string>& adapters);

private:
    struct CutPlan {
        AdapterControl control;
        std::vector<std::string> adapters;  // read only when the control is available
    };
    void start_cut(bool previous_state, const std::vector<std::string>& adapters);
    void start_restore(bool previous_state);
    // Puts the switch back and says what is missing; nothing was tried.
    void cannot_act(bool previous_state, const AdapterControl& control);

    Workers& workers_;
    DashboardFeature& dashboard_;
    InternetServices services_;
    Language lang_ = Language::fr;
};

}  // namespace tovrin
