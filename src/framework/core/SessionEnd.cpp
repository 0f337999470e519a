/*
 * Routes termination signals, a session manager's logout, Qt's quit event and Qt's display-loss
 * messages into the application's quit paths or its emergency end. Install keeps everything in one
 * static Installed record: a nonblocking self-pipe whose read end a socket notifier watches, the
 * earlier signal actions, the quit event filter, the commit-data connection and the earlier
 * message handler. The signal handler only writes to the pipe; the notifier then reads on the
 * event loop and quits unattended. Uninstall puts each piece back, restoring earlier handlers
 * before the pipe closes.
 */
#include "framework/core/SessionEnd.h"

#include "framework/core/Application.h"
#include "framework/core/Locale.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace fw {

namespace {

// Every signal here gets the same handler, and previous[] keeps each one's earlier action at the
// same index.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

VEILNEST_LOCALISED(SessionEnd, kSaveAfterLostDisplayFailed, "Saving after the display was lost failed")
VEILNEST_LOCALISED(SessionEnd, kSignalsNotSetUp, "The quit on a termination signal could not be set up: %1")

void QuitNow() {
    // With no Application instance this does nothing.
    if (Application* app = Application::Instance()) Application::Guard([app] { app->Quit(0); });
}

void QuitUnattended() {
    if (Application* app = Application::Instance()) Application::Guard([app] { app->QuitUnattended(0); });
}

// Qt's own quit event would close the windows one by one in Qt's order, not
// ask them first; ours asks, closes, then raises the application's Close.
class QuitEventFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only a Quit event sent to the application object is taken; returning true keeps Qt's own
        // quit handling from running as well, and every other event passes on.
        if (event->type() != QEvent::Quit || watched != QCoreApplication::instance()) return false;
        QuitNow();
        return true;
    }
};

struct Installed {
    int pipe[2] = {-1, -1};
    // Indexed like kSignals, so Uninstall can put back each signal's earlier action.
    struct sigaction previous[kSignalCount] = {};
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QuitEventFilter> quitFilter;
    QMetaObject::Connection commitData;
    QtMessageHandler previousHandler = nullptr;
    bool active = false;
};

Installed& State() {
    static Installed state;
    return state;
}

void OnSignal(int signo) {
    // Only async-signal-safe calls here; the quit runs on the event loop.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // A write that fails, for example on a full nonblocking pipe, is dropped instead of blocking
    // inside the handler; errno is restored so the interrupted code sees its own value.
    [[maybe_unused]] const ssize_t written = ::write(State().pipe[1], &byte, 1);
    errno = saved;
}

void SignalArrived() {
    // One signal per turn: the quit gives way to the event loop while it
    // hides the items, and a second signal must reach it there.
    unsigned char byte = 0;
    // The byte's value is not looked at, so every signal quits the same way; a read that finds
    // nothing on the nonblocking pipe does nothing.
    if (::read(State().pipe[0], &byte, 1) == 1) QuitUnattended();
}

void MessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QtMessageHandler previous = State().previousHandler;
    // The earlier handler, when there is one, still prints the message, so installing this one
    // only adds the display check after it.
    if (previous != nullptr) {
        previous(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    if (SessionEnd::IsDisplayLostMessage(message.toUtf8().constData())) SessionEnd::EndForLostDisplay();
}

}  // namespace

bool SessionEnd::IsDisplayLostMessage(const char* message) {
    if (message == nullptr) return false;
    static const char* const kPrefixes[] = {"The X11 connection broke", "The Wayland connection broke"};
    for (const char* prefix : kPrefixes) {
        // Comparing only the prefix's length matches any message that starts with it, whatever
        // text follows.
        if (std::strncmp(message, prefix, std::strlen(prefix)) == 0) return true;
    }
    return false;
}

void SessionEnd::EndForLostDisplay() {
    // The static flag makes a second call, such as one from a message raised while DisplayLost
    // runs, go straight to the exit instead of calling DisplayLost again.
    static bool ending = false;
    if (!ending) {
        ending = true;
        if (Application* app = Application::Instance()) {
            try {
                app->DisplayLost();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(kSaveAfterLostDisplayFailed()), e.what());
            } catch (...) {
                std::fprintf(stderr, "%s\n", qPrintable(kSaveAfterLostDisplayFailed()));
            }
        }
    }
    // _Exit skips static destructors and stdio's own flushing, so the streams are flushed here
    // first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

void SessionEnd::Install() {
    Installed& s = State();
    // A second Install returns at once, so nothing is installed twice.
    if (s.active) return;
    s.active = true;

    // When the pipe can't be made, no signal action is replaced; the quit filter, the logout
    // connection and the message handler are still installed.
    if (::pipe2(s.pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        s.notifier = std::make_unique<QSocketNotifier>(s.pipe[0], QSocketNotifier::Read);
        QObject::connect(s.notifier.get(), &QSocketNotifier::activated, s.notifier.get(), [] { SignalArrived(); });
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets system calls interrupted by one of these signals resume instead of
        // failing with EINTR.
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &action, &s.previous[i]);
    } else {
        const int error = errno;
        std::fprintf(stderr, "%s\n",
                     qPrintable(kSignalsNotSetUp().arg(QString::fromLocal8Bit(std::strerror(error)))));
    }

    s.quitFilter = std::make_unique<QuitEventFilter>();
    QCoreApplication::instance()->installEventFilter(s.quitFilter.get());
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The direct connection runs the quit inside the request, while the session manager passed
        // in is still valid and before release hands its turn back.
        s.commitData = QObject::connect(gui, &QGuiApplication::commitDataRequest, gui,
                                        [](QSessionManager& manager) {
                                            // A logout that lets us ask (its manager gives us our
                                            // turn) keeps the quit's questions; otherwise nobody
                                            // would see them.
                                            if (manager.allowsInteraction()) {
                                                QuitNow();
                                                manager.release();
                                            } else {
                                                QuitUnattended();
                                            }
                                        },
                                        Qt::DirectConnection);
    }
    // The earlier handler is kept so MessageHandler can pass messages on to it and Uninstall can
    // put it back.
    s.previousHandler = qInstallMessageHandler(MessageHandler);
}

void SessionEnd::Uninstall() {
    Installed& s = State();
    if (!s.active) return;
    s.active = false;
    qInstallMessageHandler(s.previousHandler);
    s.previousHandler = nullptr;
    QObject::disconnect(s.commitData);
    if (s.quitFilter && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(s.quitFilter.get());
    s.quitFilter.reset();
    // The read end is set only when pipe2 succeeded, which is also the only case in which signal
    // actions were replaced.
    if (s.pipe[0] >= 0) {
        for (std::size_t i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &s.previous[i], nullptr);
        // The notifier goes before the descriptors close, so it never watches a closed one.
        s.notifier.reset();
        ::close(s.pipe[0]);
        ::close(s.pipe[1]);
        s.pipe[0] = s.pipe[1] = -1;
    }
}

}  // namespace fw
