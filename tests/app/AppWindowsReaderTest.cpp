// What a screen reader finds in the program's windows other than the main
// window and the preferences: the modal ones say they are dialogs, the
// password fields say what they ask for, and what About and Credits show as
// text is read as text.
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

// The names of the nodes of that role under node, in the tree's order.
QStringList NamesOfRole(QAccessibleInterface* node, QAccessible::Role role) {
    QStringList names;
    if (node == nullptr) return names;
    if (node->role() == role) names << NameOf(node);
    for (int i = 0; i < node->childCount(); ++i) names << NamesOfRole(node->child(i), role);
    return names;
}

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
// window says it is one, and says what it is by its name: its title, or
// for a window without one, what it says or asks.
TEST_F(AppWindowsReaderTest, TheModalWindowsAreAnnouncedAsDialogsByTheirNames) {
    app().Password = QStringLiteral("sesame");
    const std::shared_ptr<fw::Window> owner = Owner();
    const struct {
        const char* name;
        std::function<void(std::function<void(fw::Window&)>)> show;
        const char* called;  // what a reader calls it
    } cases[] = {
        {"the alert",
         [](const std::function<void(fw::Window&)>& look) {
             fw::testing::AnswerNextModal([look](fw::testing::Modal& modal) {
                 look(*modal.window);
                 EXPECT_TRUE(modal.Click(QStringLiteral("OK")));
             });
             AlertClass alert;
             alert.GetChoice(QStringLiteral("A message;Its explanation"), QStringLiteral("OK"));
         },
         "A message"},
        {"the launch password prompt",
         [](const std::function<void(fw::Window&)>& look) {
             fw::testing::AnswerNextModal([look](fw::testing::Modal& modal) {
                 look(*modal.window);
                 EXPECT_TRUE(modal.Click(QStringLiteral("Cancel")));
             });
             Passwordwindow::Instance()->ShowModal();
         },
         "Veilnest"},
        {"the new-password sheet",
         [&owner](const std::function<void(fw::Window&)>& look) {
             fw::testing::AnswerNextModal([look](fw::testing::Modal& modal) {
                 look(*modal.window);
                 EXPECT_TRUE(modal.Click(QStringLiteral("Cancel")));
             });
             EnterPasswordWindow::Instance()->ShowModalWithin(*owner);
         },
         "Please enter the new password:"},
        {"the About window",
         [](const std::function<void(fw::Window&)>& look) {
             const std::shared_ptr<AboutBox> about = AboutBox::Instance();
             about->Show();
             look(*about);
             about->Close();
         },
         "About Veilnest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool looked = false;
        c.show([&](fw::Window& window) {
            looked = true;
            QAccessibleInterface* node = Of(window.Widget());
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->role(), QAccessible::Dialog);
            EXPECT_EQ(NameOf(node).toStdString(), c.called);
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

// What the About window and the credits show as text, a reader reads: the
// program's name and line of purpose over the banner, the version, and the
// credits the canvas draws, its thanks as one line with the forced breaks
// read as the spaces they stand for.
TEST_F(AppWindowsReaderTest, AboutsNameTaglineAndVersionAndTheCreditsAreReadAsTheyShow) {
    struct KeptVersion {
        QString version = QCoreApplication::applicationVersion();
        ~KeptVersion() { QCoreApplication::setApplicationVersion(version); }
    } kept;
    QCoreApplication::setApplicationVersion("8.2.1");
    const std::shared_ptr<AboutBox> about = AboutBox::Instance();
    ASSERT_NO_FATAL_FAILURE(ShowActive(*about));
    EXPECT_EQ(NamesOfRole(Of(about->Widget()), QAccessible::StaticText),
              QStringList({"Version 8.2.1", "Veilnest", "Hide and show folders and files"}));
    // The name and the line show over the banner's empty middle, in their
    // colours, centred over the version.
    const QImage shown = Grab(about->Widget());
    for (const fw::StaticText* line : {&about->AppName, &about->Tagline}) {
        SCOPED_TRACE(line->Name().toStdString());
        const QRect frame = Frame(*line);
        EXPECT_NEAR(frame.center().x(), Frame(about->StaticText1).center().x(), 1);
        EXPECT_LT(frame.bottom(), Frame(about->StaticText1).top());
        EXPECT_GT(PixelsNear(shown.copy(frame), line->Label()->palette().color(QPalette::WindowText), 40), 20);
    }
    SaveShot(about->Widget(), "about-texts");

    fw::testing::Click(about->PushButton1);
    const std::shared_ptr<CreditsWindow> credits = CreditsWindow::Instance();
    ASSERT_TRUE(credits->Visible());
    QAccessibleInterface* canvas = Of(credits->CreditCanvas.Widget());
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->role(), QAccessible::StaticText);
    QString thanks = CreditsWindowTexts::kThanksRecipients() + CreditsWindowTexts::kBetaTestersMention();
    thanks.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString expected = QStringList({"Software Engineering", "The Dranul developers", "Software Design",
                                          "The Dranul design team", "Special Thanks to:", thanks})
                                 .join(QLatin1Char('\n'));
    EXPECT_EQ(NameOf(canvas), expected);
    QAccessibleTextInterface* text = canvas->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), expected);
    EXPECT_FALSE(canvas->state().focusable) << "read, never a stop of Tab";
    credits->Close();
    about->Close();
}
