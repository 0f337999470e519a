/*
 * Drives the preferences window through the PrefsTest fixture and fw::testing. Open shows the
 * window, and the update tests pass it 1. Clicks, key presses and accessibility actions go to its
 * controls. AnswerNextModal queues an answer for the next question, and ModalCount counts the
 * questions shown. Plain boxes must write their AppState setting at once. The hide-at-quit box,
 * and the clear-recents box without assistive access, must ask first. The version-check controls
 * are tested against a local VersionsServer and a manual clock, for how the window is disabled
 * during a check, the status sentences, the focus afterwards and outcomes that arrive late.
 */
#include "support/PrefsTestSupport.h"

#include "support/VersionsServer.h"
#include "framework/core/Testing.h"
#include "framework/ui/Testing.h"
#include "prefswindow/PrefsWindowTexts.h"
#include "updatecheck/VersionCheckClass.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>

#include <functional>
#include <optional>

namespace {

using fw::testing::Click;
using fw::testing::Modal;

// Pairs a box member with its setting member so that one loop can cover several options.
struct SimpleOption {
    const char* name;
    fw::CheckBox PrefsWindow::*box;
    bool AppState::*setting;
};

TEST_F(PrefsTest, EachPlainOptionFollowsItsBoxWithoutAQuestion) {
    const SimpleOption options[] = {
        {"show all at launch", &PrefsWindow::AllVisibleAtOpenCheck, &AppState::AllVisibleAtOpen},
        {"show on double click", &PrefsWindow::ShowOnDoubleClickCheck, &AppState::ShowOnDoubleClick},
        {"clear recents with access on", &PrefsWindow::ClearRecentsCheck, &AppState::ClearRecentsAtQuit},
    };
    PrefsWindow& prefs = Open();
    for (const SimpleOption& option : options) {
        SCOPED_TRACE(option.name);
        // The member pointer picks this case's box out of the open window.
        fw::CheckBox& box = prefs.*option.box;
        Click(box);
        EXPECT_TRUE(box.Value());
        // The setting must follow the click at once, with no confirmation in between.
        EXPECT_TRUE(app().*option.setting);
        Click(box);
        EXPECT_FALSE(app().*option.setting);
    }
    // A count of zero proves that no box in the loop asked a question.
    EXPECT_EQ(fw::testing::ModalCount(), 0);
}

TEST_F(PrefsTest, HideAtQuitIsConfirmedAndCancelLeavesItOff) {
    PrefsWindow& prefs = Open();
    QStringList texts;
    // The answer is queued before the click, because the click is what shows the question.
    fw::testing::AnswerNextModal([&](Modal& modal) {
        texts = modal.Texts();
        EXPECT_TRUE(modal.Click(QStringLiteral("Cancel")));
    });
    Click(prefs.AllInvisibleAtQuitCheck);
    // Cancel must leave both the box and the setting off.
    EXPECT_FALSE(prefs.AllInvisibleAtQuitCheck.Value());
    EXPECT_FALSE(app().AllInvisibleAtQuit);
    EXPECT_TRUE(texts.contains(PrefsWindowTexts::kMakeInvisibleAlertMessage())) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(PrefsWindowTexts::kMakeInvisibleAlertExplanation()));
    EXPECT_TRUE(texts.contains("OK"));

    fw::testing::AnswerNextModal([](Modal& modal) { EXPECT_TRUE(modal.Click(QStringLiteral("OK"))); });
    Click(prefs.AllInvisibleAtQuitCheck);
    EXPECT_TRUE(prefs.AllInvisibleAtQuitCheck.Value());
    EXPECT_TRUE(app().AllInvisibleAtQuit);
    // Two questions in total, one for each attempt to tick the box.
    EXPECT_EQ(fw::testing::ModalCount(), 2);

    // Reloading at the next activation finds the box ticked and asks nothing.
    prefs.RefreshControls();
    // Refreshing with the box already ticked must not ask again.
    EXPECT_EQ(fw::testing::ModalCount(), 2);

    // Unticking asks nothing, so the count stays at 2.
    Click(prefs.AllInvisibleAtQuitCheck);
    EXPECT_FALSE(app().AllInvisibleAtQuit);
    EXPECT_EQ(fw::testing::ModalCount(), 2);
}

// A box whose handler asks, ticked by a reader's Toggle or by Space, while the
// preferences window is activated again as the question goes, as the desktop
// does: the question comes once, and the box and the setting are as
// answered. Hiding everything at quit is confirmed; clearing the recent
// items without access to assistive devices is refused with an offer. That
// activation loads nothing: the recent-items box is unticked and its setting
// off before its question shows, so a load would find every box as it is and
// show no message, and what it would change is the status line, had a check
// ended in the background since the last load. The next activation loads it.
TEST_F(PrefsTest, ABoxThatAsksAsksOnceThoughTheWindowIsActivatedAsTheQuestionGoes) {
    PrefsWindow& prefs = Open();
    // A second window, used later to take the activation away so the preferences window can be
    // activated again.
    auto other = std::make_shared<fw::Window>();
    other->SetBounds(400, 400, 200, 100);
    // Ticks the box through the accessibility toggle action, the way a screen reader does.
    const auto toggle = [](fw::CheckBox& box) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(box.Widget());
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->actionInterface(), nullptr);
        node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    // Ticks the box the keyboard way: focus first, then Space.
    const auto space = [](fw::CheckBox& box) {
        box.SetFocus();
        fw::testing::PressKey(box.Widget(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    };
    // The access field set to false runs the case without assistive access. The recent-items cases
    // expect the box unticked whichever answer is given.
    const struct {
        const char* name;
        fw::CheckBox PrefsWindow::*box;
        bool AppState::*setting;
        bool access;
        std::function<void(fw::CheckBox&)> tick;
        QString answer;
        bool ticked;
    } cases[] = {
        {"hide at quit, Toggle, OK", &PrefsWindow::AllInvisibleAtQuitCheck, &AppState::AllInvisibleAtQuit, true, toggle,
         "OK", true},
        {"hide at quit, Toggle, Cancel", &PrefsWindow::AllInvisibleAtQuitCheck, &AppState::AllInvisibleAtQuit, true,
         toggle, "Cancel", false},
        {"hide at quit, Space, OK", &PrefsWindow::AllInvisibleAtQuitCheck, &AppState::AllInvisibleAtQuit, true, space,
         "OK", true},
        {"hide at quit, Space, Cancel", &PrefsWindow::AllInvisibleAtQuitCheck, &AppState::AllInvisibleAtQuit, true,
         space, "Cancel", false},
        {"recent items without access, Toggle", &PrefsWindow::ClearRecentsCheck, &AppState::ClearRecentsAtQuit, false,
         toggle, "Open System Preferences", false},
        {"recent items without access, Space", &PrefsWindow::ClearRecentsCheck, &AppState::ClearRecentsAtQuit, false,
         space, "Cancel", false},
    };
    // The opener is replaced with one that does nothing, so the "Open System Preferences" answer
    // opens nothing during the test.
    const AssistiveAccess::SettingsOpenerOverride opener([](const QVariantList&) {});
    // Each case moves the last-check time one day on (10 March, then 11 March, and so on), so a
    // load would always change the status line.
    int day = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The weekly check ran in the background, which tells no window.
        const QString status = prefs.CheckStatusInfo.Text();
        // Changed behind the window's back; only a load would show the new time.
        app().lastupdatecheck = fw::Date::FromDateTime(QDateTime(QDate(2024, 3, 9).addDays(++day), QTime(14, 5)));
        std::optional<AssistiveAccess::UIEnabledOverride> access;
        // Only the no-access cases switch access off, and only for that iteration.
        if (!c.access) access.emplace(false);
        fw::CheckBox& box = prefs.*c.box;
        // Each case relies on the previous one having unticked the box and cleared its setting.
        ASSERT_FALSE(box.Value());
        ASSERT_FALSE(app().*c.setting);
        // The count is reset so that each case can expect exactly one question.
        fw::testing::ResetModalCount();
        bool answered = false;
        // While answering, the handler activates the preferences window again and waits until it
        // is active, reproducing the desktop's reactivation during the question.
        fw::testing::AnswerNextModal([&](Modal& modal) {
            EXPECT_TRUE(modal.Click(c.answer));
            prefs.Widget()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(prefs.Widget(), 60000));
            answered = true;
        });
        c.tick(box);
        // Waits both for the answer and for the question to close, since the tick may return
        // before either happens.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; }, 60000));
        RunPosted();
        EXPECT_EQ(fw::testing::ModalCount(), 1) << "the question came again";
        EXPECT_EQ(box.Value(), c.ticked);
        EXPECT_EQ(app().*c.setting, c.ticked);
        // An unchanged status line proves that the activation during the question loaded nothing.
        EXPECT_EQ(prefs.CheckStatusInfo.Text().toStdString(), status.toStdString())
            << "loaded while the question was up";
        // Unticked again for the next case; that asks nothing.
        box.SetValue(false);
        // Setting the value in code must clear the setting without asking anything.
        EXPECT_FALSE(app().*c.setting);
        ASSERT_NO_FATAL_FAILURE(ShowActive(*other));
        prefs.Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(prefs.Widget(), 60000));
        // After the other window has been in front, the next activation must load the status line
        // and show the new time.
        EXPECT_NE(prefs.CheckStatusInfo.Text(), status) << "an activation loads the status line";
        EXPECT_EQ(fw::testing::ModalCount(), 1);
    }
    other->Close();
}

TEST_F(PrefsTest, TheWindowOpensWithEveryOptionTickedAndNoQuestion) {
    // The chained assignment switches all four settings on before the window opens.
    app().AllVisibleAtOpen = app().AllInvisibleAtQuit = app().ShowOnDoubleClick = app().ClearRecentsAtQuit = true;
    PrefsWindow& prefs = Open();
    EXPECT_TRUE(prefs.AllVisibleAtOpenCheck.Value());
    EXPECT_TRUE(prefs.AllInvisibleAtQuitCheck.Value());
    EXPECT_TRUE(prefs.ShowOnDoubleClickCheck.Value());
    EXPECT_TRUE(prefs.ClearRecentsCheck.Value());
    EXPECT_EQ(fw::testing::ModalCount(), 0);
}

TEST_F(PrefsTest, WithoutAccessClearingRecentsIsRefusedWithAnOfferToOpenTheSettings) {
    // Assistive access stays off for the whole test.
    const AssistiveAccess::UIEnabledOverride access(false);
    int opened = 0;
    // Counts how often the settings opener is asked for, and expects it to get no parameters.
    const AssistiveAccess::SettingsOpenerOverride opener([&](const QVariantList& parameters) {
        EXPECT_TRUE(parameters.isEmpty());
        ++opened;
    });
    PrefsWindow& prefs = Open();
    for (const QString& answer : {QStringLiteral("Open System Preferences"), QStringLiteral("Cancel")}) {
        SCOPED_TRACE(answer.toStdString());
        bool untickedFirst = false;
        fw::testing::AnswerNextModal([&](Modal& modal) {
            // Checked inside the handler: the box must already be unticked when the question
            // shows.
            untickedFirst = !prefs.ClearRecentsCheck.Value();
            EXPECT_TRUE(modal.Texts().contains(PrefsWindowTexts::kUIElementsAlert()));
            EXPECT_TRUE(modal.Click(answer));
        });
        Click(prefs.ClearRecentsCheck);
        EXPECT_TRUE(untickedFirst);
        EXPECT_FALSE(prefs.ClearRecentsCheck.Value());
        EXPECT_FALSE(app().ClearRecentsAtQuit);
    }
    // Only the "Open System Preferences" answer may open the settings, so exactly once.
    EXPECT_EQ(opened, 1);
}

TEST_F(PrefsTest, AccessSwitchedOffTurnsTheOptionOffAtActivationWithOneMessage) {
    app().ClearRecentsAtQuit = true;
    PrefsWindow& prefs = Open();
    EXPECT_TRUE(prefs.ClearRecentsCheck.Value());

    // Access is switched off only after the window has opened with the option ticked.
    const AssistiveAccess::UIEnabledOverride access(false);
    QStringList texts;
    fw::testing::AnswerNextModal([&](Modal& modal) {
        texts = modal.Texts();
        EXPECT_TRUE(modal.Click(QStringLiteral("OK")));
    });
    // Another window comes in front, then the preferences window again.
    auto other = std::make_shared<fw::Window>();
    other->SetBounds(400, 400, 200, 100);
    ShowActive(*other);
    prefs.Show();
    prefs.Widget()->activateWindow();
    (void)QTest::qWaitFor([] { return fw::testing::ModalCount() > 0; }, 60000);
    EXPECT_TRUE(texts.contains(PrefsWindowTexts::kUIElementsWasDisabledAlert())) << texts.join('|').toStdString();
    EXPECT_FALSE(app().ClearRecentsAtQuit);
    EXPECT_FALSE(prefs.ClearRecentsCheck.Value());
    // The activation must produce exactly one message.
    EXPECT_EQ(fw::testing::ModalCount(), 1);
}

TEST_F(PrefsTest, TheAutomaticCheckBoxShowsAndSetsTheSetting) {
    app().autocheckforupdates = true;
    PrefsWindow& prefs = Open(1);
    EXPECT_TRUE(prefs.EnableVersionCheckBox.Value());
    Click(prefs.EnableVersionCheckBox);
    EXPECT_FALSE(app().autocheckforupdates);
    Click(prefs.EnableVersionCheckBox);
    EXPECT_TRUE(app().autocheckforupdates);
}

TEST_F(PrefsTest, TheStatusLineTellsWhenTheLastCheckRan) {
    const QDateTime when(QDate(2024, 3, 9), QTime(14, 5));
    app().lastupdatecheck = fw::Date::FromDateTime(when);
    PrefsWindow& prefs = Open(1);
    const QLocale locale;
    // The expected text uses the current locale's short time and long date, so the test holds in
    // any locale.
    EXPECT_EQ(prefs.CheckStatusInfo.Text(), "Status: version checking was last run at " +
                                                locale.toString(when.time(), QLocale::ShortFormat) + " on " +
                                                locale.toString(when.date(), QLocale::LongFormat) + ".");
    // A date of 0 stands for a check that has never run.
    app().lastupdatecheck = fw::Date(0);
    prefs.RefreshControls();
    EXPECT_EQ(prefs.CheckStatusInfo.Text(), "Status: never run.");
}

TEST_F(PrefsTest, EveryOutcomeHasItsSentence) {
    const struct {
        const char* name;
        qint32 code;
        const char* text;
    } cases[] = {
        {"UpdateAvailable", 0, "a new version is available!"},
        {"Error", -1, "An error occured during connection."},
        {"Error", 0, "No new software update is available."},
        {"Error", 1, "An error occured: remote version file error."},
        {"Error", 100, "An error occured: Open Transport not installed."},
        {"Error", 101, "An error occured while opening connection."},
        {"Error", 103, "An error occured: server not found."},
        {"Error", 104, "connection dropped."},
        {"Error", 42, "unknown error. (42)"},
        {"Error", -5, "unknown error. (-5)"},
    };
    // Told the way a check tells the window.
    PrefsWindow& prefs = Open(1);
    // Outcomes are fed in directly: the code is set first, and then the event is fired by name.
    VersionCheckEventNotificator& notifier = prefs.PrefsCVEvent();
    for (const auto& c : cases) {
        // "Error" with code 0 reads as no update available, and codes outside the table show their
        // number, as with 42 giving "unknown error. (42)".
        notifier.Error = c.code;
        notifier.FireEvent(c.name);
        EXPECT_EQ(prefs.CheckStatusInfo.Text(), QStringLiteral("Status: ") + c.text) << c.code;
    }
}

TEST_F(PrefsTest, CheckNowDisablesTheWindowUntilTheOutcomeArrives) {
    // A server that trickles a byte every 50 ms, for longer than a check may
    // last, keeps the window disabled only until the check's deadline. The
    // check's time-out and deadline run on the test's clock: 300 ms pass
    // after each byte, well within the time-out.
    fw::testing::ManualClock clock;
    // The deadline runs on the manual clock, not on real time.
    constexpr int kDeadlineMs = 1500;
    VersionsServer trickle;
    const QByteArray reply = VersionsServer::Reply(VersionsServer::File("821"));
    // A hundred one-byte chunks 50 ms apart take about 5000 ms, longer than the deadline, and the
    // connection is kept open.
    for (int i = 0; i < 100; ++i) trickle.chunks.push_back({reply.mid(i, 1), 50});
    trickle.closeAfter = false;
    const struct {
        quint16 port;
        const char* status;
        bool trickles;
    } cases[] = {
        {VersionsServer::ClosedPort(), "Status: An error occured while opening connection.", false},
        {trickle.Port(), "Status: An error occured during connection.", true},
    };
    PrefsWindow& prefs = Open(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Points the check at the local port for this case. The closed port fails at once with an
        // error opening the connection.
        const VersionCheckClass::DefaultSiteOverride site(QStringLiteral("127.0.0.1"), c.port, 800, kDeadlineMs);
        Click(prefs.CheckVersionButton);
        EXPECT_FALSE(prefs.CheckVersionButton.Enabled());
        EXPECT_FALSE(prefs.GeneralButton.Enabled());
        EXPECT_FALSE(prefs.EnableVersionCheckBox.Enabled());
        EXPECT_TRUE(prefs.CheckVersionWheel.IsShowing());

        if (c.trickles) {
            // After each new byte the clock moves on by at most 300 ms, stopping at 1499 ms (300,
            // 300, 300, 300 and then 299).
            for (int passed = 0; passed < kDeadlineMs - 1;) {
                const qsizetype sent = trickle.sent;
                ASSERT_TRUE(QTest::qWaitFor([&] { return trickle.sent > sent; }, 60000));
                const int step = std::min(300, kDeadlineMs - 1 - passed);
                clock.Advance(step);
                passed += step;
            }
            QCoreApplication::processEvents();
            // One millisecond before the deadline, the window must still be disabled.
            EXPECT_FALSE(prefs.CheckVersionButton.Enabled()) << "enabled before the deadline";
            // This last millisecond reaches the deadline, which ends the check with the connection
            // error.
            clock.Advance(1);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return prefs.CheckVersionButton.Enabled(); }, 60000));
        EXPECT_TRUE(prefs.UpdatesButton.Enabled());
        EXPECT_FALSE(prefs.CheckVersionWheel.IsShowing());
        EXPECT_EQ(prefs.CheckStatusInfo.Text(), c.status);
    }
    EXPECT_EQ(fw::testing::ModalCount(), 0);
}

// The window has no default button: Return and Enter press the focused one,
// as Space does. The check disables every control, which takes the focus
// away; when it ends, the focus is back on Check Now, with its ring.
TEST_F(PrefsTest, ReturnEnterOrSpacePressCheckNowAndTheFocusComesBackWhenTheCheckEnds) {
    // A closed port ends each check quickly with an error opening the connection.
    const VersionCheckClass::DefaultSiteOverride site(QStringLiteral("127.0.0.1"), VersionsServer::ClosedPort(), 800);
    PrefsWindow& prefs = Open(1);
    const struct {
        const char* name;
        Qt::Key key;
        const char* text;
    } keys[] = {{"Return", Qt::Key_Return, "\r"}, {"Enter", Qt::Key_Enter, "\r"}, {"Space", Qt::Key_Space, " "}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        prefs.EnableVersionCheckBox.SetFocus();
        // Tab from the automatic-check box must move the focus to Check Now.
        fw::testing::PressKey(nullptr, Qt::Key_Tab);
        ASSERT_TRUE(prefs.CheckVersionButton.KeyboardFocused());
        const bool ticked = prefs.EnableVersionCheckBox.Value();
        // Enter is the keypad key, so it is sent with the keypad modifier.
        fw::testing::PressKey(nullptr, k.key, k.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier,
                              QString::fromLatin1(k.text));
        EXPECT_FALSE(prefs.CheckVersionButton.Enabled()) << "the key did not press Check Now";
        // Disabling the button takes its focus away.
        EXPECT_FALSE(prefs.CheckVersionButton.HasFocus());
        ASSERT_TRUE(QTest::qWaitFor([&] { return prefs.CheckVersionButton.Enabled(); }, 60000));
        EXPECT_EQ(prefs.CheckStatusInfo.Text(), "Status: An error occured while opening connection.");
        EXPECT_TRUE(prefs.CheckVersionButton.KeyboardFocused()) << "the focus did not come back to Check Now";
        // The key must press Check Now and leave the box as it was.
        EXPECT_EQ(prefs.EnableVersionCheckBox.Value(), ticked);
        // Cleared so the next key's status line must come from its own check.
        prefs.CheckStatusInfo.SetText(QString());
    }
    EXPECT_EQ(fw::testing::ModalCount(), 0);
}

TEST_F(PrefsTest, AnUpdateFoundAfterChecksWereSwitchedOffUnticksTheBox) {
    VersionsServer server;
    server.Serve(VersionsServer::Reply(VersionsServer::File("821")));
    const VersionCheckClass::DefaultSiteOverride site(QStringLiteral("127.0.0.1"), server.Port(), 3000);
    app().autocheckforupdates = true;
    PrefsWindow& prefs = Open(1);
    // Two questions are queued in order: the first is answered Disable Checking, the second OK.
    fw::testing::AnswerNextModal([](Modal& modal) { EXPECT_TRUE(modal.Click(QStringLiteral("Disable Checking"))); });
    fw::testing::AnswerNextModal([](Modal& modal) { EXPECT_TRUE(modal.Click(QStringLiteral("OK"))); });
    Click(prefs.CheckVersionButton);
    (void)QTest::qWaitFor([&] { return prefs.CheckVersionButton.Enabled(); }, 60000);
    EXPECT_EQ(fw::testing::ModalCount(), 2);
    // The update found after checks were switched off unticks both the setting and the box.
    EXPECT_FALSE(app().autocheckforupdates);
    EXPECT_FALSE(prefs.EnableVersionCheckBox.Value());
    EXPECT_EQ(prefs.CheckStatusInfo.Text(), "Status: a new version is available!");
}

TEST_F(PrefsTest, AnOutcomeAfterTheWindowClosedIsDropped) {
    // The server stays silent, so the outcome comes after the window has gone.
    VersionsServer server;
    // The server never answers, so the check can only end by timing out.
    server.answer = false;
    const VersionCheckClass::DefaultSiteOverride site(QStringLiteral("127.0.0.1"), server.Port(), 300);
    PrefsWindow& prefs = Open(1);
    VersionCheckEventNotificator& notifier = prefs.PrefsCVEvent();
    Click(prefs.CheckVersionButton);
    prefs.Close();
    // Closing the window fires no outcome event.
    EXPECT_FALSE(notifier.EventFired);
    EXPECT_EQ(app().PrefsWin(), nullptr);
    // Waits for the check to end in the background after the window has gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app().updateCheckinProgress; }, 60000));
    // No question appears, so the late outcome is dropped.
    EXPECT_EQ(fw::testing::ModalCount(), 0);
}

}  // namespace
