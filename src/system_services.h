#pragma once
// The ports on this machine's real system, as the program runs with them.
#include "gui/app/app_services.h"

namespace tovrin {

gui::AppServices system_services(const AppDirs& dirs, const ConfigPaths& settings);

}  // namespace tovrin
