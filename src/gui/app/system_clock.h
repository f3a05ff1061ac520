/*
 * A Clock that gives the computer's local time as Qt reports it.
 */
#pragma once
#include "core/ports/clock.h"

namespace tovrin::gui {

class SystemClock final : public Clock {
public:
    LocalTime local_now() const override;
};

}  // namespace tovrin::gui
