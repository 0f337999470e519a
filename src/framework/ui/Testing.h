#pragma once

#include "platform/ScopedHook.h"

#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <Qt>

#include <functional>
#include <optional>

class QAbstractButton;
class QWidget;

namespace fw {
class Control;
class MessageDialog;
class Window;
}  // namespace fw

// Hooks that let a test drive windows and dialogs headless. Nothing here is
// used by the program; without a hook set everything behaves for real.
namespace fw::testing {

// A modal window, sheet or message dialog that has just opened.
struct Modal {
    QWidget* widget = nullptr;            // its top-level widget
    fw::Window* window = nullptr;         // set for our own windows
    fw::MessageDialog* dialog = nullptr;  // set for message dialogs

    QString Title() const;
    // Every text it shows (labels, static texts, buttons, fields), in the order of its widgets.
    QStringList Texts() const;
    // The visible button with that caption (ASCII case ignored), or nullptr.
    QAbstractButton* Button(const QString& caption) const;
    // Clicks the button with that caption with a real mouse press and release; false when there is none.
    bool Click(const QString& caption) const;
};

// Queues an answer for the next modal that opens (first queued, first used).
// It runs inside the modal's event loop once the modal shows and is meant
// to close it, usually by clicking one of its buttons.
void AnswerNextModal(std::function<void(Modal&)> answer);
int PendingModalAnswers();
void ClearModalAnswers();
// How many modals opened since the last reset.
int ModalCount();
void ResetModalCount();

// While one lives, a modal still open this long after it showed (answered or
// not) is closed and reported through the failure reporter, so a test never
// hangs. Without one (or with 0) there is no limit.
class ModalTimeoutOverride : public plat::testing::ScopedHook<int> {
public:
    explicit ModalTimeoutOverride(int ms);
};
int ModalTimeout();
// While one lives, what a test's driving of windows finds wrong goes here.
using FailureReporter = std::function<void(const QString&)>;
class FailureReporterOverride : public plat::testing::ScopedHook<FailureReporter> {
public:
    explicit FailureReporterOverride(FailureReporter report);
};

// While one lives, fw::Screens answers as on Wayland (true), where the
// compositor places the windows and gives the focus as it sees fit, or as on
// X11 (false), whatever platform the test runs on.
class WaylandOverride : public plat::testing::ScopedHook<std::optional<bool>> {
public:
    explicit WaylandOverride(bool wayland);
};

// fw::Beep calls, counted always.
int BeepCount();
void ResetBeepCount();

// While one lives, fw::ShowURL records the address instead of opening it.
class UrlRecorder {
public:
    UrlRecorder();
    ~UrlRecorder();
    UrlRecorder(const UrlRecorder&) = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;
    QStringList Urls() const { return mUrls; }

private:
    friend bool RecordUrl(const QString& url);
    QStringList mUrls;
};

// While one lives, fw::Keyboard reports these modifiers as held.
class KeyboardScope {
public:
    explicit KeyboardScope(Qt::KeyboardModifiers modifiers);
    ~KeyboardScope();
    KeyboardScope(const KeyboardScope&) = delete;
    KeyboardScope& operator=(const KeyboardScope&) = delete;
    void Set(Qt::KeyboardModifiers modifiers);

private:
    std::optional<Qt::KeyboardModifiers> mSaved;
};

// Real input events, delivered at once through the application (so an
// ignored key travels to the parent widgets as a typed one would).
// Positions are in the widget's own coordinates; the default is its centre.
void Click(QWidget* widget, std::optional<QPoint> position = std::nullopt,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Click(const fw::Control& control);
void PressMouse(QWidget* widget, QPoint position, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void MoveMouse(QWidget* widget, QPoint position, Qt::MouseButtons buttons = Qt::NoButton);
void ReleaseMouse(QWidget* widget, QPoint position, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Presses and releases one key on the widget (the focus widget of the
// active window when null).
void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = QString());
// Types the text key by key into the widget (or the focus widget).
void TypeText(QWidget* widget, const QString& text);

// The first sight of key events (fw::HeldKeys) and the held-key filter
// forget what they learnt, as in a program just started.
void ForgetKeys();

namespace detail {
// The window layer reports every modal it shows; the next queued answer is
// run inside the modal's loop. Returns whether an answer was queued.
bool ModalOpened(const Modal& modal, std::function<void()> forceClose);
void ModalClosed(QWidget* widget);
void CountBeep();
std::optional<Qt::KeyboardModifiers> KeyboardOverride();
std::optional<bool> Wayland();
}  // namespace detail

bool RecordUrl(const QString& url);

}  // namespace fw::testing
