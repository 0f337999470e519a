// The file manager bridge against a real peer: a private dbus-daemon and a small
// FileManager1 service (fake_filemanager) that records the URIs it is shown.
// URLs the desktop would open are caught by the bridge's opener seam, so
// nothing here reaches a real desktop.
#include "platform/FileManagerBridge.h"

#include "support/PrivateBus.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <csignal>

using plat::FileManagerBridge;
using RevealRoute = plat::FileManagerBridge::RevealRoute;

namespace {

using testsupport::kChildWaitMs;
using testsupport::WaitUntil;

class FakeFileManager {
public:
    ~FakeFileManager() { testsupport::StopProcess(mProcess); }

    bool Start(const QString& busAddress, const QString& recordFile, bool fail) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        mProcess.setProcessEnvironment(environment);
        QStringList args{recordFile};
        if (fail) args << QStringLiteral("--fail");
        testsupport::DieWithParent(mProcess);
        mProcess.start(QStringLiteral(FAKE_FILEMANAGER_PATH), args);
        return mProcess.waitForStarted(kChildWaitMs) && testsupport::ReadLine(mProcess) == "ready";
    }

    // A stopped file manager keeps its name on the bus, and calls to it queue
    // up unanswered, as with one that hangs.
    void Pause() { ::kill(pid_t(mProcess.processId()), SIGSTOP); }
    void Resume() { ::kill(pid_t(mProcess.processId()), SIGCONT); }

private:
    QProcess mProcess;
};

class FileManagerBridgeTest : public ::testing::Test {
protected:
    // What a reveal's end reported, and how often the ticker had fired by then.
    struct Ended {
        int calls = 0;
        RevealRoute route = RevealRoute::None;
        int ticks = 0;
    };

    void SetUp() override {
        mSavedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // Never the real session: a test starts its own bus or has none.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        mOpener.emplace([this](const QUrl& url) {
            mOpened << url;
            return mOpenerWorks;
        });
        QObject::connect(&mTicker, &QTimer::timeout, [this] {
            ++*mTicks;
            if (mOnTick) mOnTick(*mTicks);
        });
    }

    void TearDown() override {
        mOpener.reset();
        if (mSavedAddress.isNull()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else qputenv("DBUS_SESSION_BUS_ADDRESS", mSavedAddress);
    }

    bool StartFileManager(bool fail = false) {
        return mFileManager.Start(mBus.Address(), RecordFile(), fail);
    }

    // The end is recorded in state of its own: a reply that comes after the
    // test has finished must find nothing of the fixture.
    bool Reveal(const QStringList& paths) {
        mEnded = std::make_shared<Ended>();
        return FileManagerBridge::RevealItems(paths, [ended = mEnded, ticks = mTicks](RevealRoute route) {
            ++ended->calls;
            ended->route = route;
            ended->ticks = *ticks;
        });
    }
    bool WaitForEnd() {
        return WaitUntil([this] { return mEnded->calls > 0; });
    }
    // Fires every 10 ms while the event loop turns.
    void StartTicker() { mTicker.start(10); }

    QString RecordFile() const { return mScratch.FilePath(QStringLiteral("shown.txt")); }
    QStringList Recorded() const {
        QFile file(RecordFile());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QString Item(const QString& name) const { return mScratch.FilePath(name); }
    QString Folder() const { return mScratch.Path(); }

    testsupport::ScratchFolder mScratch;
    testsupport::PrivateBus mBus;
    FakeFileManager mFileManager;
    QList<QUrl> mOpened;
    bool mOpenerWorks = true;
    std::optional<FileManagerBridge::UrlOpenerOverride> mOpener;
    QByteArray mSavedAddress;
    std::shared_ptr<Ended> mEnded = std::make_shared<Ended>();
    std::shared_ptr<int> mTicks = std::make_shared<int>(0);
    std::function<void(int)> mOnTick;
    QTimer mTicker;
};

#define START_BUS_OR_SKIP() START_PRIVATE_BUS_OR_SKIP(mBus, mScratch.Path())

TEST_F(FileManagerBridgeTest, ShowItemsSendsEncodedFileUris) {
    START_BUS_OR_SKIP();
    ASSERT_TRUE(StartFileManager());
    // The scratch path has only plain characters, so the expectations spell the
    // encoding of the names out.
    const struct {
        QString name;
        QString encoded;
    } cases[] = {
        {QStringLiteral("plain.txt"), QStringLiteral("plain.txt")},
        {QStringLiteral("with space"), QStringLiteral("with%20space")},
        {QStringLiteral("\u00e9t\u00e9 \u65e5\u672c"), QStringLiteral("%C3%A9t%C3%A9%20%E6%97%A5%E6%9C%AC")},
        {QStringLiteral("hash#and?query%25"), QStringLiteral("hash%23and%3Fquery%2525")},
        {QStringLiteral(".dotted"), QStringLiteral(".dotted")},
    };
    QStringList paths, expected;
    for (const auto& c : cases) {
        paths << Item(c.name);
        expected << QStringLiteral("file://") + Folder() + u'/' + c.encoded;
    }

    EXPECT_TRUE(Reveal(paths));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(mEnded->route, RevealRoute::FileManager);
    EXPECT_EQ(Recorded(), expected);
    EXPECT_TRUE(mOpened.isEmpty()) << "no fallback when the file manager answered";
}

// A file manager that is stopped holds a call without answering. The reveal
// must come back at once and leave the event loop turning; once the file
// manager goes on, its answer still counts.
TEST_F(FileManagerBridgeTest, AFileManagerThatAnswersLateHoldsNothingUp) {
    START_BUS_OR_SKIP();
    ASSERT_TRUE(StartFileManager());
    // Late, but within the call's time however busy the machine.
    const FileManagerBridge::ReplyTimeoutOverride patient(120000);
    mFileManager.Pause();
    mOnTick = [this](int ticks) {
        if (ticks == 5) mFileManager.Resume();
    };
    StartTicker();

    EXPECT_TRUE(Reveal({Item(QStringLiteral("x"))}));
    EXPECT_EQ(mEnded->calls, 0) << "the reply is not waited for";
    EXPECT_TRUE(mOpened.isEmpty());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(mEnded->calls, 1);
    EXPECT_EQ(mEnded->route, RevealRoute::FileManager);
    EXPECT_GE(mEnded->ticks, 5) << "the file manager could only go on from the event loop";
    EXPECT_EQ(Recorded().size(), 1);
    EXPECT_TRUE(mOpened.isEmpty()) << "an answer, though late, needs no fallback";
}

TEST_F(FileManagerBridgeTest, NoReplyInTimeFallsBackToParentFolder) {
    START_BUS_OR_SKIP();
    ASSERT_TRUE(StartFileManager());
    mFileManager.Pause();
    const FileManagerBridge::ReplyTimeoutOverride timeout(200);
    StartTicker();
    const struct {
        bool openerWorks;
        RevealRoute expected;
    } cases[] = {{true, RevealRoute::ParentFolder}, {false, RevealRoute::None}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.openerWorks ? "folders open" : "nothing opens folders");
        mOpenerWorks = c.openerWorks;
        mOpened.clear();
        *mTicks = 0;
        EXPECT_TRUE(Reveal({Item(QStringLiteral("x"))}));
        EXPECT_EQ(mEnded->calls, 0) << "the reply is not waited for";
        EXPECT_TRUE(mOpened.isEmpty());
        ASSERT_TRUE(WaitForEnd());
        EXPECT_GT(mEnded->ticks, 0) << "the event loop turned while the call was out";
        EXPECT_EQ(mEnded->route, c.expected);
        EXPECT_EQ(mOpened, QList<QUrl>{QUrl::fromLocalFile(Folder())});
    }
}

TEST_F(FileManagerBridgeTest, ErrorReplyFallsBackToParentFolder) {
    START_BUS_OR_SKIP();
    ASSERT_TRUE(StartFileManager(/*fail=*/true));
    const struct {
        bool openerWorks;
        RevealRoute expected;
    } cases[] = {{true, RevealRoute::ParentFolder}, {false, RevealRoute::None}};
    int asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.openerWorks ? "folders open" : "nothing opens folders");
        mOpenerWorks = c.openerWorks;
        mOpened.clear();
        EXPECT_TRUE(Reveal({Item(QStringLiteral("a b"))}));
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(mEnded->route, c.expected);
        EXPECT_EQ(Recorded().size(), ++asked) << "the file manager was asked first";
        EXPECT_EQ(mOpened, QList<QUrl>{QUrl::fromLocalFile(Folder())});
    }
}

TEST_F(FileManagerBridgeTest, NoServiceOnBusOpensEachParentFolderOnce) {
    START_BUS_OR_SKIP();
    QDir(Folder()).mkdir(QStringLiteral("sub folder"));
    const QString sub = Item(QStringLiteral("sub folder"));
    EXPECT_TRUE(Reveal({Item(QStringLiteral("one")), Item(QStringLiteral("two")), sub + QStringLiteral("/three")}));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(mEnded->route, RevealRoute::ParentFolder);
    ASSERT_EQ(mOpened, (QList<QUrl>{QUrl::fromLocalFile(Folder()), QUrl::fromLocalFile(sub)}));
    EXPECT_EQ(mOpened.at(1).toEncoded(), QByteArray("file://") + Folder().toUtf8() + "/sub%20folder");
}

TEST_F(FileManagerBridgeTest, NoBusAtAllFallsBack) {
    EXPECT_TRUE(Reveal({Item(QStringLiteral("x"))}));
    EXPECT_EQ(mOpened, QList<QUrl>{QUrl::fromLocalFile(Folder())});
    EXPECT_EQ(mEnded->calls, 0) << "the end is told from the event loop on this route too";
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(mEnded->route, RevealRoute::ParentFolder);
}

TEST_F(FileManagerBridgeTest, BusThatWentAwayFallsBack) {
    START_BUS_OR_SKIP();
    ASSERT_TRUE(StartFileManager());
    EXPECT_TRUE(Reveal({Item(QStringLiteral("x"))}));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(mEnded->route, RevealRoute::FileManager);
    mBus.Stop();  // the bridge must not keep using its dead connection
    EXPECT_TRUE(Reveal({Item(QStringLiteral("y"))}));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(mEnded->route, RevealRoute::ParentFolder);
}

TEST_F(FileManagerBridgeTest, FailedFallbackReportsNothingSent) {
    mOpenerWorks = false;
    EXPECT_FALSE(Reveal({Item(QStringLiteral("x"))}));
    // The caller learnt it from the answer; no end follows.
    EXPECT_FALSE(WaitUntil([this] { return mEnded->calls > 0; }, 100));
}

TEST_F(FileManagerBridgeTest, RefusesEmptyAndRelativePaths) {
    EXPECT_FALSE(FileManagerBridge::RevealItems({}));
    EXPECT_FALSE(FileManagerBridge::RevealItems({QStringLiteral("relative/name")}));
    EXPECT_FALSE(FileManagerBridge::OpenItem(QString()));
    EXPECT_FALSE(FileManagerBridge::OpenItem(QStringLiteral("relative/name")));
    EXPECT_TRUE(mOpened.isEmpty());
}

TEST_F(FileManagerBridgeTest, OpenItemHandsOverFileUrl) {
    const QString path = Item(QStringLiteral("r\u00e9sum\u00e9 #1.txt"));
    EXPECT_TRUE(FileManagerBridge::OpenItem(path));
    ASSERT_EQ(mOpened.size(), 1);
    EXPECT_EQ(mOpened.at(0).toLocalFile(), path);
    EXPECT_EQ(mOpened.at(0).toEncoded(),
              QByteArray("file://") + Folder().toUtf8() + "/r%C3%A9sum%C3%A9%20%231.txt");

    mOpenerWorks = false;
    EXPECT_FALSE(FileManagerBridge::OpenItem(path));
}

TEST_F(FileManagerBridgeTest, ActivateNeedsABusOrTheDesktop) {
    // Without the seam this core-only test program has no desktop to open URLs.
    mOpener.emplace(nullptr);
    EXPECT_FALSE(FileManagerBridge::ActivateFileManager()) << "no bus, no desktop";
    START_BUS_OR_SKIP();
    EXPECT_TRUE(FileManagerBridge::ActivateFileManager()) << "a bus carries the reveal, whoever answers it";
    // A bus daemon that answers nothing is not asked anything.
    ::kill(pid_t(mBus.ProcessId()), SIGSTOP);
    EXPECT_TRUE(FileManagerBridge::ActivateFileManager());

    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    mOpener.emplace([](const QUrl&) { return true; });
    EXPECT_TRUE(FileManagerBridge::ActivateFileManager()) << "the desktop can still open folders";
}

}  // namespace
