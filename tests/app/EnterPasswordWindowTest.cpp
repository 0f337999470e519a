/*
 * Tests the sheet that asks for a new password twice within an owner window that holds a "require
 * password" check box. Two equal entries, compared without regard to case, leave a hash in the
 * application's Password. A mismatch beeps and asks again for the second entry. A cancel, or any
 * other way of closing the sheet, keeps the old password and unticks the owner's check box.
 * RunSheet queues a modal answer before showing the sheet, and that answer drives it through Enter
 * while the sheet is up.
 */
#include "support/DialogTestSupport.h"

#include "app/EnterPasswordWindow.h"
#include "framework/ui/CheckBox.h"
#include "model/LaunchPassword.h"

#include <QLineEdit>

namespace {

// The window the sheet hangs from, with the check box that asked for it.
class OwnerWindow : public fw::Window {
public:
    // The check box gets the name EnterPasswordWindow publishes for it, and the cancel tests read
    // it back through owner->requirePassword.
    OwnerWindow() : requirePassword(*this, QStringLiteral("Require password")) {
        SetTitle(QStringLiteral("Veilnest"));
        SetBounds(100, 100, 600, 400);
        requirePassword.SetName(EnterPasswordWindow::RequirePasswordCheckBoxName());
        requirePassword.SetBounds(20, 360, 200, 20);
        // Ticked from the start, so that a cancel's untick shows up as a change.
        requirePassword.SetValue(true);
    }
    fw::CheckBox requirePassword;
};

class EnterPasswordWindowTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // A fresh owner for each test, shown active before any sheet hangs from it.
        owner = std::make_shared<OwnerWindow>();
        ShowActive(*owner);
    }

    // Shows the sheet within the owner, as the check box does; `answer` drives it.
    std::shared_ptr<EnterPasswordWindow> RunSheet(std::function<void(EnterPasswordWindow&)> answer) {
        std::shared_ptr<EnterPasswordWindow> sheet = EnterPasswordWindow::Instance();
        // The answer has to be queued before ShowModalWithin, which returns only once the sheet
        // has closed; the callback first checks that the modal it got is this sheet.
        fw::testing::AnswerNextModal([sheet, answer](fw::testing::Modal& modal) {
            EXPECT_EQ(modal.window, sheet.get());
            answer(*sheet);
        });
        sheet->ShowModalWithin(*owner);
        return sheet;
    }

    // Return goes through the sheet's default button, which the first test checks is OK, so each
    // Enter counts as one answer.
    static void Enter(EnterPasswordWindow& sheet, const QString& entry) {
        fw::testing::TypeText(sheet.PasswordFLD.Widget(), entry);
        fw::testing::PressKey(sheet.PasswordFLD.Widget(), Qt::Key_Return);
    }

    static QImage Padlock(EnterPasswordWindow& sheet) {
        // Converted to one format so the two grabs compare pixel by pixel.
        return sheet.LockIcon.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    std::shared_ptr<OwnerWindow> owner;
};

TEST_F(EnterPasswordWindowTest, TwoEqualEntriesKeepTheHashOfTheSecondNeverTheClearText) {
    // A clear-text value the sheet must replace: the Matches("old") check at the end shows it no
    // longer counts.
    app().Password = QStringLiteral("old");
    std::shared_ptr<EnterPasswordWindow> sheet = RunSheet([&](EnterPasswordWindow& s) {
        // InternalCall stays true for as long as the sheet is up.
        EXPECT_TRUE(app().InternalCall);
        EXPECT_EQ(s.StaticPassword.Text(), "Please enter the new password:");
        EXPECT_EQ(s.Title(), QString());
        EXPECT_EQ(s.Width(), 458);
        EXPECT_EQ(s.Height(), 149);
        EXPECT_EQ(s.DefaultButton(), &s.OkBtn);
        EXPECT_EQ(s.CancelButton(), &s.CancelBtn);
        EXPECT_EQ(s.OkBtn.Caption(), "OK");
        EXPECT_EQ(s.CancelBtn.Caption(), "Cancel");
        EXPECT_TRUE(s.PasswordFLD.Password());
        // Typing goes to the field whenever the sheet is the active window.
        EXPECT_EQ(s.Widget()->focusWidget(), s.PasswordFLD.Widget());
        EXPECT_EQ(Frame(s.PasswordFLD), QRect(118, 62, 311, 22));
        EXPECT_EQ(Frame(s.OkBtn), QRect(360, 109, 69, 20));
        EXPECT_EQ(Frame(s.CancelBtn), QRect(279, 109, 69, 20));
        EXPECT_EQ(Frame(s.LockIcon), QRect(23, 27, 64, 64));
        // The open padlock, kept so the picture after the first entry can be compared against it.
        const QImage open = Padlock(s);
        SaveShot(s.Widget(), "new-password-first");

        Enter(s, "Secret Word");
        // At once: the closed padlock, the second question, an empty field.
        EXPECT_EQ(s.StaticPassword.Text(), "Please re-enter the password:");
        EXPECT_TRUE(s.PasswordFLD.Text().isEmpty());
        // Between the two steps the first entry is held in clear in newpassword, and only there.
        EXPECT_EQ(s.newpassword, "Secret Word");
        EXPECT_NE(Padlock(s), open);
        SaveShot(s.Widget(), "new-password-second");

        // Differs from the first entry only in case; no beep follows, so the comparison ignores
        // case.
        Enter(s, "sECRET wORD");
    });
    EXPECT_TRUE(sheet->IsClosed());
    EXPECT_EQ(fw::testing::BeepCount(), 0);
    EXPECT_TRUE(LaunchPassword::IsHash(app().Password));
    // Searching case-insensitively covers both spellings at once, proving neither clear text
    // reached the stored value.
    EXPECT_FALSE(app().Password.contains("ecret", Qt::CaseInsensitive));
    EXPECT_TRUE(LaunchPassword::Matches("sECRET wORD", app().Password));
    EXPECT_TRUE(LaunchPassword::Matches("Secret Word", app().Password));
    EXPECT_FALSE(LaunchPassword::Matches("old", app().Password));
    // A confirmed password leaves the check box ticked.
    EXPECT_TRUE(owner->requirePassword.Value());
}

// The trailing space in "alpha " makes a mismatch. "beta" then beeps again, so the first entry is
// kept rather than replaced. "ALPHA" finally confirms it without regard to case.
TEST_F(EnterPasswordWindowTest, AMismatchBeepsAndEmptiesTheFieldAndTheFirstEntryStillCounts) {
    RunSheet([&](EnterPasswordWindow& s) {
        Enter(s, "alpha");
        Enter(s, "alpha ");
        EXPECT_EQ(fw::testing::BeepCount(), 1);
        EXPECT_TRUE(s.PasswordFLD.Text().isEmpty());
        EXPECT_EQ(s.StaticPassword.Text(), "Please re-enter the password:");
        EXPECT_FALSE(s.IsClosed());
        Enter(s, "beta");
        EXPECT_EQ(fw::testing::BeepCount(), 2);
        Enter(s, "ALPHA");
    });
    EXPECT_TRUE(LaunchPassword::Matches("alpha", app().Password));
    EXPECT_FALSE(LaunchPassword::Matches("beta", app().Password));
}

// An entry shaped like a stored hash is still hashed, never stored as it stands, so it can't be
// used to set the stored value directly.
TEST_F(EnterPasswordWindowTest, AHashLookingEntryIsHashedLikeAnyOther) {
    const QString lookalike = LaunchPassword::Hash("x");
    RunSheet([&](EnterPasswordWindow& s) {
        Enter(s, lookalike);
        Enter(s, lookalike);
    });
    EXPECT_NE(app().Password, lookalike);
    EXPECT_TRUE(LaunchPassword::Matches(lookalike, app().Password));
}

// Two empty entries clear Password to an empty string rather than storing a hash, and Matches
// accepts "" against that empty value.
TEST_F(EnterPasswordWindowTest, TwoEmptyEntriesSetAnEmptyPassword) {
    app().Password = LaunchPassword::Hash("before");
    RunSheet([&](EnterPasswordWindow& s) {
        Enter(s, "");
        Enter(s, "");
    });
    EXPECT_TRUE(app().Password.isEmpty());
    EXPECT_TRUE(LaunchPassword::Matches("", app().Password));
}

TEST_F(EnterPasswordWindowTest, CancelInEitherStepKeepsThePasswordAndUnticksTheCheckBox) {
    // Step 1 cancels with the button before any entry; step 2 cancels with Escape after the first
    // entry.
    for (int step = 1; step <= 2; ++step) {
        SCOPED_TRACE(step);
        const QString before = LaunchPassword::Hash("before");
        app().Password = before;
        // Ticked again in each round, because the previous round's cancel unticked it.
        owner->requirePassword.SetValue(true);
        std::shared_ptr<EnterPasswordWindow> sheet = RunSheet([&](EnterPasswordWindow& s) {
            if (step == 2) Enter(s, "new one");
            if (step == 1) {
                fw::testing::Click(s.CancelBtn);
            } else {
                fw::testing::PressKey(s.PasswordFLD.Widget(), Qt::Key_Escape);  // the cancel button's key
            }
        });
        EXPECT_TRUE(sheet->IsClosed());
        EXPECT_EQ(app().Password, before);
        EXPECT_FALSE(owner->requirePassword.Value());
    }
}

TEST_F(EnterPasswordWindowTest, ClosingTheSheetAnyOtherWayCountsAsCancel) {
    enum class How { DesktopClose, Quit };
    struct Case {
        const char* name;
        int step;
        How how;
    };
    // A quit ends the application object, so it comes last.
    const Case cases[] = {
        {"desktop close, first step", 1, How::DesktopClose},
        {"desktop close, second step", 2, How::DesktopClose},
        {"quit, second step", 2, How::Quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new owner in each case, with its check box ticked anew by the constructor.
        owner = std::make_shared<OwnerWindow>();
        ShowActive(*owner);
        const QString before = LaunchPassword::Hash("before");
        app().Password = before;
        std::shared_ptr<EnterPasswordWindow> sheet = RunSheet([&](EnterPasswordWindow& s) {
            Enter(s, "new one");
            if (c.step == 2) Enter(s, "new one ");  // a mismatch: still nothing confirmed
            if (c.how == How::DesktopClose) {
                // The window manager's close (Alt+F4) reaches the sheet's close event.
                s.Widget()->close();
            } else {
                // Quit succeeds while the sheet is up and ends the sheet as a cancel.
                EXPECT_TRUE(app().Quit());
            }
        });
        EXPECT_TRUE(sheet->IsClosed());
        EXPECT_EQ(app().Password, before);
        EXPECT_FALSE(owner->requirePassword.Value());
        // Closing also drops the first entry held in clear.
        EXPECT_TRUE(sheet->newpassword.isEmpty());
    }
}

// The second show reuses Instance(), yet it begins at the first question with an empty field and
// no held entry.
TEST_F(EnterPasswordWindowTest, ASheetShownAgainStartsAfresh) {
    RunSheet([&](EnterPasswordWindow& s) {
        Enter(s, "first");
        fw::testing::Click(s.CancelBtn);
    });
    RunSheet([&](EnterPasswordWindow& s) {
        EXPECT_EQ(s.StaticPassword.Text(), "Please enter the new password:");
        EXPECT_TRUE(s.PasswordFLD.Text().isEmpty());
        EXPECT_TRUE(s.newpassword.isEmpty());
        fw::testing::Click(s.CancelBtn);
    });
}

}  // namespace
