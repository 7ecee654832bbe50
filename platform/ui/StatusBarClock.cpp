#include "platform/ui/StatusBarClock.h"

#include "platform/core/Clock.h"

#include <QDateTime>
#include <cmath>

namespace {
QDateTime localNow(double wallTime) { return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(wallTime * 1000))); }
}

QString StatusBarClock::text() { return localNow(Clock::wallTime()).toString(QStringLiteral("h:mm")); }

double StatusBarClock::secondsToNextMinute()
{
    const double wallTime = Clock::wallTime();
    // Minutes turn on local time, whose offset from UTC need not be whole minutes.
    const double local = wallTime + localNow(wallTime).offsetFromUtc();
    const double intoMinute = local - 60 * std::floor(local / 60);
    return 60 - intoMinute;
}
