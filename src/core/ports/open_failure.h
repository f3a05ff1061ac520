#pragma once
// An address or a folder handed to the system that nothing took: one line saying what to
// install, instead of a click that does nothing.
#include <functional>
#include <string>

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

}  // namespace tovrin
