/*
 * Holds the process-wide test state for modal windows, beeps, opened URLs and keyboard modifiers,
 * and sends synthetic mouse and key events. Answers queued by AnswerNextModal wait in order. As
 * each modal opens, ModalOpened takes the front answer and runs it from the event loop once the
 * modal is running. With a timeout set, it also arms a timer that closes the modal if it is still
 * registered when the timer fires. ModalClosed takes the modal off that register, which is how the
 * timer knows it was closed in time.
 */
#include "framework/ui/Testing.h"

#include "framework/core/Text.h"
#include "framework/ui/Control.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <map>

namespace fw::testing {

namespace {

// There is one State per process, made on first use by S().
struct State {
    std::deque<std::function<void(Modal&)>> answers;
    FailureReporter reportFailure;
    // Entries are keyed by serial, so a widget opened twice has two entries; the QPointer becomes
    // null if the widget is destroyed.
    std::map<int, QPointer<QWidget>> openModals;  // by serial number
    int nextSerial = 0;
    int modalCount = 0;
    int modalTimeoutMs = 0;
    int beeps = 0;
    UrlRecorder* recorder = nullptr;
    std::optional<Qt::KeyboardModifiers> keyboard;
    std::optional<bool> wayland;
};

State& S() {
    static State state;
    return state;
}

// Without a reporter, a failure only becomes a qWarning.
void ReportFailure(const QString& message) {
    if (S().reportFailure) {
        S().reportFailure(message);
    } else {
        qWarning("%s", qPrintable(message));
    }
}

// Undoes mnemonic escaping: "&&" is parked as \x01 so that removing single ampersands spares it.
// "Save && &Quit" becomes "Save \x01 Quit" and then "Save & Quit".
QString Caption(const QAbstractButton& button) {
    QString text = button.text();
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    if (widget == nullptr) return;
    const QPointF local(position);
    // The scene position is relative to the widget's top-level window.
    const QPointF scene(widget->mapTo(widget->window(), position));
    const QPointF global(widget->mapToGlobal(position));
    QMouseEvent event(type, local, scene, global, button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

Qt::Key KeyForCharacter(QChar c) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) return Qt::Key_Return;
    if (c == QLatin1Char('\t')) return Qt::Key_Tab;
    const QChar upper = c.toUpper();
    // For ASCII, Qt::Key values equal the upper-case codes, so 'a' gives Key_A; any other
    // character gives Key_unknown but still carries its text.
    if (upper.unicode() < 0x80) return static_cast<Qt::Key>(upper.unicode());
    return Qt::Key_unknown;
}

}  // namespace

QString Modal::Title() const { return widget != nullptr ? widget->windowTitle() : QString(); }

QStringList Modal::Texts() const {
    QStringList texts;
    if (widget == nullptr) return texts;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        // Only children that would show along with the modal are counted.
        if (!child->isVisibleTo(widget)) continue;
        if (auto* label = qobject_cast<QLabel*>(child)) {
            if (!label->text().isEmpty()) texts << label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            if (!button->text().isEmpty()) texts << Caption(*button);
        } else if (auto* field = qobject_cast<QLineEdit*>(child)) {
            // Fields are listed even when empty, unlike labels and buttons.
            texts << field->text();
        } else if (auto* area = qobject_cast<QPlainTextEdit*>(child)) {
            texts << area->toPlainText();
        }
    }
    return texts;
}

QAbstractButton* Modal::Button(const QString& caption) const {
    if (widget == nullptr) return nullptr;
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        // The first matching visible button wins, in the order findChildren returns them.
        if (button->isVisibleTo(widget) && TextEquals(Caption(*button), caption)) return button;
    }
    return nullptr;
}

bool Modal::Click(const QString& caption) const {
    QAbstractButton* button = Button(caption);
    if (button == nullptr) return false;
    testing::Click(button);
    return true;
}

void AnswerNextModal(std::function<void(Modal&)> answer) { S().answers.push_back(std::move(answer)); }

int PendingModalAnswers() { return static_cast<int>(S().answers.size()); }

void ClearModalAnswers() { S().answers.clear(); }

int ModalCount() { return S().modalCount; }

void ResetModalCount() { S().modalCount = 0; }

// A negative time becomes 0, which leaves the timeout off, since the timer is armed only above 0.
ModalTimeoutOverride::ModalTimeoutOverride(int ms) : ScopedHook(S().modalTimeoutMs, ms < 0 ? 0 : ms) {}

int ModalTimeout() { return S().modalTimeoutMs; }

FailureReporterOverride::FailureReporterOverride(FailureReporter report)
    : ScopedHook(S().reportFailure, std::move(report)) {}

WaylandOverride::WaylandOverride(bool wayland) : ScopedHook(S().wayland, wayland) {}

std::optional<bool> detail::Wayland() { return S().wayland; }

int BeepCount() { return S().beeps; }

void ResetBeepCount() { S().beeps = 0; }

// The last recorder made receives the URLs; destroying an older one leaves a newer one in place.
UrlRecorder::UrlRecorder() { S().recorder = this; }

UrlRecorder::~UrlRecorder() {
    if (S().recorder == this) S().recorder = nullptr;
}

bool RecordUrl(const QString& url) {
    // This returns false when no recorder is alive.
    if (S().recorder == nullptr) return false;
    S().recorder->mUrls << url;
    return true;
}

KeyboardScope::KeyboardScope(Qt::KeyboardModifiers modifiers) : mSaved(S().keyboard) {
    S().keyboard = modifiers;
}

// The value saved at construction comes back, so nested scopes unwind in order.
KeyboardScope::~KeyboardScope() { S().keyboard = mSaved; }

void KeyboardScope::Set(Qt::KeyboardModifiers modifiers) { S().keyboard = modifiers; }

void Click(QWidget* widget, std::optional<QPoint> position, Qt::KeyboardModifiers modifiers) {
    if (widget == nullptr) return;
    const QPoint at = position.value_or(widget->rect().center());
    // The press may destroy the widget, for example by closing its dialog; the guard then skips
    // the release.
    QPointer<QWidget> guard(widget);
    SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    if (guard) SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
}

void Click(const fw::Control& control) { Click(control.Widget()); }

void PressMouse(QWidget* widget, QPoint position, Qt::KeyboardModifiers modifiers) {
    SendMouse(widget, QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton, modifiers);
}

void MoveMouse(QWidget* widget, QPoint position, Qt::MouseButtons buttons) {
    SendMouse(widget, QEvent::MouseMove, position, Qt::NoButton, buttons, Qt::NoModifier);
}

void ReleaseMouse(QWidget* widget, QPoint position, Qt::KeyboardModifiers modifiers) {
    SendMouse(widget, QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton, modifiers);
}

void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // With no widget, the key goes to the focus widget; with neither, nothing is sent.
    QWidget* target = widget != nullptr ? widget : QApplication::focusWidget();
    if (target == nullptr) return;
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // Shift is added only for upper-case letters, so '!' is sent without it.
        const Qt::KeyboardModifiers modifiers = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        PressKey(widget, KeyForCharacter(c), modifiers, QString(c));
    }
}

namespace detail {

bool ModalOpened(const Modal& modal, std::function<void()> forceClose) {
    State& state = S();
    ++state.modalCount;
    // Pre-increment makes serials start at 1.
    const int serial = ++state.nextSerial;
    state.openModals[serial] = modal.widget;
    bool answered = false;
    if (!state.answers.empty()) {
        answered = true;
        auto answer = std::move(state.answers.front());
        state.answers.pop_front();
        // A zero-delay timer runs the answer once the event loop turns, inside the modal's own
        // loop; with the widget as context, it is dropped if the widget goes first. Exceptions are
        // reported rather than thrown into Qt's event loop.
        QTimer::singleShot(0, modal.widget, [answer = std::move(answer), modal = modal]() mutable {
            try {
                answer(modal);
            } catch (const std::exception& e) {
                ReportFailure(QStringLiteral("A modal answer failed: %1").arg(QString::fromUtf8(e.what())));
            } catch (...) {
                ReportFailure(QStringLiteral("A modal answer failed"));
            }
        });
    }
    if (state.modalTimeoutMs > 0) {
        const QString title = modal.widget != nullptr ? modal.widget->windowTitle() : QString();
        // The title is captured now, while the widget is known to exist.
        QTimer::singleShot(state.modalTimeoutMs, modal.widget, [serial, title, forceClose]() {
            // erase returns 0 when ModalClosed already removed the serial, so a modal closed in
            // time is left alone.
            if (S().openModals.erase(serial) == 0) return;
            ReportFailure(QStringLiteral("A modal window was left open (\"%1\"); it was closed").arg(title));
            if (forceClose) forceClose();
        });
    }
    // The result tells whether a queued answer was taken for this modal.
    return answered;
}

void ModalClosed(QWidget* widget) {
    for (auto it = S().openModals.begin(); it != S().openModals.end();) {
        // Entries whose widget was destroyed are dropped at the same time.
        if (it->second == widget || it->second.isNull()) {
            it = S().openModals.erase(it);
        } else {
            ++it;
        }
    }
}

void CountBeep() { ++S().beeps; }

// This is empty unless a KeyboardScope has set a value.
std::optional<Qt::KeyboardModifiers> KeyboardOverride() { return S().keyboard; }

}  // namespace detail

}  // namespace fw::testing
