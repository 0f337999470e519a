#pragma once

// What a launch measured by LaunchBench reports once its main window is drawn.
// Both programs of the benchmark watch for their first drawing the same way:
// the first paint event of any widget of the main window; once the event loop
// comes back from that paint (the window's whole first frame is painted and
// handed to the X server), a round trip to the server makes sure it has put
// the frame on the screen, and the time and the peak memory are printed.

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <unistd.h>

namespace launchbench {

// CLOCK_MONOTONIC in nanoseconds: one clock for the parent and its children.
inline long long MonotonicNs() {
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The process's own peak resident size in KiB, from /proc.
inline long PeakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Waits until the X server has carried out every request sent so far (the
// frame among them); nothing on another platform.
inline void WaitForTheDisplay() {
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// The line the parent reads: the time of the drawing and the peak so far.
// With LAUNCHBENCH_SHOT set, a picture of the window goes to that file
// afterwards, for a person to see what was measured.
inline void ReportAndExit(QWidget* window) {
    WaitForTheDisplay();
    const QByteArray line = QByteArray::number(MonotonicNs()) + ' ' +
                            QByteArray::number(static_cast<qlonglong>(PeakResidentKiB())) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    const QString shot = qEnvironmentVariable("LAUNCHBENCH_SHOT");
    if (!shot.isEmpty()) window->grab().save(shot);
    ::_exit(0);
}

// Installed on the application: the first paint of a widget that `isMain`
// takes for part of the main window ends the process, reporting.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(std::function<bool(const QWidget*)> isMain) : mIsMain(std::move(isMain)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (mSeen || event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (!mIsMain(window)) return false;
        mSeen = true;
        // The paints of one frame come together, and the frame goes to the
        // server right after them.
        QTimer::singleShot(0, [window] { ReportAndExit(window); });
        return false;
    }

private:
    std::function<bool(const QWidget*)> mIsMain;
    bool mSeen = false;
};

}  // namespace launchbench
