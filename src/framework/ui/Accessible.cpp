#include "framework/ui/Accessible.h"

#include "framework/core/Application.h"
#include "framework/ui/AccessibleParts.h"
#include "framework/ui/Control.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/MenuItem.h"
#include "framework/ui/WidgetApplication.h"
#include "framework/ui/Window.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace fw {

namespace {

QString NameOfLabel(QWidget* label) {
    if (label == nullptr) return {};
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

// The text a reader reads of a control that shows one: all of it, with no
// caret and no selection.
class ShownText : public QAccessibleTextInterface {
public:
    explicit ShownText(std::function<QString()> text) : mText(std::move(text)) {}

    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString all = mText();
        if (endOffset < 0 || endOffset > all.size()) endOffset = static_cast<int>(all.size());
        startOffset = std::clamp(startOffset, 0, endOffset);
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(mText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    std::function<QString()> mText;
};

}  // namespace

QString AccessibleNameOf(const Control& control, const QString& own) {
    if (!control.AccessibleName().isEmpty()) return control.AccessibleName();
    const QString label = NameOfLabel(control.AccessibleLabel());
    return label.isEmpty() ? own : label;
}

bool ClickCouldReach(const QWidget* widget) {
    // Shown means its window and every widget up to it too: a control on a
    // page of a panel that another page covers is hidden with its page.
    return widget != nullptr && widget->isVisible() && widget->isEnabled() &&
           !WidgetApplication::BlockedByModal(widget);
}

// Whether it may act is asked when the action runs: a modal window may have
// come up between the reader's request and its turn.
void AccessibleLater(QObject* context, std::function<bool()> reachable, std::function<void()> action) {
    if (context == nullptr) return;
    QMetaObject::invokeMethod(
        context,
        [reachable = std::move(reachable), action = std::move(action)] {
            if (reachable()) Application::Guard(action);
        },
        Qt::QueuedConnection);
}

void FocusForTheKeyboardLater(QWidget* widget) {
    QPointer<QWidget> target = widget;
    AccessibleLater(
        widget, [target] { return ClickCouldReach(target); },
        [target] {
            // Qt's own widgets (a check box, a message box's button) show the
            // focus while their window's focus has moved by key, Qt's mark
            // that Tab leaves; the controls of the framework by their own.
            target->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            if (Control* control = Control::OfWidget(target)) {
                control->SetKeyboardFocus();
            } else {
                target->setFocus(Qt::TabFocusReason);
            }
        });
}

void AccessibleLater(QWidget* widget, std::function<void()> action) {
    AccessibleLater(
        widget, [widget] { return Control::OfWidget(widget) != nullptr && ClickCouldReach(widget); },
        std::move(action));
}

// What a control the framework draws tells assistive technology: the widget's
// own account (where it is, shown, enabled, focus) with what the control's
// class says of itself over it. The control is found through its widget at
// every question, so a control that is going answers as the part of it that
// is still there.
class ControlAccessible : public QAccessibleWidget {
public:
    explicit ControlAccessible(QWidget* widget)
        : QAccessibleWidget(widget),
          mText([this] { return Facts().text.value_or(QString()); }) {}

    AccessibleFacts Facts() const {
        AccessibleFacts facts;
        facts.state = QAccessibleWidget::state();
        if (const Control* control = Control::OfWidget(object())) control->DescribeAccessible(facts);
        return facts;
    }

    QAccessible::Role role() const override { return Facts().role; }
    QAccessible::State state() const override { return Facts().state; }

    QString text(QAccessible::Text t) const override {
        const Control* control = Control::OfWidget(object());
        if (control == nullptr) return QAccessibleWidget::text(t);
        switch (t) {
        case QAccessible::Name:
            return AccessibleNameOf(*control, Facts().name);
        case QAccessible::Description: {
            const QString own = Facts().description;
            return own.isEmpty() ? QAccessibleWidget::text(t) : own;
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto result = QAccessibleWidget::relations(match);
        const Control* control = Control::OfWidget(object());
        if ((match & QAccessible::Label) && control != nullptr && control->AccessibleLabel() != nullptr) {
            if (QAccessibleInterface* label = QAccessible::queryAccessibleInterface(control->AccessibleLabel())) {
                result.append({label, QAccessible::Label});
            }
        }
        return result;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) {
            return Facts().text ? static_cast<QAccessibleTextInterface*>(&mText) : nullptr;
        }
        return QAccessibleWidget::interface_cast(t);
    }

    QStringList actionNames() const override {
        QStringList names = Facts().actions;
        for (const QString& name : QAccessibleWidget::actionNames()) {
            if (!names.contains(name)) names << name;
        }
        return names;
    }

    void doAction(const QString& actionName) override {
        QPointer<QWidget> target = widget();
        if (Facts().actions.contains(actionName)) {
            AccessibleLater(widget(), [target, actionName] {
                if (Control* control = Control::OfWidget(target)) control->DoAccessibleAction(actionName);
            });
        } else if (actionName == setFocusAction() && QAccessibleWidget::actionNames().contains(actionName)) {
            FocusForTheKeyboardLater(widget());
        } else {
            QAccessibleWidget::doAction(actionName);
        }
    }

private:
    ShownText mText;
};

namespace {

// The framework's own widgets, which Qt knows as plain widgets, Qt's push
// buttons and check boxes, and the program's menu items. Each is asked for by
// its own class's name only: a class Qt does not know (a label, a tool button
// in the file dialog) keeps Qt's account of it, also when Qt asks after it by
// the name of a base class.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (object == nullptr || className != QLatin1String(object->metaObject()->className())) return nullptr;
    if (className == QLatin1String("QAction")) return MenuItem::MakeAccessible(object);
    if (!object->isWidgetType()) return nullptr;
    if (className == QLatin1String("QPushButton") || className == QLatin1String("QCheckBox")) {
        return MakeButtonAccessible(object);
    }
    if (className != QLatin1String("QWidget") && className != QLatin1String("QAbstractScrollArea")) return nullptr;
    if (const Window* window = Window::OfWidget(object)) {
        const bool document = window->WindowKind() == Window::Kind::Document;
        return new QAccessibleWidget(static_cast<QWidget*>(object), document ? QAccessible::Window : QAccessible::Dialog);
    }
    if (Control::OfWidget(object) == nullptr) return nullptr;
    if (QAccessibleInterface* list = ListBox::MakeAccessible(object)) return list;
    return new ControlAccessible(static_cast<QWidget*>(object));
}

}  // namespace

namespace {
AccessibilityHeard gHeardByTest;
}  // namespace

bool AccessibilityListening() { return gHeardByTest || QAccessible::isActive(); }

void TellAccessibility(QAccessibleEvent& event) {
    if (gHeardByTest) gHeardByTest(event);
    if (QAccessible::isActive()) QAccessible::updateAccessibility(&event);
}

AccessibilityHeardOverride::AccessibilityHeardOverride(AccessibilityHeard heard)
    : ScopedHook(gHeardByTest, std::move(heard)) {}

void InstallAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(&Factory);
}

}  // namespace fw
