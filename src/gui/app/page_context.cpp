/*
 * Gives the host system, Linux when no services are set, and catalog text looked up in that host's
 * wording.
 */
#include "gui/app/page_context.h"

#include "core/text/catalog.h"
#include "gui/app/app_services.h"

namespace tovrin::gui {

Host PageContext::host() const { return services ? services->host : Host::linux; }

std::string PageContext::t(std::string_view key) const { return tovrin::t(lang, host(), key); }

}  // namespace tovrin::gui
