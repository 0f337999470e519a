#pragma once

#include <QDateTime>

namespace fw {

// The framework's date: a count of seconds (with fractions) from
// 1904-01-01 00:00:00 UTC. Files and settings store exactly this number.
class Date {
public:
    Date();  // now
    explicit Date(double totalSeconds) : mTotalSeconds(totalSeconds) {}
    static Date FromDateTime(const QDateTime& dt);
    // The same for an instant in milliseconds since 1970, without a QDateTime.
    static Date FromMSecsSinceEpoch(qint64 ms);

    double TotalSeconds() const { return mTotalSeconds; }
    void SetTotalSeconds(double s) { mTotalSeconds = s; }
    QDateTime ToDateTime() const;  // in UTC

    bool operator==(const Date& o) const { return mTotalSeconds == o.mTotalSeconds; }

private:
    double mTotalSeconds = 0;
};

}  // namespace fw
