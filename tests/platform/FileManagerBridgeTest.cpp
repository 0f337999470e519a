// The file manager bridge against a real peer: a private dbus-daemon and a small
// FileManager1 service (fake_filemanager) that records the URIs it is shown.
// URLs the desktop would open are caught by the bridge's opener seam, so
// nothing here reaches a real desktop.
#include "platform/FileManagerBridge.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <sys/prctl.h>

using plat::FileManagerBridge;
using RevealRoute = plat::FileManagerBridge::RevealRoute;

namespace {

constexpr int kWaitMs = 10000;

// Our helpers must not outlive a test program that crashes.
void dieWithParent(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Reads one line of a child's standard output, waiting at most kWaitMs.
QByteArray readLine(QProcess& process) {
    QElapsedTimer clock;
    clock.start();
    while (!process.canReadLine()) {
        const qint64 left = kWaitMs - clock.elapsed();
        if (left <= 0 || !process.waitForReadyRead(int(left))) return {};
    }
    return process.readLine().trimmed();
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(kWaitMs);
}

// A session bus of our own: no service files, so nothing is ever activated.
class PrivateBus {
public:
    ~PrivateBus() { stop(mDaemon); }

    // An empty text on success, else what went wrong.
    QString Start(const QString& folder) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty()) return QStringLiteral("dbus-daemon is not installed");
        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("can't write ") + config;
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:dir=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n")
                       .arg(folder)
                       .toUtf8());
        file.close();
        dieWithParent(mDaemon);
        mDaemon.start(program, {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                                QStringLiteral("--nofork")});
        if (!mDaemon.waitForStarted(kWaitMs)) return QStringLiteral("dbus-daemon did not start");
        mAddress = QString::fromUtf8(readLine(mDaemon));
        if (mAddress.isEmpty()) return QStringLiteral("dbus-daemon printed no address: ") + mDaemon.readAllStandardError();
        return {};
    }

    QString Address() const { return mAddress; }
    void Stop() { stop(mDaemon); }

private:
    QProcess mDaemon;
    QString mAddress;
};

class FakeFileManager {
public:
    ~FakeFileManager() { stop(mProcess); }

    bool Start(const QString& busAddress, const QString& recordFile, bool fail) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        mProcess.setProcessEnvironment(environment);
        QStringList args{recordFile};
        if (fail) args << QStringLiteral("--fail");
        dieWithParent(mProcess);
        mProcess.start(QStringLiteral(FAKE_FILEMANAGER_PATH), args);
        return mProcess.waitForStarted(kWaitMs) && readLine(mProcess) == "ready";
    }

private:
    QProcess mProcess;
};

class FileManagerBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // Never the real session: a test starts its own bus or has none.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        FileManagerBridge::SetUrlOpener([this](const QUrl& url) {
            mOpened << url;
            return mOpenerWorks;
        });
    }

    void TearDown() override {
        FileManagerBridge::SetUrlOpener({});
        if (mSavedAddress.isNull()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else qputenv("DBUS_SESSION_BUS_ADDRESS", mSavedAddress);
    }

    // Starts a private bus and points the session bus variable at it. An empty
    // text on success, else what went wrong.
    QString StartBus() {
        const QString problem = mBus.Start(mScratch.Path());
        if (problem.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", mBus.Address().toUtf8());
        return problem;
    }
    bool StartFileManager(bool fail = false) {
        return mFileManager.Start(mBus.Address(), RecordFile(), fail);
    }

    QString RecordFile() const { return mScratch.FilePath(QStringLiteral("shown.txt")); }
    QStringList Recorded() const {
        QFile file(RecordFile());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QString Item(const QString& name) const { return mScratch.FilePath(name); }
    QString Folder() const { return mScratch.Path(); }

    testsupport::ScratchFolder mScratch;
    PrivateBus mBus;
    FakeFileManager mFileManager;
    QList<QUrl> mOpened;
    bool mOpenerWorks = true;
    QByteArray mSavedAddress;
};

// Skips the test on a machine without dbus-daemon; any other trouble fails it.
#define START_BUS_OR_SKIP()                                                              \
    do {                                                                                 \
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())     \
            GTEST_SKIP() << "dbus-daemon is not installed (package dbus)";               \
        const QString problem = StartBus();                                              \
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();                         \
    } while (false)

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

    RevealRoute route = RevealRoute::None;
    EXPECT_TRUE(FileManagerBridge::RevealItems(paths, &route));
    EXPECT_EQ(route, RevealRoute::FileManager);
    EXPECT_EQ(Recorded(), expected);
    EXPECT_TRUE(mOpened.isEmpty()) << "no fallback when the file manager answered";
}

TEST_F(FileManagerBridgeTest, ErrorReplyFallsBackToParentFolder) {
    START_BUS_OR_SKIP();
    ASSERT_TRUE(StartFileManager(/*fail=*/true));
    RevealRoute route = RevealRoute::None;
    EXPECT_TRUE(FileManagerBridge::RevealItems({Item(QStringLiteral("a b"))}, &route));
    EXPECT_EQ(route, RevealRoute::ParentFolder);
    EXPECT_EQ(Recorded().size(), 1) << "the file manager was asked first";
    EXPECT_EQ(mOpened, QList<QUrl>{QUrl::fromLocalFile(Folder())});
}

TEST_F(FileManagerBridgeTest, NoServiceOnBusOpensEachParentFolderOnce) {
    START_BUS_OR_SKIP();
    QDir(Folder()).mkdir(QStringLiteral("sub folder"));
    const QString sub = Item(QStringLiteral("sub folder"));
    RevealRoute route = RevealRoute::None;
    EXPECT_TRUE(FileManagerBridge::RevealItems(
        {Item(QStringLiteral("one")), Item(QStringLiteral("two")), sub + QStringLiteral("/three")}, &route));
    EXPECT_EQ(route, RevealRoute::ParentFolder);
    EXPECT_EQ(mOpened, (QList<QUrl>{QUrl::fromLocalFile(Folder()), QUrl::fromLocalFile(sub)}));
    EXPECT_EQ(mOpened.at(1).toEncoded(), QByteArray("file://") + Folder().toUtf8() + "/sub%20folder");
}

TEST_F(FileManagerBridgeTest, NoBusAtAllFallsBack) {
    RevealRoute route = RevealRoute::FileManager;
    EXPECT_TRUE(FileManagerBridge::RevealItems({Item(QStringLiteral("x"))}, &route));
    EXPECT_EQ(route, RevealRoute::ParentFolder);
    EXPECT_EQ(mOpened, QList<QUrl>{QUrl::fromLocalFile(Folder())});
}

TEST_F(FileManagerBridgeTest, BusThatWentAwayFallsBack) {
    START_BUS_OR_SKIP();
    ASSERT_TRUE(StartFileManager());
    EXPECT_TRUE(FileManagerBridge::RevealItems({Item(QStringLiteral("x"))}));
    mBus.Stop();  // the bridge must not keep using its dead connection
    RevealRoute route = RevealRoute::None;
    EXPECT_TRUE(FileManagerBridge::RevealItems({Item(QStringLiteral("y"))}, &route));
    EXPECT_EQ(route, RevealRoute::ParentFolder);
}

TEST_F(FileManagerBridgeTest, FailedFallbackReportsNothingSent) {
    mOpenerWorks = false;
    RevealRoute route = RevealRoute::FileManager;
    EXPECT_FALSE(FileManagerBridge::RevealItems({Item(QStringLiteral("x"))}, &route));
    EXPECT_EQ(route, RevealRoute::None);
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

TEST_F(FileManagerBridgeTest, ActivateNeedsFileManagerOrDesktop) {
    // Without the seam this core-only test program has no desktop to open URLs.
    FileManagerBridge::SetUrlOpener({});
    EXPECT_FALSE(FileManagerBridge::ActivateFileManager()) << "no bus, no desktop";
    START_BUS_OR_SKIP();
    EXPECT_FALSE(FileManagerBridge::ActivateFileManager()) << "a bus without a file manager";
    ASSERT_TRUE(StartFileManager());
    EXPECT_TRUE(FileManagerBridge::ActivateFileManager());

    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    FileManagerBridge::SetUrlOpener([](const QUrl&) { return true; });
    EXPECT_TRUE(FileManagerBridge::ActivateFileManager()) << "the desktop can still open folders";
}

}  // namespace
