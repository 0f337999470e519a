/*
 * Gives small desktop services: a beep, opening a URL, clipboard text, standard pointer shapes and
 * screen facts. Beep, ShowURL and OnWayland consult the testing hooks first. Tests can count
 * beeps, record URLs instead of opening them, and force the platform answer. Screens are numbered
 * with the primary one at 0, and the list is rebuilt on every call.
 */
#include "framework/ui/Desktop.h"

#include "framework/ui/Testing.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

namespace fw {

void Beep() {
    testing::detail::CountBeep();
    QApplication::beep();
}

bool ShowURL(const QString& url) {
    // A bare host name with no scheme is relative and is refused.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative()) return false;
    // A recorded URL counts as shown without opening anything.
    if (testing::RecordUrl(parsed.toString())) return true;
    return QDesktopServices::openUrl(parsed);
}

namespace Clipboard {

QString Text() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a clipboard the text is empty.
    return clipboard != nullptr ? clipboard->text() : QString();
}

void SetText(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

}  // namespace Clipboard

namespace Cursors {
QCursor Arrow() { return QCursor(Qt::ArrowCursor); }
QCursor PointingHand() { return QCursor(Qt::PointingHandCursor); }
QCursor OpenHand() { return QCursor(Qt::OpenHandCursor); }
QCursor ClosedHand() { return QCursor(Qt::ClosedHandCursor); }
QCursor IBeam() { return QCursor(Qt::IBeamCursor); }
QCursor Wait() { return QCursor(Qt::WaitCursor); }
}  // namespace Cursors

namespace Screens {

namespace {
// The main screen first, then the others in the desktop's order.
QList<QScreen*> Ordered() {
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    // removeOne fails when the primary screen is not listed, and then nothing is prepended, so it
    // is never listed twice.
    if (primary != nullptr && screens.removeOne(primary)) screens.prepend(primary);
    return screens;
}

QScreen* At(int index) {
    const QList<QScreen*> screens = Ordered();
    // An index out of range gives nullptr, which Geometry, AvailableGeometry and Depth turn into
    // an empty rectangle or a depth of 32.
    return index >= 0 && index < screens.size() ? screens.at(index) : nullptr;
}
}  // namespace

int Count() { return static_cast<int>(Ordered().size()); }

QRect Geometry(int index) {
    const QScreen* screen = At(index);
    return screen != nullptr ? screen->geometry() : QRect();
}

QRect AvailableGeometry(int index) {
    const QScreen* screen = At(index);
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

int Depth(int index) {
    const QScreen* screen = At(index);
    return screen != nullptr ? screen->depth() : 32;
}

namespace {
bool OnWayland() {
    // A depth the tests set takes precedence over the platform name.
    if (const std::optional<bool> set = testing::detail::Wayland()) return *set;
    // "wayland", "wayland-egl", "wayland-xcomposite-glx"...
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
}  // namespace

// False whenever OnWayland is true, and so is ActivatesShownWindows below.
bool PlacesWindows() { return !OnWayland(); }

bool ActivatesShownWindows() { return !OnWayland(); }

}  // namespace Screens

}  // namespace fw
