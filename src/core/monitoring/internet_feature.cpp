/*
 * Carries out presses of the dashboard's Internet switch. It registers itself as the switch
 * handler and checks on a worker whether the adapters can be controlled. It then cuts the adapters
 * that are up, first saving their names in the config, or restores the names saved there. The
 * outcome is written back into the dashboard state and sampler. Each branch ends by clearing
 * internet_action_in_progress, through cannot_act, the no-names branch of start_restore or
 * complete_internet_action. Status reads outside an action update the card's online figures, but
 * they leave the switch alone while an action runs.
 */
#include "core/monitoring/internet_feature.h"

#include <algorithm>

#include "core/app/log.h"
#include "core/text/catalog.h"
#include "core/app/constants.h"

namespace tovrin {

namespace {

// Used when the services give no adapter port: reads find no adapter, and every cut or restore
// reports failure.
class NoAdapters final : public NetworkAdapterPort {
public:
    std::vector<std::string> active_adapters() override { return {}; }
    bool cut(const std::vector<std::string>&) override { return false; }
    bool restore(const std::vector<std::string>&) override { return false; }
};

// A worker that throws counts as a failed action, so the switch is never left locked.
template <class Run>
InternetActionResult failed_on_throw(Run run) {
    try {
        return run();
    } catch (...) {
        log_exception(LogLevel::warning, "internet", "the network action");
        // The empty result has success false, so complete_internet_action puts the switch back and
        // shows the error.
        return {};
    }
}

}  // namespace

std::string adapter_control_text(const AdapterControl& control, Language lang) {
    // Any state other than program_missing gets the "refuses to act" text.
    const bool missing = control.state == AdapterControl::State::program_missing;
    const char* text =
        missing ? pick(lang, "Couper ou rétablir la connexion demande {program} de {service}, absent de ce système.",
                       "Cutting or restoring the connection needs {service}'s {program}, which this system does not "
                       "have.")
                : pick(lang,
                       "Couper ou rétablir la connexion demande {program} de {service}, qui refuse d’agir : {service} "
                       "n’est sans doute pas en marche.",
                       "Cutting or restoring the connection needs {service}'s {program}, which refuses to act: "
                       "{service} is probably not running.");
    return fill_placeholders(text, {{"program", control.program}, {"service", control.service}});
}

std::vector<std::string> last_disabled_adapters(const ConfigData& config) {
    std::vector<std::string> names;
    const auto it = config.find("last_disabled_adapters");
    // A missing key or a non-array value gives no names, and non-string items are skipped.
    // start_restore then says that no adapter was saved.
    if (it == config.end() || !it->is_array()) return names;
    for (const auto& item : *it)
        if (item.is_string()) names.push_back(item.get<std::string>());
    return names;
}

InternetFeature::InternetFeature(Workers& workers, InternetServices services)
    : workers_(workers), dashboard_(*services.dashboard), services_(std::move(services)) {
    // Filled in here so later code calls the port and the pause function without null checks.
    if (!services_.adapters) services_.adapters = std::make_shared<NoAdapters>();
    if (!services_.sleep) services_.sleep = sleep_ms;
    // The dashboard keeps a plain pointer to this object, so presses reach internet_switch_pressed
    // only while this object lives.
    dashboard_.set_internet_switch_handler(this);
}

std::function<void()> InternetFeature::startup_job(std::string_view name) {
    // Any other job name gets an empty function.
    if (name == "refresh_network_status_async") return [this] { refresh_network_status_async(); };
    return {};
}

void InternetFeature::internet_switch_pressed(bool previous) {
    // previous true means the switch was on, so the press cuts. previous false means it was off,
    // so the press restores.
    if (previous) {
        disable_internet(previous);
    } else {
        enable_internet(previous);
    }
}

std::vector<std::string> InternetFeature::get_active_adapters() { return services_.adapters->active_adapters(); }

void InternetFeature::apply_network_status(const std::vector<std::string>& adapters) {
    const bool real = !adapters.empty();
    DashboardState& state = dashboard_.state();
    // While an action runs, the switch keeps the position the press gave it, so a status read in
    // the middle of a cut does not flip it back.
    if (!state.internet_action_in_progress) state.internet_switch_online = real;
    MetricSampler& sampler = dashboard_.sampler();
    sampler.network_online = real;
    // Offline zeroes the level and detail at once; online leaves them to the sampler.
    if (!real) {
        sampler.network_level = 0;
        sampler.network_detail = "0 Kbits/s";
    }
    dashboard_.refresh_network_action();
}

void InternetFeature::refresh_network_status_async() {
    workers_.run_then(
        [port = services_.adapters]() -> std::vector<std::string> {
            try {
                return port->active_adapters();
            } catch (...) {
                // A failed read becomes an empty list, which apply_network_status shows as
                // offline.
                log_exception(LogLevel::warning, "internet", "reading the adapter status");
                return {};
            }
        },
        [this](const std::vector<std::string>& adapters) { apply_network_status(adapters); });
}

void InternetFeature::schedule_network_status_burst() {
    // Each delay gets its own timer, so reads follow 1, 2.5, 4.5, 7 and 10 s after this call.
    for (int delay : NETWORK_STATUS_BURST_MS) workers_.after(delay, [this] { refresh_network_status_async(); });
}

void InternetFeature::disable_internet(bool previous_state) {
    // The read that finds what to cut may take seconds: it runs on the worker too.
    workers_.run_then(
        [port = services_.adapters]() -> CutPlan {
            CutPlan plan;
            try {
                plan.control = port->control();
                if (plan.control.state == AdapterControl::State::available) plan.adapters = port->active_adapters();
            } catch (...) {
                log_exception(LogLevel::warning, "internet", "reading the adapters to cut");
                // A throw clears the plan, so no part of the control or adapter list read before
                // the throw carries over.
                plan = {};
            }
            return plan;
        },
        [this, previous_state](const CutPlan& plan) {
            if (plan.control.state != AdapterControl::State::available) {
                cannot_act(previous_state, plan.control);
            } else if (plan.adapters.empty()) {
                // No adapter is up, so there is nothing to cut: the action counts as failed, and
                // the switch goes back with an error.
                complete_internet_action(false, false, previous_state, plan.adapters);
            } else {
                start_cut(previous_state, plan.adapters);
            }
        });
}

void InternetFeature::start_cut(bool previous_state, const std::vector<std::string>& adapters) {
    // The names are saved before the cut because no adapter is up afterwards to be read;
    // start_restore reads them back from here.
    if (services_.config) {
        // A failed save does not stop the cut; only a later restore misses the names.
        services_.config->update_and_save(
            [&adapters](ConfigData& config) { config["last_disabled_adapters"] = adapters; });
    }
    MetricSampler& sampler = dashboard_.sampler();
    // The card goes offline as the cut starts, not when it ends.
    sampler.network_online = false;
    sampler.network_level = 0;
    sampler.network_detail = "0 Kbits/s";
    dashboard_.refresh_network_action();
    workers_.run_then(
        [port = services_.adapters, sleep = services_.sleep, adapters] {
            return failed_on_throw([&] { return run_internet_cut(*port, adapters, sleep); });
        },
        [this, previous_state](const InternetActionResult& result) {
            // target_state false: on success apply_network_status gets the empty list, and the
            // switch ends off.
            complete_internet_action(result.success, false, previous_state, result.adapters);
        });
}

void InternetFeature::enable_internet(bool previous_state) {
    workers_.run_then(
        [port = services_.adapters]() -> AdapterControl {
            try {
                return port->control();
            } catch (...) {
                log_exception(LogLevel::warning, "internet", "asking whether the adapters can be restored");
                return {};  // the restore itself then says whether it worked
            }
        },
        [this, previous_state](const AdapterControl& control) {
            if (control.state != AdapterControl::State::available) {
                cannot_act(previous_state, control);
            } else {
                start_restore(previous_state);
            }
        });
}

void InternetFeature::start_restore(bool previous_state) {
    const std::vector<std::string> names =
        services_.config ? last_disabled_adapters(services_.config->snapshot()) : std::vector<std::string>();
    DashboardState& state = dashboard_.state();
    // With no saved names no worker starts: the switch goes back at once, with an information
    // dialog rather than an error.
    if (names.empty()) {
        state.internet_action_in_progress = false;
        state.internet_switch_online = previous_state;
        dashboard_.refresh_network_action();
        if (services_.dialogs) {
            services_.dialogs->show_info(
                t(lang_, "enable_internet_title"),
                fill_placeholders(t(lang_, "no_saved_adapter"), {{"app", std::string(APP_NAME)}}));
        }
        return;
    }
    dashboard_.sampler().network_level = 0;
    dashboard_.refresh_network_action();
    workers_.run_then(
        [port = services_.adapters, sleep = services_.sleep, names] {
            return failed_on_throw([&] { return run_internet_restore(*port, names, sleep); });
        },
        [this, previous_state](const InternetActionResult& result) {
            MetricSampler& sampler = dashboard_.sampler();
            // The level is 0 when no adapter came back. Otherwise it is the current level, raised
            // to at least 1.
            sampler.network_level = result.adapters.empty() ? 0 : std::max(1.0, sampler.network_level);
            complete_internet_action(result.success, true, previous_state, result.adapters);
        });
}

void InternetFeature::cannot_act(bool previous_state, const AdapterControl& control) {
    DashboardState& state = dashboard_.state();
    state.internet_action_in_progress = false;
    state.internet_switch_online = previous_state;
    dashboard_.refresh_network_action();
    if (services_.dialogs)
        services_.dialogs->show_warning(t(lang_, "network_control"), adapter_control_text(control, lang_));
}

void InternetFeature::complete_internet_action(bool success, bool target_state, bool previous_state,
                                               const std::vector<std::string>& adapters) {
    DashboardState& state = dashboard_.state();
    // Cleared first on both outcomes, so apply_network_status below sets the switch from the
    // adapters; target_state then has the last word.
    state.internet_action_in_progress = false;
    if (success) {
        apply_network_status(adapters);
        state.internet_switch_online = target_state;
        dashboard_.refresh_network_action();
        // Only a successful restore schedules the burst of re-reads.
        if (target_state) schedule_network_status_burst();
        return;
    }
    // On failure, both the switch and the card's online status go back to their state before the
    // press; the adapter list is not used.
    state.internet_switch_online = previous_state;
    dashboard_.sampler().network_online = previous_state;
    dashboard_.refresh_network_action();
    if (services_.dialogs) services_.dialogs->show_error(t(lang_, "network_control"), t(lang_, "internet_action_error"));
}

}  // namespace tovrin
