#pragma once

// What a launch measured by LaunchBench reports once its window is drawn.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <ctime>

namespace launchbench {

// CLOCK_MONOTONIC in nanoseconds: one clock for the parent and its children.
inline long long MonotonicNs() {
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The process's own peak resident size in KiB, from /proc: the kernel's rusage
// of a child also counts what its parent had in use when the child was started.
inline long PeakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// The line the parent reads: the time of the paint and the peak.
inline QByteArray ReportLine() {
    return QByteArray::number(MonotonicNs()) + ' ' + QByteArray::number(static_cast<qlonglong>(PeakResidentKiB())) +
           '\n';
}

}  // namespace launchbench
