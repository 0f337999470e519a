// What a screen reader finds in the program's windows other than the main
// window and the preferences: the modal ones say they are dialogs, and the
// password fields say what they ask for.
#include "support/DialogTestSupport.h"

#include "app/AboutBox.h"
#include "app/AlertClass.h"
#include "app/CreditsWindow.h"
#include "app/CreditsWindowTexts.h"
#include "app/EnterPasswordWindow.h"
#include "app/Passwordwindow.h"
#include "framework/ui/Accessible.h"
#include "framework/ui/StaticText.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>

#include <functional>
#include <vector>

namespace {

QAccessibleInterface* Of(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

QString NameOf(QAccessibleInterface* node) { return node != nullptr ? node->text(QAccessible::Name) : QString(); }

class AppWindowsReaderTest : public DialogTest {
protected:
    // The window the new-password sheet hangs from.
    std::shared_ptr<fw::Window> Owner() {
        auto owner = std::make_shared<fw::Window>();
        owner->SetBounds(100, 100, 600, 400);
        ShowActive(*owner);
        return owner;
    }
};

}  // namespace

// A reader tells the user a dialog came up, and keeps to it, only when the
// window says it is one.
TEST_F(AppWindowsReaderTest, TheModalWindowsAreAnnouncedAsDialogs) {
    app().Password = QStringLiteral("sesame");
    const std::shared_ptr<fw::Window> owner = Owner();
    const struct {
        const char* name;
        std::function<void(std::function<void(fw::Window&)>)> show;
    } cases[] = {
        {"the alert",
         [](const std::function<void(fw::Window&)>& look) {
             fw::testing::AnswerNextModal([look](fw::testing::Modal& modal) {
                 look(*modal.window);
                 EXPECT_TRUE(modal.Click(QStringLiteral("OK")));
             });
             AlertClass alert;
             alert.GetChoice(QStringLiteral("A message"), QStringLiteral("OK"));
         }},
        {"the launch password prompt",
         [](const std::function<void(fw::Window&)>& look) {
             fw::testing::AnswerNextModal([look](fw::testing::Modal& modal) {
                 look(*modal.window);
                 EXPECT_TRUE(modal.Click(QStringLiteral("Cancel")));
             });
             Passwordwindow::Instance()->ShowModal();
         }},
        {"the new-password sheet",
         [&owner](const std::function<void(fw::Window&)>& look) {
             fw::testing::AnswerNextModal([look](fw::testing::Modal& modal) {
                 look(*modal.window);
                 EXPECT_TRUE(modal.Click(QStringLiteral("Cancel")));
             });
             EnterPasswordWindow::Instance()->ShowModalWithin(*owner);
         }},
        {"the About window",
         [](const std::function<void(fw::Window&)>& look) {
             const std::shared_ptr<AboutBox> about = AboutBox::Instance();
             about->Show();
             look(*about);
             about->Close();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool looked = false;
        c.show([&](fw::Window& window) {
            looked = true;
            QAccessibleInterface* node = Of(window.Widget());
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->role(), QAccessible::Dialog);
            EXPECT_EQ(NameOf(node), window.Title());
        });
        EXPECT_TRUE(looked);
    }
    QAccessibleInterface* document = Of(owner->Widget());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->role(), QAccessible::Window) << "a document window is no dialog";
}

// A reader says a field's name as the focus comes to it; without one it says
// only "password text". The sheet's field follows its label from step to step.
TEST_F(AppWindowsReaderTest, BothPasswordFieldsAreNamedByTheirPrompt) {
    app().Password = QStringLiteral("sesame");
    fw::testing::AnswerNextModal([](fw::testing::Modal& modal) {
        auto* prompt = dynamic_cast<Passwordwindow*>(modal.window);
        ASSERT_NE(prompt, nullptr);
        QAccessibleInterface* field = Of(prompt->PasswordFLD.Widget());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->role(), QAccessible::EditableText);
        EXPECT_TRUE(field->state().passwordEdit);
        EXPECT_EQ(NameOf(field), "Please enter the password:");
        EXPECT_EQ(NameOf(field), prompt->StaticText1.Text());
        EXPECT_TRUE(modal.Click(QStringLiteral("Cancel")));
    });
    Passwordwindow::Instance()->ShowModal();

    std::vector<QString> renamed;
    const fw::AccessibilityHeardOverride heard([&](QAccessibleEvent& event) {
        if (event.type() == QAccessible::NameChanged && event.accessibleInterface() != nullptr &&
            event.accessibleInterface()->role() == QAccessible::EditableText)
            renamed.push_back(NameOf(event.accessibleInterface()));
    });
    const std::shared_ptr<fw::Window> owner = Owner();
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        renamed.clear();
        auto* sheet = dynamic_cast<EnterPasswordWindow*>(modal.window);
        ASSERT_NE(sheet, nullptr);
        QAccessibleInterface* field = Of(sheet->PasswordFLD.Widget());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(NameOf(field), "Please enter the new password:");
        fw::testing::TypeText(sheet->PasswordFLD.Widget(), QStringLiteral("new one"));
        fw::testing::PressKey(sheet->PasswordFLD.Widget(), Qt::Key_Return);
        EXPECT_EQ(NameOf(field), "Please re-enter the password:");
        EXPECT_EQ(NameOf(field), sheet->StaticPassword.Text());
        EXPECT_TRUE(modal.Click(QStringLiteral("Cancel")));
    });
    EnterPasswordWindow::Instance()->ShowModalWithin(*owner);
    EXPECT_EQ(renamed, std::vector<QString>{"Please re-enter the password:"}) << "the change is told";
}
