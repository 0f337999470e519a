/*
 * Tests the reveal and open request chains of AEFinder with every outgoing request caught by a
 * send hook, and the desktop path with URLs caught by an opener override. SetUp removes the
 * session bus address and installs the opener, so requests that go to the desktop land in mOpened
 * instead. RecordSends installs a hook that records each request and refuses only the one whose
 * code matches, which lets a test stop a chain at any step. TearDown drops both overrides before
 * putting the bus address back.
 */
#include "model/AEFinder.h"

#include "framework/core/Exceptions.h"
#include "platform/FileManagerBridge.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Chain = void (AEFinder::*)(const fw::FolderItemPtr&);

// Joins class and ID with a '/', so every code holds a slash and the empty `failing` string
// matches none of them.
QByteArray codeOf(const AEFinder::AppleEvent& event) {
    return event.eventClass + '/' + event.eventID;
}

class AEFinderTest : public ::testing::Test {
protected:
    // The bus address is saved here so TearDown can restore it. The opener reports success as
    // mOpenerWorks, so a test flips that field to make the desktop refuse.
    void SetUp() override {
        // Nothing may reach a real desktop or session bus from here.
        mSavedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        mOpener.emplace([this](const QUrl& url) {
            mOpened << url;
            return mOpenerWorks;
        });
    }
    void TearDown() override {
        mSendHook.reset();
        mOpener.reset();
        // The variable is put back only if it was set before the test, because qgetenv gives a
        // null array for an unset one.
        if (!mSavedAddress.isNull()) qputenv("DBUS_SESSION_BUS_ADDRESS", mSavedAddress);
    }

    // Records every request; the one with code `failing` is refused.
    void RecordSends(const QByteArray& failing) {
        mSendHook.reset();
        // The request is recorded before it is answered, so a refused request still shows up in
        // mSent.
        mSendHook.emplace([this, failing](const AEFinder::AppleEvent& event) {
            mSent.push_back(event);
            return codeOf(event) != failing;
        });
    }
    QList<QByteArray> SentCodes() const {
        QList<QByteArray> codes;
        for (const auto& event : mSent) codes << codeOf(event);
        return codes;
    }

    testsupport::ScratchFolder mScratch;
    std::vector<AEFinder::AppleEvent> mSent;
    QList<QUrl> mOpened;
    bool mOpenerWorks = true;
    std::optional<AEFinder::SendHookOverride> mSendHook;
    std::optional<plat::FileManagerBridge::UrlOpenerOverride> mOpener;
    QByteArray mSavedAddress;
};

// Each chain sends its requests in order and stops at the first refusal, so the refused request is
// the last one recorded. Sent is true only when none was refused. For example, in "reveal, show
// refused" activate and show go out, select never does, and Sent stays false.
TEST_F(AEFinderTest, ChainStopsAtFirstRefusedRequest) {
    const struct {
        const char* name;
        Chain chain;
        QByteArray failing;
        QList<QByteArray> expectedSends;
        bool expectedSent;
    } cases[] = {
        {"reveal, all out", &AEFinder::RevealInFinder, "", {"misc/actv", "misc/mvis", "misc/slct"}, true},
        {"reveal, activate refused", &AEFinder::RevealInFinder, "misc/actv", {"misc/actv"}, false},
        {"reveal, show refused", &AEFinder::RevealInFinder, "misc/mvis", {"misc/actv", "misc/mvis"}, false},
        {"reveal, select refused", &AEFinder::RevealInFinder, "misc/slct",
         {"misc/actv", "misc/mvis", "misc/slct"}, false},
        {"open, all out", &AEFinder::OpenInFinder, "", {"misc/actv", "aevt/odoc"}, true},
        {"open, activate refused", &AEFinder::OpenInFinder, "misc/actv", {"misc/actv"}, false},
        {"open, open refused", &AEFinder::OpenInFinder, "aevt/odoc", {"misc/actv", "aevt/odoc"}, false},
    };
    // One item serves every case, while mSent and the hook are renewed for each case so their
    // records do not run together.
    const auto item = fw::FolderItem::FromPath(mScratch.FilePath(QStringLiteral("item")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mSent.clear();
        RecordSends(c.failing);
        AEFinder finder;
        ASSERT_FALSE(finder.Sent);
        (finder.*c.chain)(item);
        EXPECT_EQ(SentCodes(), c.expectedSends);
        EXPECT_EQ(finder.Sent, c.expectedSent);
        for (const auto& event : mSent) {
            // Only activate goes without the item.
            EXPECT_EQ(event.directObject, codeOf(event) == "misc/actv" ? nullptr : item) << codeOf(event).data();
        }
    }
}

// A null item throws before any request is built, so nothing is recorded and Sent stays false.
TEST_F(AEFinderTest, NilItemRaisesBeforeAnythingGoesOut) {
    RecordSends("");
    AEFinder finder;
    EXPECT_THROW(finder.RevealInFinder(nullptr), fw::NilObjectException);
    EXPECT_THROW(finder.OpenInFinder(nullptr), fw::NilObjectException);
    EXPECT_TRUE(mSent.empty());
    EXPECT_FALSE(finder.Sent);
}

// Through the desktop itself: no session bus here, so a reveal opens the
// item's folder and an open hands over the item's own URL.
TEST_F(AEFinderTest, RequestsReachTheDesktop) {
    // The accented letter and the space make the test check that the URL comes from
    // QUrl::fromLocalFile and is not built by hand.
    const QString path = mScratch.FilePath(QStringLiteral("h\u00e9 llo"));
    const auto item = fw::FolderItem::FromPath(path);

    AEFinder open;
    open.OpenInFinder(item);
    EXPECT_TRUE(open.Sent);
    EXPECT_EQ(mOpened, QList<QUrl>{QUrl::fromLocalFile(path)});

    mOpened.clear();
    AEFinder reveal;
    reveal.RevealInFinder(item);
    EXPECT_TRUE(reveal.Sent);
    // A reveal opens the scratch folder that holds the item, not the item itself.
    EXPECT_EQ(mOpened, QList<QUrl>{QUrl::fromLocalFile(mScratch.Path())});

    // When the opener returns false, the reveal reports that nothing was sent.
    mOpenerWorks = false;
    AEFinder failing;
    failing.RevealInFinder(item);
    EXPECT_FALSE(failing.Sent);
}

}  // namespace
