#pragma once
// An address or a folder handed to the system that nothing took: one line saying what to
// install, instead of a click that does nothing.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/host.h"
#include "core/app/language.h"
#include "core/ports/dialogs.h"

namespace tovrin {

enum class OpenTarget { address, folder };

// The line in lang, naming what host needs to open target.
std::string open_failure_text(Language lang, Host host, OpenTarget target);

// Hands address to open; when it returns false, says so through dialogs (a warning). Returns
// what open returned.
bool open_or_say(const std::function<bool(const std::string&)>& open, const std::string& address, Dialogs* dialogs,
                 Language lang, Host host, OpenTarget target = OpenTarget::address);

// The title of that warning.
std::string open_failure_title(Language lang);

// The type whose default application would take target, as the freedesktop registry names it
// ("x-scheme-handler/https", "inode/directory"); nothing for an address that is neither http
// nor https, whose handler is not looked for.
std::optional<std::string> handler_type(std::string_view target, OpenTarget kind);

// Whether an answer of "xdg-mime query default" names an application: its first line, blanks
// aside, is not empty.
bool names_handler(std::string_view answer);

}  // namespace tovrin
