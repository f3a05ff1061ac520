#include "gui/app/page_context.h"

#include "core/text/catalog.h"

namespace tovrin::gui {

std::string PageContext::t(std::string_view key) const { return tovrin::t(lang, key); }

}  // namespace tovrin::gui
