/*
 * Tests the launch password prompt by driving it as a modal dialog. Each test starts from a stored
 * password set in the fixture, shows the prompt through RunPrompt, and acts on it from inside the
 * modal's answer callback, because ShowModal returns only once the prompt has closed. Outcomes are
 * read afterwards from app().Kill, the prompt's Accepted and attempt, and the test framework's
 * beep and modal counters. A wrong entry beeps, empties the field and shakes the window on a timer
 * that a ManualClock steps. The third wrong entry, or a stored password that can't be read, closes
 * the prompt and shows an alert before the launch is refused, while Cancel, a desktop close and a
 * quit refuse it at once.
 */
#include "support/DesktopKeys.h"
#include "support/DialogTestSupport.h"
#include "support/ReaderTestSupport.h"

#include "app/Passwordwindow.h"
#include "framework/core/Testing.h"
#include "framework/ui/PushButton.h"
#include "model/LaunchPassword.h"

#include <QLineEdit>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Every test starts with the stored form of "Sesame" as the application's password.
class PasswordwindowTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Stored in its stored form rather than as clear text; the tests for old clear passwords
        // and unreadable ones overwrite it.
        app().Password = LaunchPassword::StoredForm(QStringLiteral("Sesame"));
    }

    // Shows the prompt as the launch does; `answer` drives it.
    std::shared_ptr<Passwordwindow> RunPrompt(std::function<void(Passwordwindow&)> answer) {
        // Instance gives back the same prompt until it closes, so the callback and the returned
        // pointer refer to one window.
        std::shared_ptr<Passwordwindow> prompt = Passwordwindow::Instance();
        // The answer has to be registered before ShowModal, which blocks; it runs once the modal
        // is up, so its typing, clicks and closes all happen inside the modal loop.
        fw::testing::AnswerNextModal([prompt, answer](fw::testing::Modal& modal) {
            EXPECT_EQ(modal.window, prompt.get());
            // Waiting for the dialog to be active makes the typed keys reach its field.
            WaitActive(modal.widget);
            answer(*prompt);
        });
        // Returns only after the prompt has closed, so callers check Accepted, attempt and
        // app().Kill on the returned pointer.
        prompt->ShowModal();
        return prompt;
    }

    // Types into the field, as the keyboard would, and presses Return.
    static void Enter(Passwordwindow& prompt, const QString& entry) {
        fw::testing::TypeText(prompt.PasswordFLD.Widget(), entry);
        // Return in the field presses the default button, OK.
        fw::testing::PressKey(prompt.PasswordFLD.Widget(), Qt::Key_Return);
    }
};

TEST_F(PasswordwindowTest, OpensWithItsTextsButtonsAndTheFocusInTheMaskedField) {
    RunPrompt([&](Passwordwindow& prompt) {
        EXPECT_EQ(prompt.Title(), "Veilnest");
        EXPECT_EQ(prompt.Width(), 444);
        EXPECT_EQ(prompt.Height(), 144);
        EXPECT_FALSE(prompt.CloseBox());
        EXPECT_EQ(prompt.StaticText1.Text(), "Please enter the password:");
        EXPECT_EQ(prompt.OkButton.Caption(), "OK");
        EXPECT_EQ(prompt.CancelButton.Caption(), "Cancel");
        EXPECT_EQ(prompt.DefaultButton(), &prompt.OkButton);
        // The qualified call reaches the window's cancel-button accessor rather than the
        // CancelButton member; with none set, Escape is tied to no button, as the Escape test
        // checks.
        EXPECT_EQ(prompt.fw::Window::CancelButton(), nullptr);  // Escape refuses nothing
        EXPECT_TRUE(prompt.PasswordFLD.Password());
        EXPECT_TRUE(prompt.PasswordFLD.HasFocus());
        // attempt counts wrong entries and starts at zero.
        EXPECT_EQ(prompt.attempt, 0);
        EXPECT_EQ(Frame(prompt.PasswordFLD), QRect(114, 61, 311, 22));
        EXPECT_EQ(Frame(prompt.OkButton), QRect(347, 107, 78, 20));
        EXPECT_EQ(Frame(prompt.CancelButton), QRect(266, 107, 69, 20));
        EXPECT_EQ(Frame(prompt.Canvas2), QRect(28, 26, 64, 64));
        // The padlock is drawn: its canvas is not just the window's background.
        const QImage lock = prompt.Canvas2.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The first point lies near the middle of the 64 by 64 canvas, the second in its corner.
        EXPECT_NE(lock.pixel(32, 40), lock.pixel(1, 1));
        fw::testing::TypeText(prompt.PasswordFLD.Widget(), "Ses");
        // What is typed shows as bullets only.
        auto* field = qobject_cast<QLineEdit*>(prompt.PasswordFLD.Widget());
        // displayText is what the echo mode shows, so a masked field differs from what was typed.
        EXPECT_NE(field->displayText(), "Ses");
        SaveShot(prompt.Widget(), "password-prompt");
        // "Ses" and "ame" together make the right password, so OK accepts and Kill stays false.
        fw::testing::TypeText(prompt.PasswordFLD.Widget(), "ame");
        fw::testing::Click(prompt.OkButton);
    });
    EXPECT_FALSE(app().Kill);
}

// Tab goes from the field to OK and to Cancel, and each shows that it has
// the focus. A focused Cancel must not look like the default button, which
// Return presses wherever the focus is: the default is filled in the
// highlight colour, the focus is a ring.
TEST_F(PasswordwindowTest, EachButtonShowsItsFocusAndAFocusedCancelLooksApartFromTheDefaultOk) {
    RunPrompt([&](Passwordwindow& prompt) {
        const auto look = [](const fw::PushButton& button) { return Grab(button.Widget()); };
        // The mean colour of a strip of the button's face, left of its caption.
        const auto face = [](const QImage& image) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int y = 5; y < image.height() - 5; ++y) {
                for (int x = 5; x < 9; ++x, ++n) {
                    r += qRed(image.pixel(x, y));
                    g += qGreen(image.pixel(x, y));
                    b += qBlue(image.pixel(x, y));
                }
            }
            return QColor(r / n, g / n, b / n);
        };
        // The sum of the channel differences, from 0 for equal colours up to 765.
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        ASSERT_TRUE(prompt.PasswordFLD.HasFocus());
        const QImage plainOk = look(prompt.OkButton);
        const QImage plainCancel = look(prompt.CancelButton);

        fw::testing::PressKey(prompt.PasswordFLD.Widget(), Qt::Key_Tab);
        ASSERT_TRUE(prompt.OkButton.KeyboardFocused());
        // More than 60 visibly changed pixels count as a visible focus.
        EXPECT_GT(PixelsChangedVisibly(plainOk, look(prompt.OkButton)), 60) << "the default button's focus shows";

        fw::testing::PressKey(prompt.OkButton.Widget(), Qt::Key_Tab);
        ASSERT_TRUE(prompt.CancelButton.KeyboardFocused());
        const QImage focusedCancel = look(prompt.CancelButton);
        SaveShot(prompt.Widget(), "password-prompt-cancel-focused");
        EXPECT_GT(PixelsChangedVisibly(plainCancel, focusedCancel), 60) << "Cancel's focus shows";
        // Above 120 the two faces clearly differ; below 30 at the next check, Cancel's face stays
        // as it was unfocused.
        EXPECT_GT(distance(face(look(prompt.OkButton)), face(focusedCancel)), 120)
            << "the default OK's face and the focused Cancel's look alike";
        EXPECT_LT(distance(face(plainCancel), face(focusedCancel)), 30) << "the focus leaves Cancel's face as it was";

        fw::testing::Click(prompt.CancelButton);
    });
    // Cancel refuses the launch.
    EXPECT_TRUE(app().Kill);
}

TEST_F(PasswordwindowTest, TheRightPasswordInAnyCaseOfAToZOpensAtOnce) {
    // Two letter cases of the same password must both be accepted.
    for (const QString entry : {"Sesame", "sESAME"}) {
        SCOPED_TRACE(entry.toStdString());
        std::shared_ptr<Passwordwindow> prompt = RunPrompt([&](Passwordwindow& p) { Enter(p, entry); });
        EXPECT_TRUE(prompt->IsClosed());
        EXPECT_TRUE(prompt->Accepted());
        EXPECT_FALSE(app().Kill);
        EXPECT_EQ(fw::testing::BeepCount(), 0);
        // The one modal is the prompt itself.
        EXPECT_EQ(fw::testing::ModalCount(), 1);  // no message
        // The field is emptied even after a right entry.
        EXPECT_TRUE(prompt->PasswordFLD.Text().isEmpty());
        // Reset so the next entry counts its modals from zero.
        fw::testing::ResetModalCount();
    }
}

TEST_F(PasswordwindowTest, NearMissesAreWrongEntries) {
    // Each differs from "Sesame" by a space, a missing or extra letter, or emptiness.
    for (const QString entry : {"Sesame ", " Sesame", "Sesam", "", "Séssame"}) {
        SCOPED_TRACE(entry.toStdString());
        fw::testing::ResetBeepCount();
        RunPrompt([&](Passwordwindow& p) {
            Enter(p, entry);
            // One wrong entry counts one attempt and keeps the prompt open; closing it by hand
            // counts as cancel.
            EXPECT_EQ(p.attempt, 1);
            EXPECT_FALSE(p.IsClosed());
            p.Close();
        });
        EXPECT_EQ(fw::testing::BeepCount(), 1);
        // The Close above set Kill, so it is cleared for the next entry.
        app().Kill = false;
    }
}

TEST_F(PasswordwindowTest, WrongEntriesBeepEmptyTheFieldAndShakeTheWindowBeforeTheRightOne) {
    // The timer runs only as the clock is advanced; each Advance(10) is expected to make one step
    // of the shake.
    fw::testing::ManualClock clock;
    std::shared_ptr<Passwordwindow> prompt = RunPrompt([&](Passwordwindow& p) {
        const int start = p.Left();
        Enter(p, "Open");
        EXPECT_EQ(fw::testing::BeepCount(), 1);
        EXPECT_TRUE(p.PasswordFLD.Text().isEmpty());
        EXPECT_TRUE(p.PasswordFLD.HasFocus());
        // CostanteLeft holds the left edge the shake swings around, taken when the wrong entry
        // came.
        EXPECT_EQ(p.CostanteLeft, start);
        std::vector<int> lefts;
        for (int tick = 0; tick < 11; ++tick) {
            clock.Advance(10);
            lefts.push_back(p.Left() - start);
        }
        // Ten steps alternate 10 pixels either side of the start; the eleventh tick leaves the
        // window at +10 and stops the timer, with Vibes back to zero.
        const std::vector<int> expected{-10, 10, -10, 10, -10, 10, -10, 10, -10, 10, 10};
        EXPECT_EQ(lefts, expected);
        EXPECT_EQ(p.TimerVibra1.Mode(), fw::Timer::ModeOff);
        EXPECT_EQ(p.Vibes, 0);
        const int top = p.Top();

        Enter(p, "sesame!");
        EXPECT_EQ(fw::testing::BeepCount(), 2);
        EXPECT_TRUE(p.PasswordFLD.Text().isEmpty());
        clock.Advance(200);
        // The second shake swings around the place the first left, start + 10, and ends another 10
        // to the right; the top never moves.
        EXPECT_EQ(p.Left(), start + 20);
        EXPECT_EQ(p.Top(), top);

        Enter(p, "SESAME");
    });
    EXPECT_TRUE(prompt->Accepted());
    EXPECT_FALSE(app().Kill);
    // The right entry adds no beep.
    EXPECT_EQ(fw::testing::BeepCount(), 2);
}

TEST_F(PasswordwindowTest, AWrongEntryDuringAShakeSwingsAroundTheNewPlaceAndFinishesTheSteps) {
    fw::testing::ManualClock clock;
    RunPrompt([&](Passwordwindow& p) {
        const int start = p.Left();
        Enter(p, "a");
        for (int tick = 0; tick < 3; ++tick) clock.Advance(10);
        EXPECT_EQ(p.Left(), start - 10);
        // Vibes counts the steps taken so far, three here.
        EXPECT_EQ(p.Vibes, 3);
        Enter(p, "b");
        // The new centre is where the window stood when the second entry came, not the first
        // start.
        EXPECT_EQ(p.CostanteLeft, start - 10);
        int ticks = 0;
        while (p.TimerVibra1.Mode() != fw::Timer::ModeOff && ticks < 50) {
            clock.Advance(10);
            ++ticks;
        }
        EXPECT_EQ(ticks, 8);  // seven steps still missing, then the stop
        p.Close();
    });
    // Close without a right entry refuses the launch.
    EXPECT_TRUE(app().Kill);
}

TEST_F(PasswordwindowTest, TheThirdWrongEntryShowsTheMessageAndRefusesTheLaunch) {
    QStringList alertTexts;
    bool killWhileAlertShows = false;
    std::shared_ptr<Passwordwindow> prompt = RunPrompt([&](Passwordwindow& p) {
        Enter(p, "one");
        Enter(p, "two");
        // Registered before the third entry, since the alert is a second modal opened from within
        // the first.
        fw::testing::AnswerNextModal([&](fw::testing::Modal& alert) {
            alertTexts = alert.Texts();
            alertTexts.sort();
            EXPECT_TRUE(p.IsClosed());  // the prompt went first
            // Kill is read while the alert is up, to show the refusal comes only after the
            // message.
            killWhileAlertShows = app().Kill;
            SaveShot(alert.widget, "password-refused");
            EXPECT_TRUE(alert.Click("OK"));
        });
        Enter(p, "three");
    });
    EXPECT_EQ(alertTexts,
              (QStringList{"OK", "Sorry, the password you entered is incorrect.", "The program will now quit."}));
    EXPECT_FALSE(killWhileAlertShows) << "the refusal follows the message";
    EXPECT_TRUE(app().Kill);
    EXPECT_FALSE(prompt->Accepted());
    EXPECT_EQ(prompt->attempt, 3);
    EXPECT_EQ(fw::testing::BeepCount(), 4);  // three wrong entries, and the alert's own
    // The prompt and the alert.
    EXPECT_EQ(fw::testing::ModalCount(), 2);
}

// Return held after a wrong entry is one try, however long it is held,
// however the keyboard reports its repeats and whether or not a screen
// reader listens; held at the third, it leaves the message that appears on
// screen until it is pressed again.
TEST_F(PasswordwindowTest, AReturnHeldDownIsOneTryAndLeavesTheMessageUpUntilPressedAgain) {
    // Each hold varies how the repeats are reported and whether a reader listens.
    for (const testsupport::Hold& hold : testsupport::HoldsWithAndWithoutAReader()) {
        SCOPED_TRACE(hold.Describe());
        fw::testing::ForgetKeys();  // each way starts as a program just started
        app().Kill = false;
        fw::testing::ResetModalCount();
        // A reader is made only for the holds that listen.
        std::optional<testsupport::ListeningReader> reader;
        if (hold.listening) reader.emplace();
        // The -1 values show that the callbacks never ran.
        int triesAfterTheFirstHold = -1;
        bool messageUpAfterTheHold = false;
        int killedWhileUp = -1;
        std::shared_ptr<Passwordwindow> prompt = RunPrompt([&](Passwordwindow& p) {
            const auto holdReturn = [&](const QString& entry) {
                fw::testing::TypeText(p.PasswordFLD.Widget(), entry);
                testsupport::HeldKey held(Qt::Key_Return, QStringLiteral("\r"));
                held.Press();
                held.Repeat(45, hold.repeats);
                held.Release();
                testsupport::ListeningReader::HandOn();
            };
            holdReturn(QStringLiteral("one"));
            triesAfterTheFirstHold = p.attempt;
            holdReturn(QStringLiteral("two"));
            fw::testing::TypeText(p.PasswordFLD.Widget(), QStringLiteral("three"));
            testsupport::HeldKey held(Qt::Key_Return, QStringLiteral("\r"));
            // The Return still held from the third entry repeats and is released while the alert
            // is up; the alert must stay visible through that, and only the fresh press below
            // answers it.
            fw::testing::AnswerNextModal([&](fw::testing::Modal& alert) {
                held.Repeat(45, hold.repeats);
                held.Release();
                testsupport::ListeningReader::HandOn();
                messageUpAfterTheHold = alert.widget->isVisible();
                // Stored as 0 or 1; 0 means the launch was not yet refused.
                killedWhileUp = app().Kill;
                fw::testing::PressKey(alert.widget, Qt::Key_Return);
            });
            // Only the press happens here; it brings the third wrong entry and the alert, whose
            // callback carries on the hold.
            held.Press();
            testsupport::ListeningReader::HandOn();
        });
        EXPECT_EQ(triesAfterTheFirstHold, 1);
        EXPECT_EQ(prompt->attempt, 3);
        EXPECT_TRUE(messageUpAfterTheHold);
        EXPECT_EQ(killedWhileUp, 0);
        EXPECT_TRUE(app().Kill) << "the new press answered the message";
        EXPECT_EQ(fw::testing::ModalCount(), 2);
        if (reader) {
            // A listening reader must have heard at least one key.
            EXPECT_GT(reader->Heard(), 0) << "the reader heard no key";
        }
    }
}

TEST_F(PasswordwindowTest, CancelRefusesTheLaunchAtOnceWithoutABeep) {
    std::shared_ptr<Passwordwindow> prompt = RunPrompt([&](Passwordwindow& p) {
        Enter(p, "wrong");
        // The beep from the wrong entry is cleared so that any beep from Cancel would show.
        fw::testing::ResetBeepCount();
        fw::testing::Click(p.CancelButton);
    });
    EXPECT_TRUE(prompt->IsClosed());
    EXPECT_TRUE(app().Kill);
    EXPECT_EQ(fw::testing::BeepCount(), 0);
    // Only the prompt; Cancel shows no alert.
    EXPECT_EQ(fw::testing::ModalCount(), 1);
}

TEST_F(PasswordwindowTest, EscapeDoesNothingAndAnyOtherCloseCountsAsCancel) {
    std::shared_ptr<Passwordwindow> prompt = RunPrompt([&](Passwordwindow& p) {
        fw::testing::TypeText(p.PasswordFLD.Widget(), "Sesame");
        // With no cancel button, Escape neither closes the prompt nor refuses the launch, even
        // with the right password typed.
        fw::testing::PressKey(p.PasswordFLD.Widget(), Qt::Key_Escape);
        EXPECT_FALSE(p.IsClosed());
        EXPECT_FALSE(app().Kill);
        // The desktop closes the window (a window manager's close, Alt+F4).
        p.Widget()->close();
    });
    EXPECT_TRUE(prompt->IsClosed());
    EXPECT_FALSE(prompt->Accepted());
    EXPECT_TRUE(app().Kill);
    // The field is emptied on any close.
    EXPECT_TRUE(prompt->PasswordFLD.Text().isEmpty());
}

TEST_F(PasswordwindowTest, QuittingWhileThePromptIsUpRefusesTheLaunch) {
    RunPrompt([&](Passwordwindow& p) {
        fw::testing::TypeText(p.PasswordFLD.Widget(), "Sesame");
        // Every quit participant is asked to close, as a quit does; the prompt is among them.
        for (fw::QuitParticipant* participant : app().QuitParticipants()) participant->CloseForQuit();
        EXPECT_TRUE(p.IsClosed());
    });
    EXPECT_TRUE(app().Kill);
}

TEST_F(PasswordwindowTest, AnOldClearPasswordAndAnEmptyOneStillMatch) {
    struct Case {
        QString stored, entry;
    };
    // An old clear password matches whatever its case; an empty stored password matches an empty
    // entry.
    for (const Case& c : {Case{"Sesame", "SESAME"}, Case{"", ""}}) {
        SCOPED_TRACE(c.stored.toStdString());
        app().Password = c.stored;
        std::shared_ptr<Passwordwindow> prompt = RunPrompt([&](Passwordwindow& p) { Enter(p, c.entry); });
        EXPECT_TRUE(prompt->Accepted());
        EXPECT_FALSE(app().Kill);
    }
}

// A stored password that can't be read matches nothing: the user hears why at
// the first entry, not "incorrect" after three, and where to read what to do.
TEST_F(PasswordwindowTest, AStoredPasswordThatCantBeReadIsSaidAtTheFirstEntry) {
    const QString good = LaunchPassword::StoredForm(QStringLiteral("Sesame"));
    QString prefixHit = good;
    prefixHit[3] = QLatin1Char('q');  // "$arqon2id$…": once taken for a clear password
    // The second case replaces one character of the stored form with '!'.
    for (const QString& stored : {prefixHit, good.left(40) + QStringLiteral("!") + good.mid(41)}) {
        SCOPED_TRACE(stored.toStdString());
        app().Kill = false;
        app().Password = stored;
        fw::testing::ResetModalCount();
        fw::testing::ResetBeepCount();
        QStringList alertTexts;
        std::shared_ptr<Passwordwindow> prompt = RunPrompt([&](Passwordwindow& p) {
            fw::testing::AnswerNextModal([&](fw::testing::Modal& alert) {
                alertTexts = alert.Texts();
                EXPECT_TRUE(p.IsClosed());
                EXPECT_TRUE(app().Kill);
                EXPECT_TRUE(alert.Click("OK"));
            });
            Enter(p, stored);  // not even the stored text itself
        });
        EXPECT_TRUE(alertTexts.contains("The stored password can't be read.")) << alertTexts.join(" | ").toStdString();
        EXPECT_TRUE(alertTexts.filter("\u201CThe launch password\u201D of the README").size() == 1)
            << alertTexts.join(" | ").toStdString();
        EXPECT_FALSE(prompt->Accepted());
        EXPECT_TRUE(app().Kill);
        // One entry is enough to show the message.
        EXPECT_EQ(prompt->attempt, 1);
        EXPECT_EQ(fw::testing::ModalCount(), 2);
        EXPECT_EQ(fw::testing::BeepCount(), 1) << "the alert's own";
    }
}

TEST_F(PasswordwindowTest, TheAccessorKeepsOnePromptAndMakesAFreshOneAfterItClosed) {
    std::shared_ptr<Passwordwindow> first = Passwordwindow::Instance();
    EXPECT_EQ(Passwordwindow::Instance(), first);
    first->Close();
    // Closing the prompt refuses the launch, so Kill is cleared before the next one.
    app().Kill = false;
    std::shared_ptr<Passwordwindow> second = Passwordwindow::Instance();
    EXPECT_NE(second, first);
    // A fresh prompt counts its attempts from zero.
    EXPECT_EQ(second->attempt, 0);
    second->Close();
}

}  // namespace
