/*
 * Reads Qt's current local date and time and returns them as year, month, day, hour, minute and
 * second.
 */
#include "gui/app/system_clock.h"

#include <QDateTime>

namespace tovrin::gui {

LocalTime SystemClock::local_now() const {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

}  // namespace tovrin::gui
