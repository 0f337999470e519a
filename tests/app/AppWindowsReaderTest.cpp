// What a screen reader finds in the program's windows other than the main
// window and the preferences: the modal ones say they are dialogs.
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
