/*
 * Tests the alert window and the alert class that drives it. Each layout test builds an
 * `AlertWin`, calls `TextSetUp` and then `ButtonsSetUp`, and checks geometry, roles and icon
 * pixels against fixed numbers. `AlertClass` shows that window modally through `GetChoice` or
 * `GetAnswer`. Each modal test first registers a callback with `fw::testing::AnswerNextModal`; the
 * callback runs once the modal is up, inspects it, and clicks a button or presses a key.
 * Afterwards `ChosenButton` and `AnswerText` tell what was picked. One shared case checks that
 * every alert and message dialog in the program opens with the focus and a visible ring on the
 * expected button, so that Space answers it.
 */
#include "support/DialogTestSupport.h"

#include "app/AlertClass.h"
#include "app/AlertWin.h"
#include "app/AppAlertIconClass.h"
#include "app/Dranul_Error_Hadling.h"
#include "framework/core/Graphics.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/TextField.h"
#include "updatecheck/VersionCheckDisableWD.h"
#include "updatecheck/VersionCheckResultsWD.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>
#include <vector>

namespace {

using AlertTest = DialogTest;

// Gives the width a button takes for a caption: the caption's measured width in the "System" font
// plus 30 px, but never under 80. A short caption such as "OK" therefore gets the 80 px floor.
int CaptionWidth(AlertWin& window, const QString& caption) {
    fw::Graphics g = window.MeasuringGraphics();
    return std::max(80, 30 + AlertWin::GetWidth(g, caption, QStringLiteral("System"), 0));
}

TEST_F(AlertTest, ButtonsStandRightToLeftFromButtonOneWithTheLastSetApartOnRequest) {
    struct Case {
        QString captions;
        int spacing;
        std::vector<int> lefts;  // button i's left edge, for short captions (80 px buttons)
    };
    // Buttons step left by 98 px (80 wide plus an 18 px gap) starting at 334, so the row ends at
    // 414, 24 px inside the 438-wide window. A fourth caption is dropped, so at most three buttons
    // are made. With spacing 1 the last button leaves the row and sits at 110, and a single button
    // counts as that last one.
    const std::vector<Case> cases{
        {"OK", 0, {334}},
        {"OK;Cancel", 0, {334, 236}},
        {"OK;Cancel;Other", 0, {334, 236, 138}},
        {"OK;Cancel;Other;Fourth", 0, {334, 236, 138}},
        {"OK", 1, {110}},
        {"OK;Cancel", 1, {334, 110}},
        {"OK;Cancel;Other", 1, {334, 236, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captions.toStdString() + " spacing " + std::to_string(c.spacing));
        AlertWin window;
        window.SpaceButtonStyle = c.spacing;
        window.TextSetUp("Message");
        // Texts are set up first in every test here, because the button tops below are checked
        // against the window height that the texts decide.
        window.ButtonsSetUp(c.captions, 0, 0);
        ASSERT_EQ(window.Buttons(), static_cast<int>(c.lefts.size()));
        const QStringList captions = c.captions.split(';');
        for (size_t i = 0; i < c.lefts.size(); ++i) {
            const fw::PushButton& button = window.Button(static_cast<int>(i));
            EXPECT_EQ(button.Caption(), captions[static_cast<int>(i)]);
            EXPECT_EQ(button.Left(), c.lefts[i]);
            EXPECT_EQ(button.Width(), 80);
            // The button row sits 40 px above the window's bottom edge, which matches `bottom +
            // 30` and a window height of `bottom + 70` in the height test.
            EXPECT_EQ(button.Top(), window.Height() - 40);
            EXPECT_EQ(button.Height(), 20);
            // `Frame` must give the control's own left and top with the fixed 80×20 size, so the
            // stored bounds and the drawn frame agree.
            EXPECT_EQ(Frame(button), QRect(button.Left(), button.Top(), 80, 20));
        }
    }
}

// The widened button keeps its right edge at 414, and the next button follows 18 px to its left.
// For a width of 250, button one starts at 164 and button two at 66.
TEST_F(AlertTest, AWideCaptionWidensItsButtonAndPushesTheOthersLeft) {
    AlertWin window;
    window.TextSetUp("Message");
    const QString wide = QStringLiteral("Remove From the List and Show It Again");
    window.ButtonsSetUp(wide + ";Cancel", 1, 2);
    const int width = CaptionWidth(window, wide);
    ASSERT_GT(width, 80);
    EXPECT_EQ(window.Button(0).Width(), width);
    EXPECT_EQ(window.Button(0).Left(), 414 - width);
    EXPECT_EQ(window.Button(1).Left(), 414 - width - 18 - 80);
    // The caption is never cut: the button is wider than its text needs.
    QPushButton* qt = window.Button(0).Button();
    // The 12 px margin over the Qt font's advance shows that the real widget, not only the stored
    // width, fits the whole caption.
    EXPECT_GE(qt->width(), qt->fontMetrics().horizontalAdvance(wide) + 12);
}

// The message starts at top 15, an explanation 10 px below it, the buttons 30 px below the last
// text, and the window ends 70 px below it. A 20 px message alone gives bottom 35, buttons at 65
// and a height of 105.
TEST_F(AlertTest, TheWindowTakesItsHeightFromTheText) {
    struct Case {
        QString text;
        int messages;  // text controls shown
        QString explanation;
    };
    // The text before the first ';' is the message and the text after it is the explanation. A
    // trailing ';' gives no explanation, and anything after a second ';' is ignored.
    const std::vector<Case> cases{
        {"Only a message", 1, {}},
        {"A message;", 1, {}},
        {"A message;An explanation", 2, "An explanation"},
        {"A message;An explanation;never shown", 2, "An explanation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        AlertWin window;
        window.TextSetUp(c.text);
        window.ButtonsSetUp("OK", 1, 0);
        const fw::StaticText& message = window.message(0);
        EXPECT_EQ(message.Text(), c.text.section(';', 0, 0));
        EXPECT_GE(message.Height(), 20);
        int bottom = 15 + message.Height();
        if (c.messages == 2) {
            ASSERT_EQ(window.MessageCount(), 2);
            const fw::StaticText& explanation = window.message(1);
            EXPECT_EQ(explanation.Text(), c.explanation);
            EXPECT_EQ(explanation.Top(), bottom + 10);
            EXPECT_FALSE(explanation.Bold());
            EXPECT_EQ(explanation.TextFont(), "SmallSystem");
            bottom = explanation.Top() + explanation.Height();
        } else {
            EXPECT_EQ(window.MessageCount(), 1);
        }
        EXPECT_EQ(window.Height(), bottom + 70);
        EXPECT_EQ(window.Width(), 438);
        EXPECT_EQ(window.Button(0).Top(), bottom + 30);
    }
}

TEST_F(AlertTest, ALongMessageWrapsAndTheWindowGrowsSoNothingIsCut) {
    AlertWin window;
    const QString longText = QStringLiteral(
        "The item \"Projects\" cannot be added because it holds the folder where the application keeps its "
        "list, and hiding it would hide the list too.;Choose another folder, or move the application first.");
    window.TextSetUp(longText);
    window.ButtonsSetUp("OK", 1, 0);
    for (int i = 0; i < window.MessageCount(); ++i) {
        QLabel* label = window.message(i).Label();
        // Each label must be at least as tall as its wrapped text needs at its width, so no line
        // is cut off.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << i;
    }
    EXPECT_GT(window.message(0).Height(), 20);  // more than one line
    // The explanation must end above the buttons, so the window grew with the wrapped text.
    EXPECT_LT(window.message(1).Top() + window.message(1).Height(), window.Button(0).Top());
}

TEST_F(AlertTest, DefaultAndCancelRolesGoToTheNumberedButtons) {
    struct Case {
        int defaultButton, cancelButton;
        std::vector<bool> isDefault, isCancel;
    };
    // Button numbers start at 1. A 0, or a number past the last button (3 and 5 here with two
    // buttons), gives no role. One button can be both default and cancel, as in the 2/2 case.
    const std::vector<Case> cases{
        {1, 2, {true, false}, {false, true}},
        {2, 2, {false, true}, {false, true}},
        {0, 0, {false, false}, {false, false}},
        {3, 5, {false, false}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.defaultButton) + "/" + std::to_string(c.cancelButton));
        AlertWin window;
        window.TextSetUp("Message");
        window.ButtonsSetUp("Remove;Cancel", c.defaultButton, c.cancelButton);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(window.Button(i).Default(), c.isDefault[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(window.Button(i).Cancel(), c.isCancel[static_cast<size_t>(i)]) << i;
            // The Qt push button's own default flag must agree with the control's role, since it
            // draws the default look.
            EXPECT_EQ(window.Button(i).Button()->isDefault(), c.isDefault[static_cast<size_t>(i)]) << i;
        }
    }
}

TEST_F(AlertTest, NoCaptionsStillGiveAnOkButtonSoTheAlertCanBeDismissed) {
    AlertWin window;
    window.TextSetUp("Message");
    window.ButtonsSetUp(QString(), 1, 0);
    ASSERT_EQ(window.Buttons(), 1);
    EXPECT_EQ(window.Button(0).Caption(), "OK");
}

// Runs a GetChoice whose modal is answered by `answer`.
void RunChoice(AlertClass& alert, const QString& text, const QString& captions,
               std::function<void(fw::testing::Modal&)> answer) {
    // The answer is registered before `GetChoice` because `GetChoice` runs the modal and returns
    // only after the modal is answered.
    fw::testing::AnswerNextModal(std::move(answer));
    alert.GetChoice(text, captions);
}

TEST_F(AlertTest, GetChoiceBeepsShowsTheTextsAndReportsTheButtonClicked) {
    const std::vector<QString> captionSets{"OK", "Remove;Cancel", "Remove;Cancel;Show First"};
    for (size_t n = 0; n < captionSets.size(); ++n) {
        SCOPED_TRACE(captionSets[n].toStdString());
        // The beep counter is reset on each pass, so the check below sees exactly the one beep of
        // this `GetChoice`.
        fw::testing::ResetBeepCount();
        AlertClass alert;
        alert.DefaultButton = 1;
        alert.CancelButton = 2;
        alert.WinTitle = "Veilnest";
        const QStringList captions = captionSets[n].split(';');
        RunChoice(alert, "Remove \"Projects\" from the list?;The folder will be visible again.", captionSets[n],
                  [&](fw::testing::Modal& modal) {
                      WaitActive(modal.widget);
                      EXPECT_EQ(modal.Title(), "Veilnest");
                      const QStringList texts = modal.Texts();
                      EXPECT_TRUE(texts.contains("Remove \"Projects\" from the list?"));
                      EXPECT_TRUE(texts.contains("The folder will be visible again."));
                      for (const QString& caption : captions) EXPECT_TRUE(texts.contains(caption)) << caption.toStdString();
                      // In choice mode the answer field exists but stays hidden.
                      EXPECT_FALSE(modal.widget->findChild<QLineEdit*>()->isVisible());
                      EXPECT_TRUE(app().InternalCall);  // set when the alert became active
                      SaveShot(modal.widget, QStringLiteral("alert-%1-buttons").arg(n + 1));
                      EXPECT_TRUE(modal.Click(captions.last()));
                  });
        // `ChosenButton` is the 1-based number of the clicked caption, so clicking the last of
        // three captions reports 3.
        EXPECT_EQ(alert.ChosenButton, static_cast<int>(captions.size()));
        EXPECT_TRUE(alert.AnswerText.isEmpty());
        EXPECT_EQ(fw::testing::BeepCount(), 1);
        // `InternalCall` is cleared so that the next pass checks it is set again by its own alert.
        app().InternalCall = false;
    }
}

TEST_F(AlertTest, ReturnPressesTheDefaultButtonAndEscapeTheCancelButton) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int chosen;
    };
    // Return and keypad Enter press the default button (1), and Escape and Ctrl+Period press the
    // cancel button (2).
    for (const Case& c : {Case{Qt::Key_Return, Qt::NoModifier, 1}, Case{Qt::Key_Enter, Qt::KeypadModifier, 1},
                          Case{Qt::Key_Escape, Qt::NoModifier, 2}, Case{Qt::Key_Period, Qt::ControlModifier, 2}}) {
        SCOPED_TRACE(c.key);
        AlertClass alert;
        alert.DefaultButton = 1;
        alert.CancelButton = 2;
        RunChoice(alert, "Message", "OK;Cancel", [&](fw::testing::Modal& modal) {
            fw::testing::PressKey(modal.widget, c.key, c.modifiers);
        });
        EXPECT_EQ(alert.ChosenButton, c.chosen);
    }
}

// Every alert and message box the program shows opens with the keyboard
// focus on its default button (where it asks before something that can't be
// undone, the safe answer, Cancel), else on its cancel button, else on its
// first, and that button shows its focus ring from the start: Space pressed
// at once answers with the button the user sees, as Return would.
TEST_F(AlertTest, EveryAlertOpensOnItsDefaultButtonWithItsRingAndSpacePressesIt) {
    // The program's own alert: the caption of the button pressed.
    const auto alert = [](qint32 defaultButton, qint32 cancelButton, const QString& captions) {
        return [=] {
            AlertClass alert;
            alert.DefaultButton = defaultButton;
            alert.CancelButton = cancelButton;
            alert.GetChoice(QStringLiteral("Are you sure?;This action cannot be undone."), captions);
            // The returned value is the caption at `ChosenButton - 1`, or "none" when that index
            // is outside the captions, for example when `ChosenButton` is 0.
            return captions.split(';').value(alert.ChosenButton - 1, QStringLiteral("none"));
        };
    };
    const auto dialog = [](bool action) {
        return [=] {
            fw::MessageDialog dialog;
            dialog.SetMessage(QStringLiteral("Make every item invisible at quit?"));
            dialog.ActionButton().visible = action;
            dialog.CancelButton().visible = true;
            // The dialog's result is mapped to the caption of the pressed button, and any other
            // result to "none".
            switch (dialog.ShowModal()) {
            case fw::MessageDialog::Result::ActionButton:
                return QStringLiteral("OK");
            case fw::MessageDialog::Result::CancelButton:
                return QStringLiteral("Cancel");
            default:
                return QStringLiteral("none");
            }
        };
    };
    // `opensOn` names the button that should hold the focus at opening, and `show` opens the
    // window and returns which button Space pressed. The two are compared after each pass.
    const struct {
        const char* name;
        QString opensOn;
        std::function<QString()> show;  // what Space answered
    } cases[] = {
        {"an alert before what can't be undone", "Cancel", alert(2, 2, "Remove;Cancel")},
        {"an alert with one button", "OK", alert(1, 0, "OK")},
        {"an alert with a cancel button alone", "Cancel", alert(0, 2, "Remove;Cancel")},
        {"an alert with no button of either role", "Remove", alert(0, 0, "Remove;Cancel")},
        {"a message dialog", "OK", dialog(true)},
        {"a message dialog without an action button", "Cancel", dialog(false)},
        {"the one-text message box", "OK",
         [] {
             fw::MsgBox(QStringLiteral("The settings could not be saved."));
             return QStringLiteral("OK");
         }},
        {"the exception alert", "OK",
         [] {
             Dranul_Error_Hadling::CatchAndHandleTheError(std::make_exception_ptr(std::runtime_error("lost")));
             return QStringLiteral("OK");
         }},
        {"the update found", "Download",
         [] {
             const fw::testing::UrlRecorder browser;
             const auto window = VersionCheckResultsWD::Instance();
             window->updateURL = QStringLiteral("https://example.org/veilnest/");
             window->ShowModal();
             // The update window returns nothing to inspect, so a URL caught by the recorder shows
             // that Download was the button pressed.
             return browser.Urls().isEmpty() ? QStringLiteral("none") : QStringLiteral("Download");
         }},
        {"the checking disabled", "OK",
         [this] {
             app().autocheckforupdates = false;
             VersionCheckDisableWD::Instance()->ShowModal();
             // The setting starts out false, so finding it true means Enable Checking was pressed,
             // and finding it still false means OK was.
             return app().autocheckforupdates ? QStringLiteral("Enable Checking") : QStringLiteral("OK");
         }},
    };
    int shot = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++shot;
        int ring = -1;
        // This callback is registered before `c.show()` runs below, and it runs inside that call
        // once the window opens.
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            WaitActive(modal.widget);
            QAbstractButton* button = modal.Button(c.opensOn);
            ASSERT_NE(button, nullptr);
            QWidget* focus = QApplication::focusWidget();
            const auto* focused = qobject_cast<QAbstractButton*>(focus);
            EXPECT_EQ(focus, button) << "the focus is on "
                                     << (focused != nullptr ? focused->text().toStdString()
                                         : focus != nullptr ? focus->metaObject()->className()
                                                            : "nothing");
            // The button is grabbed while it still has the focus, so the ring is in this image.
            const QImage atOpen = Grab(button);
            SaveShot(modal.widget, QStringLiteral("alert-opens-on-its-answer-%1").arg(shot));
            // Space is sent without naming a widget, so only the focus decides which button
            // answers it.
            fw::testing::PressKey(nullptr, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            EXPECT_FALSE(modal.widget->isVisible()) << "Space answered nothing";
            // The same button without the focus: what changed is its ring.
            button->clearFocus();
            // The same button is grabbed again without the focus, and the count of visibly changed
            // pixels measures the ring. That count must exceed 100 below.
            ring = PixelsChangedVisibly(atOpen, Grab(button));
        });
        EXPECT_EQ(c.show().toStdString(), c.opensOn.toStdString());
        EXPECT_GT(ring, 100) << "no focus ring shows on \"" << c.opensOn.toStdString() << "\"";
    }
}

// The answer form: the default text starts fully selected, and the length limit passed to
// `GetAnswer` cuts off typed text.
TEST_F(AlertTest, TheAnswerFormHoldsTheDefaultSelectedAndReportsTheTextForAnyButton) {
    AlertClass alert;
    alert.DefaultButton = 1;
    alert.CancelButton = 2;
    alert.InputDefault = "Untitled";
    int height = 0;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        auto* window = dynamic_cast<AlertWin*>(modal.window);
        ASSERT_NE(window, nullptr);
        WaitActive(modal.widget);
        height = window->Height();
        fw::TextField& field = window->AnswerField();
        EXPECT_TRUE(field.IsShowing());
        EXPECT_TRUE(field.HasFocus());
        EXPECT_EQ(field.Text(), "Untitled");
        EXPECT_EQ(field.SelStart(), 0);
        // The selection is 8 characters long, the length of "Untitled", so the whole default is
        // selected.
        EXPECT_EQ(field.SelLength(), 8);
        // The field sits 5 px below the message, and the buttons move to 70 px below it instead of
        // 30 to make room for the field.
        EXPECT_EQ(field.Top(), 15 + window->message(0).Height() + 5);
        EXPECT_EQ(window->Button(0).Top(), 15 + window->message(0).Height() + 70);
        SaveShot(modal.widget, QStringLiteral("alert-answer"));
        // Typing replaces the selection; the limit holds.
        fw::testing::TypeText(field.Widget(), "A new name that is far too long");
        // The limit of 10 passed to `GetAnswer` keeps only "A new name" of the typed text, and
        // typing replaced the selected default.
        EXPECT_EQ(field.Text(), "A new name");
        EXPECT_TRUE(modal.Click("Cancel"));
    });
    alert.GetAnswer("Name the folder:", "OK;Cancel", 10);
    EXPECT_EQ(alert.ChosenButton, 2);
    // The typed text is reported even though Cancel was clicked. No beep is counted for
    // `GetAnswer`.
    EXPECT_EQ(alert.AnswerText, "A new name");
    EXPECT_EQ(fw::testing::BeepCount(), 0);
    EXPECT_GT(height, 0);
}

// The icon canvas as it is drawn, on a white window.
QImage IconPixels(const QString& type) {
    AlertWin window;
    window.AlertType = type;
    window.TextSetUp("Message");
    window.ButtonsSetUp("OK", 1, 0);
    window.EnsureOpen();
    return window.Canvas1().Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(AlertTest, TheIconShowsTheApplicationIconWithTheBadgeOfItsType) {
    // No icon exists before the first alert, so this call must build it.
    ASSERT_EQ(app().AppIcon, nullptr);
    const QImage plain = IconPixels(QString());
    // The launch had not built the icon: the alert built it.
    ASSERT_NE(app().AppIcon, nullptr);
    EXPECT_EQ(plain.size(), QSize(64, 64));
    const QImage icon = app().AppIcon->ToImage();
    int opaque = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) opaque += qAlpha(icon.pixel(x, y)) == 255 ? 1 : 0;
    // More than a quarter of the 4096 pixels must be fully opaque, so the icon is actually drawn
    // and not blank.
    EXPECT_GT(opaque, 64 * 64 / 4);  // the icon is drawn, not blank

    auto quadrantDiffers = [](const QImage& a, const QImage& b, QRect r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) return true;
        return false;
    };
    // A type's badge may change only the bottom-right 32×32 quadrant; the top half and the left
    // half must match the plain icon. The lowercase "stop" gets a badge too.
    for (const QString type : {"Note", "Caution", "Stop", "stop"}) {
        SCOPED_TRACE(type.toStdString());
        const QImage badged = IconPixels(type);
        if (const QString path = testsupport::ShotPath("alert-icon-" + type + ".png"); !path.isEmpty()) {
            badged.scaled(128, 128).save(path);
        }
        EXPECT_TRUE(quadrantDiffers(plain, badged, QRect(32, 32, 32, 32)));
        EXPECT_FALSE(quadrantDiffers(plain, badged, QRect(0, 0, 64, 32)));
        EXPECT_FALSE(quadrantDiffers(plain, badged, QRect(0, 0, 32, 64)));
    }
    // An unknown type such as "Warning" draws no badge: the whole canvas matches the plain icon.
    EXPECT_FALSE(quadrantDiffers(plain, IconPixels("Warning"), QRect(0, 0, 64, 64)));
}

TEST_F(AlertTest, TheIconCanvasDrawsTheApplicationIconAlone) {
    fw::Window window(fw::Window::Kind::MovableModal);
    auto& canvas = window.Make<AppAlertIconClass>();
    // The canvas is placed on a bare movable modal window, with no text or buttons around it.
    canvas.SetBounds(10, 10, 64, 64);
    const QImage pixels = canvas.Widget()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_NE(app().AppIcon, nullptr);
    const QImage expected = app().AppIcon->ToImage();
    // Where the icon is opaque the canvas shows exactly its colours.
    EXPECT_EQ(pixels.pixel(32, 32), expected.pixel(32, 32));
}

}  // namespace
