#include "library/ClockCheck.h"

#include <QDateTime>

namespace orvan::library {

namespace {
// The tolerance between the server's clock and the local one: 0.125 day.
constexpr qint64 ClockToleranceSeconds = 3 * 60 * 60;
} // namespace

// The server clock has whole seconds; the local one is compared at that resolution, so that a
// difference of exactly the tolerance passes in both directions.
bool clocksDiffer(const QDateTime& server, const QDateTime& local) {
    const QDateTime localSeconds = QDateTime::fromSecsSinceEpoch(local.toSecsSinceEpoch());
    return server.addSecs(-ClockToleranceSeconds) > localSeconds ||
           server.addSecs(ClockToleranceSeconds) < localSeconds;
}

} // namespace orvan::library
