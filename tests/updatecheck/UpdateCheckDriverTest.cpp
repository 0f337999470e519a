/*
 * Drives the update check end to end against a VersionsServer on 127.0.0.1. The fixture points
 * VersionCheckClass's default site at that server, gives the app a fresh Cron timer and records
 * the clock before each test. Tests start checks through App::CheckVersion, answer in advance the
 * modal windows the check opens with queued AnswerNextModal callbacks, then inspect the app's
 * state (updateCheckinProgress, lastupdatecheck, autocheckforupdates, the timer's mode), the
 * addresses handed to the browser and the bytes the server received. Some cases make their own
 * server and site override per iteration; others drive the results window or a manual clock
 * directly.
 */
#include "support/DialogTestSupport.h"
#include "support/VersionsServer.h"

#include "framework/core/Date.h"
#include "framework/core/Locale.h"
#include "framework/core/Testing.h"
#include "framework/core/Thread.h"
#include "framework/ui/MessageDialog.h"
#include "model/BundlePictures.h"
#include "updatecheck/Cron.h"
#include "updatecheck/VersionCheckClass.h"
#include "updatecheck/VersionCheckDisableWD.h"
#include "updatecheck/VersionCheckEventNotificator.h"
#include "updatecheck/VersionCheckResultsWD.h"
#include "updatecheck/myVersionCheck.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>

#include <optional>

namespace {

// Fixed so the due-check cases and the timer tick do not depend on the wall clock.
constexpr double kNow = 3'900'000'000.0;  // a fixed "now" in framework date seconds

class UpdateCheckDriverTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Held in an optional so a test can re-point the site with emplace; TearDown ends it
        // before the timer and the shared teardown.
        site.emplace("127.0.0.1", server.Port(), 2000);
        app().checktimer = std::make_shared<Cron>();
        // Taken after the setup above, so any check's date is at or after it.
        start = fw::Date().TotalSeconds();
    }
    void TearDown() override {
        site.reset();
        app().checktimer.reset();
        DialogTest::TearDown();
    }

    // Starts a check the way the program does and waits until it has ended.
    void Check(VersionCheckEventNotificator* notifier, bool background) {
        app().CheckVersion(notifier, background);
        // CheckVersion raises the flag before it returns; the wait then lasts until the check has
        // ended.
        EXPECT_TRUE(app().updateCheckinProgress);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !app().updateCheckinProgress; }, 60000));
    }

    // 0 when no check has been recorded yet.
    double LastCheck() { return app().lastupdatecheck ? app().lastupdatecheck->TotalSeconds() : 0; }
    // Whether the last check's date is the clock's "now" as the check ended.
    bool CheckedJustNow() { return LastCheck() >= start && LastCheck() <= fw::Date().TotalSeconds(); }

    VersionsServer server;
    std::optional<VersionCheckClass::DefaultSiteOverride> site;
    double start = 0;
};

TEST_F(UpdateCheckDriverTest, AMenuCheckThatFindsAnUpdateShowsItsTitleAndNotesAsPlainText) {
    // The title holds markup and the notes hold CR LF pairs, TABs and a file link, to show that
    // they come out as plain text and that the link is never opened.
    server.Serve(VersionsServer::Reply(VersionsServer::File(
        "821", "https://example.org/download", "Veilnest 8.2.1 <b>is out</b>",
        "\tWhat is new:\r\n\t- Hidden items stay hidden after a rename.\r\n\t- A quicker list.\r\n"
        "\t<a href=\"file:///etc\">not a link</a>")));
    app().autocheckforupdates = true;
    fw::testing::UrlRecorder urls;
    QStringList texts;
    bool disableEnabled = false;
    // Queued before the check, because the results window opens during it and the callback runs
    // while that window is up.
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        auto* window = dynamic_cast<VersionCheckResultsWD*>(modal.window);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->Width(), 455);
        EXPECT_EQ(window->Height(), 348);
        EXPECT_EQ(window->Title(), "");
        EXPECT_EQ(window->DefaultButton(), &window->VersChecResWDokBTN);
        EXPECT_EQ(window->CancelButton(), &window->VersChecResWDcancBTN);
        EXPECT_EQ(Frame(window->UpdateText), QRect(20, 97, 415, 190));
        EXPECT_EQ(Frame(window->TitleText), QRect(96, 35, 339, 56));
        EXPECT_EQ(window->TitleText.Label()->textFormat(), Qt::PlainText);
        EXPECT_TRUE(window->UpdateText.ReadOnly());
        EXPECT_EQ(window->Canvas1.Backdrop(), UpdateIcon1());
        EXPECT_EQ(window->updateURL, "https://example.org/download");
        // Enabled here because autocheckforupdates is true; the blinking test turns it off and
        // finds the button disabled.
        disableEnabled = window->VersChecResWDdisableBTN.Enabled();
        texts = QStringList{window->TitleText.Text(), window->UpdateText.Text()};
        SaveShot(window->Widget(), "update-found");
        // Return presses the default button, which is Download here.
        fw::testing::PressKey(window->Widget(), Qt::Key_Return);
    });
    Check(nullptr, false);
    // One modal only: the results window, with no further message.
    EXPECT_EQ(fw::testing::ModalCount(), 1);
    EXPECT_TRUE(disableEnabled);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], "Veilnest 8.2.1 <b>is out</b>");
    // The text area shows each CR LF as one line break.
    EXPECT_EQ(texts[1], "What is new:\n- Hidden items stay hidden after a rename.\n- A quicker list.\n"
                        "<a href=\"file:///etc\">not a link</a>");
    // Return pressed Download: the address went to the browser unchanged.
    EXPECT_EQ(urls.Urls(), QStringList{"https://example.org/download"});
    EXPECT_TRUE(CheckedJustNow());
    // Exactly one GET of the versions file reached the server.
    EXPECT_EQ(server.request.count("GET /version_checking/versions.txt HTTP/1.1\r\n"), 1);
}

TEST_F(UpdateCheckDriverTest, MenuChecksShowTheMessageOfTheirCode) {
    struct Case {
        QByteArray reply;  // empty: no server at all
        QString message;
        QString explanation;
    };
    const std::vector<Case> cases = {
        {VersionsServer::Reply(VersionsServer::File("820")), "No new software update is available.",
         "You have the latest available version of Veilnest."},
        {VersionsServer::Reply("<html>gone</html>"), "An error occured: remote version file error.", ""},
        {QByteArray(), "An error occured while opening connection.", ""},
    };
    // Each case has its own server and site override, scoped to the iteration, so the previous
    // case's ones have ended before the next begins.
    for (const Case& c : cases) {
        VersionsServer peer;
        peer.Serve(c.reply);
        const VersionCheckClass::DefaultSiteOverride peerSite(
            "127.0.0.1", c.reply.isEmpty() ? VersionsServer::ClosedPort() : peer.Port(), 2000);
        QString message;
        QString explanation;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            ASSERT_NE(modal.dialog, nullptr);
            message = modal.dialog->Message();
            explanation = modal.dialog->Explanation();
            EXPECT_EQ(modal.dialog->ActionButton().caption, "OK");
            EXPECT_FALSE(modal.dialog->CancelButton().visible);
            modal.Click("OK");
        });
        Check(nullptr, false);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(explanation, c.explanation);
    }
    // These codes are checked against the message table directly, without a server behind them.
    EXPECT_EQ(myVersionCheck::ErrorMessage(104), "connection dropped.");
    EXPECT_EQ(myVersionCheck::ErrorMessage(100), "An error occured: Open Transport not installed.");
    EXPECT_EQ(myVersionCheck::ErrorMessage(103), "An error occured: server not found.");
    EXPECT_EQ(myVersionCheck::ErrorMessage(-1), "An error occured during connection.");
    EXPECT_EQ(myVersionCheck::ErrorMessage(105), "unknown error. (105)");
}

TEST_F(UpdateCheckDriverTest, ANotifierHearsTheOutcomeInsteadOfADialog) {
    VersionCheckEventNotificator notifier;
    QStringList events;
    std::vector<int> codes;
    notifier.EventFired = [&](const QString& name) {
        events << name;
        codes.push_back(notifier.Error);
        // The flag is down before the window that asked hears the outcome.
        EXPECT_FALSE(app().updateCheckinProgress);
    };
    // First a check against a closed port, which the notifier hears as Error with code 101.
    site.emplace("127.0.0.1", VersionsServer::ClosedPort(), 2000);
    Check(&notifier, false);
    EXPECT_EQ(fw::testing::ModalCount(), 0);

    server.Serve(VersionsServer::Reply(VersionsServer::File("900")));
    site.emplace("127.0.0.1", server.Port(), 2000);
    // A stale code, overwritten by the next outcome: codes shows 0 for it.
    notifier.Error = 77;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        // Still one event: the notifier is told only after the results window has closed.
        EXPECT_TRUE(events.size() == 1);  // not told while the window is up
        modal.Click("Later");
    });
    Check(&notifier, false);
    EXPECT_EQ(events, (QStringList{"Error", "UpdateAvailable"}));
    EXPECT_EQ(codes, (std::vector<int>{101, 0}));
}

TEST_F(UpdateCheckDriverTest, ANotifierThatIsGoneBeforeTheOutcomeIsLeftAlone) {
    // The server reads the request and never answers, so the check is still running when its
    // notifier is destroyed; the test passes if the check ends with no modal.
    server.answer = false;
    site.emplace("127.0.0.1", server.Port(), 300);
    auto notifier = std::make_unique<VersionCheckEventNotificator>();
    app().CheckVersion(notifier.get(), false);
    notifier.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app().updateCheckinProgress; }, 60000));
    EXPECT_EQ(fw::testing::ModalCount(), 0);
}

TEST_F(UpdateCheckDriverTest, AWeeklyCheckIsSilentButStillMovesTheDate) {
    server.Serve(VersionsServer::Reply(VersionsServer::File("820")));
    // A background check opens no window, yet the date of the last check is still updated.
    Check(nullptr, true);
    EXPECT_EQ(fw::testing::ModalCount(), 0);
    EXPECT_TRUE(CheckedJustNow());
}

TEST_F(UpdateCheckDriverTest, TheTimerStartsAWeeklyCheckOnlyMoreThanAWeekAfterTheLast) {
    struct Case {
        double sinceLast;
        bool running;
        bool due;
    };
    // sinceLast is how long before kNow the last check was: exactly 604800 seconds (one week) is
    // not due, 604800.5 is; a last check 100 seconds in the future is not due; a check already
    // running is never due, even 1e9 seconds later; kNow means a last check at date 0, which is
    // due.
    const std::vector<Case> cases = {{kNow, false, true},     {604800, false, false}, {604800.5, false, true},
                                     {-100, false, false},    {1e9, true, false},     {604799, false, false}};
    for (const Case& c : cases) EXPECT_EQ(Cron::CheckIsDue(kNow, kNow - c.sinceLast, c.running), c.due) << c.sinceLast;

    // A real tick: an overdue check runs in the background against the server.
    server.Serve(VersionsServer::Reply(VersionsServer::File("820")));
    // 604801 seconds before kNow, so the check is overdue as soon as the timer fires.
    app().lastupdatecheck.emplace(kNow - 604801);
    // Kept to show the same date object is updated in place, not replaced.
    const fw::Date* date = &*app().lastupdatecheck;
    {
        fw::testing::ManualClock clock;
        clock.SetDate(fw::Date(kNow));
        // Arms the timer: one millisecond short of kPeriodMs nothing starts, and the last
        // millisecond fires it.
        app().checktimer->SetMode(fw::Timer::ModeMultiple);
        clock.Advance(Cron::kPeriodMs - 1);
        EXPECT_FALSE(app().updateCheckinProgress);
        clock.Advance(1);
        EXPECT_TRUE(fw::testing::RunThreadsUntilIdle());
        EXPECT_TRUE(app().updateCheckinProgress);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !app().updateCheckinProgress; }, 60000));
    }
    EXPECT_EQ(server.connections, 1);
    // The manual clock advanced kPeriodMs ms in all from kNow, so the recorded date is kNow plus
    // kPeriodMs/1000 seconds.
    EXPECT_EQ(LastCheck(), kNow + Cron::kPeriodMs / 1000);  // the date the clock read as the check ended
    EXPECT_EQ(&*app().lastupdatecheck, date);  // the same date object, moved
    EXPECT_EQ(fw::testing::ModalCount(), 0);
    // Stops the timer so it cannot fire in a later test.
    app().checktimer->SetMode(fw::Timer::ModeOff);
}

TEST_F(UpdateCheckDriverTest, DisableCheckingTurnsTheTimerOffAndTheNoticeCanTurnItBackOn) {
    // Runs twice: closing the notice with Return leaves checking off, and Enable Checking turns it
    // back on.
    for (const bool enableAgain : {false, true}) {
        VersionsServer peer;
        peer.Serve(VersionsServer::Reply(VersionsServer::File("821")));
        const VersionCheckClass::DefaultSiteOverride peerSite("127.0.0.1", peer.Port(), 2000);
        app().autocheckforupdates = true;
        app().checktimer->SetMode(fw::Timer::ModeMultiple);
        bool noticeSeen = false;
        // Two answers queued in order: the first for the results window, the second for the notice
        // it leads to.
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            ASSERT_NE(dynamic_cast<VersionCheckResultsWD*>(modal.window), nullptr);
            modal.Click("Disable Checking");
        });
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            auto* notice = dynamic_cast<VersionCheckDisableWD*>(modal.window);
            ASSERT_NE(notice, nullptr);
            noticeSeen = true;
            // By the time the notice is up, checking is off, the timer is stopped and the results
            // window is gone, while the check itself is still in progress.
            EXPECT_FALSE(app().autocheckforupdates);
            EXPECT_EQ(app().checktimer->Mode(), fw::Timer::ModeOff);
            EXPECT_TRUE(VersionCheckResultsWD::Existing() == nullptr);
            EXPECT_TRUE(app().updateCheckinProgress);  // the check ends after the notice
            EXPECT_EQ(notice->Width(), 400);
            EXPECT_EQ(notice->Height(), 130);
            EXPECT_FALSE(notice->CloseBox());
            EXPECT_EQ(notice->VersCheckDisableWDInfo1TEXT.Text(), "Version checking disabled.");
            EXPECT_EQ(notice->ersCheckDisableWDInfo2TEXT.Text(),
                      "You can enable version checking at any time in the preferences.");
            // Escape does nothing: the notice has no cancel button.
            fw::testing::PressKey(notice->Widget(), Qt::Key_Escape);
            EXPECT_FALSE(notice->IsClosed());
            SaveShot(notice->Widget(), "checking-disabled");
            if (enableAgain) {
                modal.Click("Enable Checking");
            } else {
                fw::testing::PressKey(notice->Widget(), Qt::Key_Return);
            }
        });
        Check(nullptr, false);
        EXPECT_TRUE(noticeSeen);
        // The end state follows the notice's choice, for both the flag and the timer.
        EXPECT_EQ(app().autocheckforupdates, enableAgain);
        EXPECT_EQ(app().checktimer->Mode(), enableAgain ? fw::Timer::ModeMultiple : fw::Timer::ModeOff);
    }
    app().checktimer->SetMode(fw::Timer::ModeOff);
}

TEST_F(UpdateCheckDriverTest, TheResultsWindowBlinksItsIconAndOpensOnlyWebAddresses) {
    // With automatic checking off, the results window's Disable button is disabled.
    app().autocheckforupdates = false;
    fw::testing::ManualClock clock;
    std::shared_ptr<VersionCheckResultsWD> window = VersionCheckResultsWD::Instance();
    EXPECT_FALSE(window->VersChecResWDdisableBTN.Enabled());
    EXPECT_EQ(window->Canvas1.Backdrop(), UpdateIcon1());
    // The icon switches every 2500 ms: icon 1 still at 2499, icon 2 at 2500, icon 1 again at 5000.
    clock.Advance(2499);
    EXPECT_EQ(window->Canvas1.Backdrop(), UpdateIcon1());
    clock.Advance(1);
    EXPECT_EQ(window->Canvas1.Backdrop(), UpdateIcon2());
    clock.Advance(2500);
    EXPECT_EQ(window->Canvas1.Backdrop(), UpdateIcon1());
    window->Close();

    for (const char* address : {"http://example.org/a", "HTTPS://example.org/b?x=1"}) {
        // Accepted: http and https with a host, whatever the scheme's case.
        EXPECT_TRUE(VersionCheckResultsWD::IsWebAddress(address)) << address;
    }
    for (const char* address : {"", "file:///etc/passwd", "example.org/download", "javascript:alert(1)",
                                "http:///nohost", "https://example.org/\r\nx", "mailto:a@b.c", "smb://host/share"}) {
        EXPECT_FALSE(VersionCheckResultsWD::IsWebAddress(address)) << address;
    }

    // A download address that is no web address is not opened, and the user
    // is told in their language; the window's own captions stay English.
    fw::Locale::InstallTable({{QStringLiteral("VCLocales.kNotWebAddress"),
                               QStringLiteral("Quell'indirizzo non \u00E8 del web: non \u00E8 stato aperto.")}});
    // Puts the empty table back on every way out of the test, including a failed assertion.
    const auto english = qScopeGuard([] { fw::Locale::InstallTable({}); });
    fw::testing::UrlRecorder urls;
    // A fresh window, since the earlier one was closed.
    window = VersionCheckResultsWD::Instance();
    window->updateURL = "file:///etc/passwd";
    QString told;
    // The first answer clicks Download in the results window; the second reads the refusal notice
    // and dismisses it.
    fw::testing::AnswerNextModal([](fw::testing::Modal& modal) { EXPECT_TRUE(modal.Click("Download")); });
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        told = modal.Texts().join(' ');
        modal.Click("OK");
    });
    window->ShowModal();
    // The window closes even though nothing was opened.
    EXPECT_TRUE(window->IsClosed());
    EXPECT_TRUE(urls.Urls().isEmpty());
    EXPECT_TRUE(told.contains(QStringLiteral("Quell'indirizzo non \u00E8 del web: non \u00E8 stato aperto.")))
        << told.toStdString();
}

TEST_F(UpdateCheckDriverTest, DownloadOpensTheAddressWithoutTheWhiteSpaceAroundIt) {
    // The versions file gives the address on a line of its own between
    // indented tags: parsing takes the TABs out, not the line breaks.
    server.Serve(VersionsServer::Reply(VersionsServer::File("821", "\n\t\t https://example.org/get\r\n\t")));
    fw::testing::UrlRecorder urls;
    fw::testing::AnswerNextModal([](fw::testing::Modal& modal) { modal.Click("Download"); });
    Check(nullptr, false);
    EXPECT_EQ(urls.Urls(), QStringList{"https://example.org/get"});
    // No refusal notice appeared, so the trimmed address passed as a web address.
    EXPECT_EQ(fw::testing::ModalCount(), 1);  // no word of a refused address
}

TEST_F(UpdateCheckDriverTest, LaterAndEscapeCloseTheWindowAndChangeNothing) {
    app().autocheckforupdates = true;
    // Once with the Later button, once with Escape; each round makes its own window and recorder.
    for (const bool useKey : {false, true}) {
        fw::testing::UrlRecorder urls;
        std::shared_ptr<VersionCheckResultsWD> window = VersionCheckResultsWD::Instance();
        window->updateURL = "http://example.org/";
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            if (useKey) {
                fw::testing::PressKey(modal.widget, Qt::Key_Escape);
            } else {
                modal.Click("Later");
            }
        });
        window->ShowModal();
        EXPECT_TRUE(window->IsClosed());
        EXPECT_TRUE(urls.Urls().isEmpty());
        // Neither way turns automatic checking off.
        EXPECT_TRUE(app().autocheckforupdates);
    }
}

}  // namespace
