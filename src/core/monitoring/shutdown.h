#pragma once
// The forced-shutdown timer of the Home page: choices, questions, commands and drawing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/host.h"
#include "core/app/language.h"
#include "core/draw/display_list.h"
#include "core/draw/draw_context.h"
#include "core/ports/dialogs.h"
#include "core/ports/process_runner.h"

namespace tovrin {

struct ShutdownChoice {
    std::string_view text;  // the same in both languages
    int seconds;            // 0: abort a scheduled shutdown
};
const std::vector<ShutdownChoice>& SHUTDOWN_CHOICES();
inline constexpr std::string_view SHUTDOWN_CANCEL = "Annuler";
inline constexpr std::string_view SHUTDOWN_DEFAULT_CHOICE = "1 heure";

// Delay of a choice; none for "Annuler"; 3600 for any unknown text.
std::optional<int> shutdown_delay(std::string_view choice);

// Windows: shutdown -s -f -t SECONDS. Elsewhere the system's shutdown takes whole minutes,
// rounded up: shutdown -h +MINUTES.
std::vector<std::string> shutdown_schedule_argv(int seconds, Host system);
std::vector<std::string> shutdown_cancel_argv(Host system);

// Asks, then starts the command without waiting. lang chooses the catalog texts.
// Returns true when a command was started.
bool schedule_shutdown(Dialogs& dialogs, ProcessRunner& runner, int seconds, const std::string& label,
                       Language lang, Host system);
bool cancel_shutdown(Dialogs& dialogs, ProcessRunner& runner, Language lang, Host system);
bool run_dashboard_shutdown_choice(Dialogs& dialogs, ProcessRunner& runner, const std::string& choice,
                                   Language lang, Host system);

struct ShutdownPanelBounds {
    draw::Bounds choice;
    draw::Bounds program;
};
// hover and pressed: "", "choice" or "program".
ShutdownPanelBounds draw_shutdown_panel(draw::DisplayList& canvas, const DrawContext& ctx, int width,
                                        const std::string& choice, const std::string& hover,
                                        const std::string& pressed);

}  // namespace tovrin
