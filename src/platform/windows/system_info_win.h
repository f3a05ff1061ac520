#pragma once
// The Windows implementations of the registry and kernel-facts ports.
#include <memory>

#include "core/ports/registry.h"
#include "core/ports/system_facts.h"

namespace tovrin::platform {

std::unique_ptr<Registry> make_win_registry();
std::unique_ptr<SystemFacts> make_win_system_facts();

}  // namespace tovrin::platform
