/*
 * Handles an address or folder that nothing on the system would open. open_or_say calls the
 * opener, and on refusal logs the address and shows a warning naming what to install for the host.
 * handler_type and names_handler support a check on freedesktop systems: which MIME type's default
 * application would take the target, and whether the "xdg-mime query default" answer names one.
 */
#include "core/ports/open_failure.h"

#include "core/app/log.h"
#include "core/text/strings.h"

namespace tovrin {

std::string open_failure_text(Language lang, Host host, OpenTarget target) {
    const bool folder = target == OpenTarget::folder;
    // Only Linux gets the xdg-open install hint; every other host gets the Windows wording.
    if (host == Host::linux) {
        return folder ? pick(lang, "Impossible d'ouvrir le dossier : installez un gestionnaire de fichiers enregistré auprès de xdg-open.",
                             "Could not open the folder: install a file manager registered with xdg-open.")
                      : pick(lang, "Impossible d'ouvrir l'adresse : installez un navigateur web enregistré auprès de xdg-open.",
                             "Could not open the address: install a web browser registered with xdg-open.");
    }
    return folder ? pick(lang, "Impossible d'ouvrir le dossier dans l'Explorateur de fichiers.",
                         "Could not open the folder in File Explorer.")
                  : pick(lang, "Impossible d'ouvrir l'adresse : choisissez un navigateur par défaut dans les paramètres de Windows.",
                         "Could not open the address: choose a default browser in Windows settings.");
}

std::string open_failure_title(Language lang) { return pick(lang, "Ouverture impossible", "Cannot open"); }

bool open_or_say(const std::function<bool(const std::string&)>& open, const std::string& address, Dialogs* dialogs,
                 Language lang, Host host, OpenTarget target) {
    // An empty opener counts as a refusal, so the warning is still shown.
    if (open && open(address)) return true;
    log_line(LogLevel::warning, "open", "nothing took " + address);
    // With no dialogs, the failure is only logged.
    if (dialogs) dialogs->show_warning(open_failure_title(lang), open_failure_text(lang, host, target));
    return false;
}

std::optional<std::string> handler_type(std::string_view target, OpenTarget kind) {
    if (kind == OpenTarget::folder) return std::string("inode/directory");
    const std::string start = to_lower_ascii(target.substr(0, 8));
    if (start.rfind("https://", 0) == 0) return std::string("x-scheme-handler/https");
    if (start.rfind("http://", 0) == 0) return std::string("x-scheme-handler/http");
    return std::nullopt;
}

bool names_handler(std::string_view answer) {
    // With no newline, find gives npos and the whole answer counts as its first line.
    const std::size_t end = answer.find('\n');
    return !trim(answer.substr(0, end)).empty();
}

}  // namespace tovrin
