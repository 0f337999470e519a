#include "framework/ui/Keyboard.h"

#include "framework/ui/Testing.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <unordered_map>

namespace fw {

namespace {

bool Acts(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Escape;
}

// Whether the widget types the key itself, so that holding it repeats it.
bool Types(const QWidget* widget, int key) {
    const bool lines = (key == Qt::Key_Return || key == Qt::Key_Enter);
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) return !edit->isReadOnly();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) return !edit->isReadOnly();
    if (lines) return false;
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) return !field->isReadOnly();
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(widget)) return !box->isReadOnly();
    return false;
}

class HeldKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Sees every delivery of a key event, to its window and then up the
    // widgets: what it decides depends on the event alone, so it decides
    // the same at each.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) {
            const auto* release = static_cast<const QKeyEvent*>(event);
            if (!release->isAutoRepeat()) mReleasedAt[Identity(*release)] = release->timestamp();
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        const auto* press = static_cast<const QKeyEvent*>(event);
        if (!Acts(press->key()) || !Repeats(*press)) return false;
        const auto* target = qobject_cast<const QWidget*>(receiver);
        return !Types(target != nullptr ? target : QApplication::focusWidget(), press->key());
    }

private:
    // Qt's mark, or the time of the key's last release: a repeat that X11
    // reports as a release and a fresh press gives both one timestamp.
    bool Repeats(const QKeyEvent& press) const {
        if (press.isAutoRepeat()) return true;
        // An event made without a time (by the program itself) is no repeat.
        if (press.timestamp() == 0) return false;
        const auto released = mReleasedAt.find(Identity(press));
        return released != mReleasedAt.end() && released->second == press.timestamp();
    }

    // The key on the keyboard where the platform tells it (keypad Enter
    // apart from Return), else the key it gives.
    static quint64 Identity(const QKeyEvent& event) {
        return event.nativeScanCode() != 0 ? (quint64(1) << 32) | event.nativeScanCode() : quint64(event.key());
    }

    std::unordered_map<quint64, quint64> mReleasedAt;
};

QPointer<HeldKeyFilter>& Filter() {
    static QPointer<HeldKeyFilter> filter;
    return filter;
}

}  // namespace

void HeldKeys::Install() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || Filter()) return;
    Filter() = new HeldKeyFilter(app);
    app->installEventFilter(Filter());
}

QString KeyText(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Enter:
        return QString(QChar(3));
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QString(QChar(9));
    case Qt::Key_Return:
        return QString(QChar(13));
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Left:
        return QString(QChar(28));
    case Qt::Key_Right:
        return QString(QChar(29));
    case Qt::Key_Up:
        return QString(QChar(30));
    case Qt::Key_Down:
        return QString(QChar(31));
    case Qt::Key_Delete:
        return QString(QChar(127));
    case Qt::Key_Home:
        return QString(QChar(1));
    case Qt::Key_End:
        return QString(QChar(4));
    case Qt::Key_PageUp:
        return QString(QChar(11));
    case Qt::Key_PageDown:
        return QString(QChar(12));
    default:
        break;
    }
    const QString text = event.text();
    // Control characters other than the ones above come from Ctrl held down.
    if (text.size() == 1 && text.at(0).unicode() < 32) return {};
    return text;
}

Qt::KeyboardModifiers Keyboard::Modifiers() {
    if (const auto overridden = testing::detail::KeyboardOverride()) return *overridden;
    return QGuiApplication::queryKeyboardModifiers();
}

}  // namespace fw
