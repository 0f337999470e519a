#include "framework/ui/MessageDialog.h"

#include "framework/ui/Keyboard.h"

#include "framework/core/Application.h"
#include "framework/core/Graphics.h"
#include "framework/core/Locale.h"
#include "framework/ui/Control.h"
#include "framework/ui/Testing.h"
#include "framework/ui/Window.h"
#include "framework/ui/WindowList.h"
#include "platform/OneLook.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStringList>

#include <cstdio>

namespace fw {

VEILNEST_FIXED_TEXT(OkCaption, "OK")

namespace {

VEILNEST_FIXED_TEXT(kCancel, "Cancel")

QMessageBox::Icon QtIcon(MessageDialog::Icon icon) {
    switch (icon) {
    case MessageDialog::Icon::Note:
        return QMessageBox::Information;
    case MessageDialog::Icon::Caution:
        return QMessageBox::Warning;
    case MessageDialog::Icon::Stop:
        return QMessageBox::Critical;
    case MessageDialog::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString Escaped(const QString& caption) {
    QString text = caption;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Qt's push button, with the ring the framework's own buttons show while the
// keyboard brought the focus: the style's focus frame is the outline it
// gives the default button anyway, so on that button the focus never shows.
// The keyboard brought it by Qt's own rule for that frame: the window's
// mark that its focus moved by key.
class AnswerButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
        QPainter painter(this);
        Graphics g(painter, width(), height());
        Control::DrawFocusRing(g, 0, 0, width(), height(), 8);
    }
};

// Qt takes that mark off a window as it shows it; put back then, the button
// the dialog opens on shows its ring from the start, so Space, like Return,
// acts on the button the user sees.
class RingFromTheStart : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) static_cast<QWidget*>(watched)->setAttribute(Qt::WA_KeyboardFocusChange);
        return false;
    }
};

}  // namespace

MessageDialog::MessageDialog() : mAction{OkCaption(), true}, mCancel{kCancel(), false} {}

QPushButton* MessageDialog::QtButton(Result which) const {
    switch (which) {
    case Result::ActionButton:
        return mActionButton;
    case Result::CancelButton:
        return mCancelButton;
    case Result::AlternateActionButton:
        return mAlternateButton;
    case Result::None:
        break;
    }
    return nullptr;
}

MessageDialog::Result MessageDialog::ShowModal(Window* parent) {
    if (!Application::CanAskUser()) {
        // Nobody is there to answer (a logout, a termination signal): what
        // the dialog would say goes to the log, and it counts as dismissed.
        QStringList texts;
        for (const QString& text : {mTitle, mMessage, mExplanation}) {
            if (!text.isEmpty()) texts << text;
        }
        std::fprintf(stderr, "%s\n", qPrintable(texts.join(QLatin1Char(' '))));
        return Result::None;
    }
    HeldKeys::Install();
    if (parent == nullptr) parent = WindowList::FrontWindow();
    QMessageBox box(parent != nullptr ? parent->Widget() : nullptr);
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(QtIcon(mIcon));
    box.setWindowTitle(mTitle);
    // Texts may come from files and the network: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(mMessage);
    box.setInformativeText(mExplanation);
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);

    const auto add = [&box](const Button& shown, QMessageBox::ButtonRole role) -> QPushButton* {
        if (!shown.visible) return nullptr;
        auto* button = new AnswerButton(Escaped(shown.caption));
        box.addButton(button, role);
        return button;
    };
    mActionButton = add(mAction, QMessageBox::AcceptRole);
    mCancelButton = add(mCancel, QMessageBox::RejectRole);
    mAlternateButton = add(mAlternate, QMessageBox::DestructiveRole);
    // The default button has the focus; without an action button, the
    // cancel button is both.
    QPushButton* first = mActionButton != nullptr ? mActionButton : mCancelButton;
    if (first == nullptr) first = mAlternateButton;
    if (first != nullptr) box.setDefaultButton(first);
    RingFromTheStart ring;
    box.installEventFilter(&ring);
    // Escape presses the cancel button, or the action button when it stands
    // alone; otherwise closing the dialog some other way answers None.
    box.setEscapeButton(mCancelButton != nullptr ? static_cast<QAbstractButton*>(mCancelButton) : nullptr);
    if (mCancelButton == nullptr && mAlternateButton == nullptr && mActionButton != nullptr)
        box.setEscapeButton(mActionButton);

    mBox = &box;
    // A quit (a logout, a termination signal) must not wait for the user to
    // answer: it closes the dialog as if nothing had been chosen.
    class ClosedByQuit : public QuitParticipant {
    public:
        explicit ClosedByQuit(QMessageBox& box) : mBox(box) {}
        bool CancelClose(bool) override { return false; }
        void CloseForQuit() override { mBox.done(-1); }
        void StopWaitingForUser() override { mBox.done(-1); }

    private:
        QMessageBox& mBox;
    } quitHook(box);
    Application* app = Application::Instance();
    if (app != nullptr) app->AddQuitParticipant(&quitHook);
    testing::Modal modal;
    modal.widget = &box;
    modal.dialog = this;
    testing::detail::ModalOpened(modal, [&box] { box.done(-1); });
    {
        // As in every modal loop: nothing a scope kept reaches the handlers
        // that run inside it, nor outlives it.
        const plat::OneLook::Paused paused;
        box.exec();
    }
    if (app != nullptr && Application::Instance() == app) app->RemoveQuitParticipant(&quitHook);
    testing::detail::ModalClosed(&box);
    QAbstractButton* clicked = box.clickedButton();
    Result result = Result::None;
    if (clicked != nullptr && clicked == mActionButton) result = Result::ActionButton;
    if (clicked != nullptr && clicked == mCancelButton) result = Result::CancelButton;
    if (clicked != nullptr && clicked == mAlternateButton) result = Result::AlternateActionButton;
    mBox = nullptr;
    mActionButton = mCancelButton = mAlternateButton = nullptr;
    return result;
}

void MsgBox(const QString& text) {
    MessageDialog dialog;
    dialog.SetMessage(text);
    dialog.ShowModal();
}

}  // namespace fw
