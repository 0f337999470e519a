// Qt's push buttons and check boxes as assistive technology sees them: what
// Qt's own account tells, with the actions run from the event loop once the
// reader's request is answered, and only where a click could reach the button
// then; a reader's SetFocus gives the focus as the keyboard does. Qt's
// account clicks inside the request: a check box's Toggle that opens a modal
// window would hold the reader until the window closed, and a button behind a
// modal window that came up meanwhile would still act.
#include "framework/core/Text.h"
#include "framework/ui/AccessibleParts.h"
#include "framework/ui/Control.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>

namespace fw {

namespace {

class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
    QPushButton* Push() const { return qobject_cast<QPushButton*>(widget()); }

    QAccessible::Role role() const override {
        if (Push() != nullptr && Push()->menu() != nullptr) return QAccessible::ButtonMenu;
        if (Button()->isCheckable()) return Button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
        return QAccessible::Button;
    }

    QString text(QAccessible::Text t) const override {
        QString text;
        if (t == QAccessible::Name) {
            const QString caption = WithoutAccessKey(Button()->text());
            const Control* control = Control::OfWidget(widget());
            text = control != nullptr ? AccessibleNameOf(*control, caption) : widget()->accessibleName();
            if (text.isEmpty()) text = caption;
        } else if (t == QAccessible::Accelerator) {
            // Return presses the default button wherever the focus is.
            const QKeySequence key = Push() != nullptr && Push()->isDefault() ? QKeySequence(Qt::Key_Enter)
                                                                                : QKeySequence::mnemonic(Button()->text());
            text = key.toString(QKeySequence::NativeText);
        }
        return text.isEmpty() ? QAccessibleWidget::text(t) : text;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = Button()->isCheckable();
        state.checked = Button()->isChecked();
        if (const auto* box = qobject_cast<const QCheckBox*>(Button())) {
            state.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
        }
        state.pressed = Button()->isDown();
        if (Push() != nullptr) {
            state.defaultButton = Push()->isDefault();
            state.hasPopup = Push()->menu() != nullptr;
        }
        return state;
    }

    // The button's own action while it is enabled: ShowMenu for a button
    // with a menu, Toggle for one that turns, else Press.
    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) names << OwnAction();
        return names + QAccessibleWidget::actionNames();
    }

    QStringList keyBindingsForAction(const QString& actionName) const override {
        if (actionName == pressAction() && !Button()->shortcut().isEmpty()) {
            return {Button()->shortcut().toString(QKeySequence::NativeText)};
        }
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }

    void doAction(const QString& actionName) override {
        if (actionName == setFocusAction() && QAccessibleWidget::actionNames().contains(actionName)) {
            FocusForTheKeyboardLater(widget());
            return;
        }
        if (actionName != OwnAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        QPointer<QAbstractButton> button = Button();
        AccessibleLater(
            button, [button] { return ClickCouldReach(button); },
            [button, actionName] {
                if (actionName == toggleAction()) {
                    button->toggle();
                } else if (auto* push = qobject_cast<QPushButton*>(button.data()); push && push->menu()) {
                    push->showMenu();
                } else {
                    button->click();
                }
            });
    }

private:
    QString OwnAction() const {
        switch (role()) {
        case QAccessible::ButtonMenu:
            return showMenuAction();
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
            return toggleAction();
        default:
            return pressAction();
        }
    }
};

}  // namespace

QAccessibleInterface* MakeButtonAccessible(QObject* button) {
    return qobject_cast<QAbstractButton*>(button) != nullptr ? new ButtonAccessible(static_cast<QWidget*>(button))
                                                             : nullptr;
}

}  // namespace fw
