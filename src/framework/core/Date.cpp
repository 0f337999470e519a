/*
 * Converts between a Date's 1904-based seconds and Qt's 1970-based milliseconds by shifting by the
 * epoch offset and scaling by 1000.
 */
#include "framework/core/Date.h"

#include "framework/core/Clock.h"

#include <QTimeZone>

namespace fw {

namespace {
// Seconds from 1904-01-01 to 1970-01-01.
constexpr double kEpochOffset = 2082844800.0;
}  // namespace

Date::Date() : mTotalSeconds(double(clock::CalendarMilliseconds()) / 1000.0 + kEpochOffset) {}

Date Date::FromDateTime(const QDateTime& dt) { return FromMSecsSinceEpoch(dt.toMSecsSinceEpoch()); }

Date Date::FromMSecsSinceEpoch(qint64 ms) { return Date(double(ms) / 1000.0 + kEpochOffset); }

QDateTime Date::ToDateTime() const {
    // The qint64 cast truncates toward zero, so fractions below a millisecond are lost.
    return QDateTime::fromMSecsSinceEpoch(qint64((mTotalSeconds - kEpochOffset) * 1000.0), QTimeZone::utc());
}

}  // namespace fw
