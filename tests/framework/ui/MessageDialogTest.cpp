/*
 * Tests fw::MessageDialog by queueing an answer with fw::testing::AnswerNextModal and then calling
 * ShowModal. The queued callback runs while the dialog is open: it inspects the shown widget and
 * then clicks a button or presses a key. ShowModal then returns the Result chosen by that answer.
 * The answer must be queued before ShowModal, because it answers the next modal that appears. The
 * last tests check MsgBox's texts, the support's beep count and the URLs recorded by ShowURL.
 */
#include "support/UiTestSupport.h"

#include "framework/ui/Desktop.h"
#include "framework/ui/MessageDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

namespace {

using fw::MessageDialog;
using Result = MessageDialog::Result;

using MessageDialogTest = UiTest;

TEST_F(MessageDialogTest, EachButtonAnswersWithItsOwnResult) {
    struct Case {
        bool cancel;
        bool alternate;
        const char* press;
        Result expected;
    };
    // The first two rows show that OK answers ActionButton whether or not Cancel is shown. The
    // alternate button is captioned "Don't Save" so that Click can find it by that text.
    const Case cases[] = {
        {false, false, "OK", Result::ActionButton},
        {true, false, "OK", Result::ActionButton},
        {true, false, "Cancel", Result::CancelButton},
        {true, true, "Don't Save", Result::AlternateActionButton},
        {true, true, "Cancel", Result::CancelButton},
        {true, true, "OK", Result::ActionButton},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh dialog, since the visibility of its buttons differs from case to
        // case.
        MessageDialog dialog;
        dialog.SetIcon(MessageDialog::Icon::Caution);
        dialog.SetMessage("Save the changes?");
        dialog.SetExplanation("They are lost otherwise.");
        dialog.CancelButton().visible = c.cancel;
        dialog.AlternateActionButton().visible = c.alternate;
        dialog.AlternateActionButton().caption = "Don't Save";
        int buttons = 0;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            EXPECT_EQ(modal.dialog, &dialog);
            EXPECT_TRUE(modal.Texts().contains("Save the changes?"));
            EXPECT_TRUE(modal.Texts().contains("They are lost otherwise."));
            // Counts every button in the open dialog's widget, for the check made after ShowModal
            // has returned.
            buttons = static_cast<int>(modal.widget->findChildren<QAbstractButton*>().size());
            // The streamed caption names the failing case, because the same callback serves every
            // row.
            EXPECT_TRUE(modal.Click(c.press)) << c.press;
        });
        EXPECT_EQ(dialog.ShowModal(), c.expected) << c.press;
        // OK is always there and each visible optional button adds one. With Cancel and the
        // alternate both shown, the count is 1 + 1 + 1 = 3; with OK alone it is 1.
        EXPECT_EQ(buttons, 1 + (c.cancel ? 1 : 0) + (c.alternate ? 1 : 0));
    }
}

// Cancel is made visible so that Escape has a button to press. Return needs no setup, since it
// answers the action button.
TEST_F(MessageDialogTest, EscapePressesTheCancelButtonAndReturnTheActionButton) {
    for (const auto& [key, expected] : {std::pair{Qt::Key_Escape, Result::CancelButton},
                                        std::pair{Qt::Key_Return, Result::ActionButton}}) {
        MessageDialog dialog;
        dialog.SetMessage("Remove it?");
        dialog.CancelButton().visible = true;
        // The key is copied into the capture because a C++17 lambda cannot capture a structured
        // binding directly.
        fw::testing::AnswerNextModal([key = key](fw::testing::Modal& modal) {
            fw::testing::PressKey(modal.widget, key);
        });
        EXPECT_EQ(dialog.ShowModal(), expected);
    }
}

// Markup in the message and explanation must reach the user as literal text. Any label holding '<'
// must use Qt::PlainText, and Texts() must hold both strings unchanged, the ampersand included.
TEST_F(MessageDialogTest, TextsAreShownAsPlainText) {
    MessageDialog dialog;
    dialog.SetMessage("<b>bold</b>");
    dialog.SetExplanation("<i>a & b</i>");
    fw::testing::AnswerNextModal([](fw::testing::Modal& modal) {
        for (QLabel* label : modal.widget->findChildren<QLabel*>()) {
            if (label->text().contains('<')) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            }
        }
        EXPECT_TRUE(modal.Texts().contains("<b>bold</b>"));
        EXPECT_TRUE(modal.Texts().contains("<i>a & b</i>"));
        // The result of the click goes unchecked; the click only has to end the dialog's loop.
        modal.Click("OK");
    });
    dialog.ShowModal();
}

TEST_F(MessageDialogTest, MsgBoxShowsItsTextWithOk) {
    QStringList texts;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        texts = modal.Texts();
        modal.Click("OK");
    });
    // MsgBox needs no setup: the one string is its whole content.
    fw::MsgBox("The settings file could not be read.");
    // Texts() is exactly the message followed by the OK caption, so MsgBox shows one text and one
    // button.
    EXPECT_EQ(texts, QStringList({"The settings file could not be read.", "OK"}));
}

TEST_F(MessageDialogTest, BeepsAreCountedAndUrlsRecorded) {
    fw::Beep();
    fw::Beep();
    // Two calls read as 2, so the count is taken per test.
    EXPECT_EQ(fw::testing::BeepCount(), 2);
    fw::testing::UrlRecorder recorder;
    // ShowURL returns true for a well-formed URL and false for plain words. Only the accepted URL
    // is recorded.
    EXPECT_TRUE(fw::ShowURL("https://example.org/help/"));
    EXPECT_FALSE(fw::ShowURL("not a url"));
    EXPECT_EQ(recorder.Urls(), QStringList({"https://example.org/help/"}));
}

}  // namespace
