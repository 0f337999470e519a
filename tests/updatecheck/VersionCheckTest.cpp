#include "support/VersionsServer.h"

#include "app/MakerSite.h"
#include "framework/core/TCPSocket.h"
#include "updatecheck/BgVersionCheckThread.h"
#include "updatecheck/CheckSocket.h"
#include "updatecheck/Cron.h"
#include "updatecheck/TimerOut.h"
#include "updatecheck/VersionCheckClass.h"
#include "updatecheck/VersionsReply.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <memory>
#include <vector>

namespace {

struct Outcomes {
    std::vector<int> codes;
    int updates = 0;
    int count() const { return static_cast<int>(codes.size()) + updates; }
};

class RecordingCheck : public VersionCheckClass {
public:
    explicit RecordingCheck(Outcomes& outcomes) : mOutcomes(outcomes) {
        productName = "Veilnest";
        productVersion = "820";
        productLocalization = "English";
        productTag = "veilnest";
    }

    using VersionCheckClass::FillInSiteDefaults;

protected:
    void doError(qint32 code) override { mOutcomes.codes.push_back(code); }
    void doUpdateAvailable() override { ++mOutcomes.updates; }

private:
    Outcomes& mOutcomes;
};

class VersionCheckTest : public ::testing::Test {
protected:
    // Starts a check against the local server and waits for its outcome.
    std::shared_ptr<RecordingCheck> Run(quint16 port, int timeoutMs = 3000, const QString& host = "127.0.0.1") {
        auto check = std::make_shared<RecordingCheck>(outcomes);
        check->siteHost = host;
        check->sitePort = port;
        check->siteTimeout = timeoutMs;
        check->checkDeadline = deadlineMs;
        QElapsedTimer clock;
        clock.start();
        check->CheckForUpdate();
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcomes.count() > 0; }, 15000));
        elapsedMs = clock.elapsed();
        // Long enough for a second outcome, were one to come.
        QTest::qWait(std::min(timeoutMs, 400) + 50);
        return check;
    }

    Outcomes outcomes;
    VersionsServer server;
    qint32 deadlineMs = 0;  // 0: the check's default
    qint64 elapsedMs = 0;   // from the start of the last Run to its outcome
};

// The check's timers, connection and thread handle their own events: an
// owner can't set a handler that would replace them.
template <typename T>
concept OwnerSetsAction = requires(T& timer) { timer.OnAction = nullptr; };
template <typename T>
concept OwnerSetsSocketEvents = requires(T& socket) {
    socket.OnConnected = nullptr;
    socket.OnDataAvailable = nullptr;
    socket.OnError = nullptr;
};
template <typename T>
concept OwnerSetsRun = requires(T& thread) { thread.OnRun = nullptr; };

TEST(VersionCheckEventsTest, TheCheckKeepsItsOwnEventsToItself) {
    EXPECT_FALSE(OwnerSetsAction<Cron>);
    EXPECT_FALSE(OwnerSetsAction<TimerOut>);
    EXPECT_FALSE(OwnerSetsSocketEvents<CheckSocket>);
    EXPECT_FALSE(OwnerSetsRun<BgVersionCheckThread>);
    EXPECT_TRUE(OwnerSetsSocketEvents<fw::TCPSocket>);
}

TEST_F(VersionCheckTest, SendsExactlyTheFourRequestLines) {
    server.Serve(VersionsServer::Reply(VersionsServer::File("820")));
    Run(server.Port());
    EXPECT_EQ(server.request,
              "GET /version_checking/versions.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              "User-Agent: Veilnest/820 (English)\r\n\r\n");
}

TEST_F(VersionCheckTest, ANewerVersionIsAnUpdateWithItsResultsAndTheSameVersionIsCodeZero) {
    server.Serve(VersionsServer::Reply(VersionsServer::File("821")));
    std::shared_ptr<RecordingCheck> check = Run(server.Port());
    EXPECT_EQ(outcomes.updates, 1);
    EXPECT_TRUE(outcomes.codes.empty());
    EXPECT_EQ(check->updateVersion, "821");
    EXPECT_EQ(check->updateURL, "https://example.org/veilnest");
    EXPECT_EQ(check->updateTitle, "Veilnest 8.2.1 is out");
    EXPECT_EQ(check->updateText, "Faster.\nSafer.");
    // Once the outcome is handled, the check lets go of its connection.
    QCoreApplication::processEvents();
    EXPECT_EQ(check->s, nullptr);

    Outcomes again;
    outcomes = again;
    VersionsServer same;
    same.Serve(VersionsServer::Reply(VersionsServer::File("820")));
    check = Run(same.Port());
    EXPECT_EQ(outcomes.codes, std::vector<int>{0});
    EXPECT_EQ(check->updateVersion, "820");
}

TEST_F(VersionCheckTest, TheDefaultsFillOnlyWhatIsUnset) {
    Outcomes unused;
    // The maker's own server is only looked at, never connected to.
    auto plain = std::make_shared<RecordingCheck>(unused);
    plain->FillInSiteDefaults();
    EXPECT_EQ(plain->siteHost, MakerSite::Host());
    EXPECT_FALSE(plain->siteHost.isEmpty());
    EXPECT_EQ(plain->siteAddress, "version_checking/versions.txt");
    EXPECT_EQ(plain->sitePort, 80);
    EXPECT_EQ(plain->siteTimeout, 45000);
    EXPECT_EQ(plain->checkDeadline, 60000);
    EXPECT_EQ(plain->s, nullptr);

    // CheckForUpdate fills them in too, here with a local site in the maker's place.
    auto check = std::make_shared<RecordingCheck>(unused);
    const quint16 closedPort = VersionsServer::ClosedPort();
    {
        const VersionCheckClass::DefaultSiteOverride site("127.0.0.1", closedPort, 0);
        check->CheckForUpdate();
    }
    EXPECT_EQ(check->siteAddress, "version_checking/versions.txt");
    EXPECT_EQ(check->siteTimeout, 45000);
    EXPECT_EQ(check->siteHost, "127.0.0.1");
    EXPECT_EQ(check->sitePort, closedPort);
    EXPECT_NE(check->s, nullptr);
    check->s.reset();

    auto fresh = std::make_shared<RecordingCheck>(unused);
    fresh->siteHost = "127.0.0.1";
    fresh->siteAddress = "v.txt";
    fresh->sitePort = closedPort;
    fresh->siteTimeout = 5;
    fresh->CheckForUpdate();
    EXPECT_EQ(fresh->siteHost, "127.0.0.1");
    EXPECT_EQ(fresh->siteAddress, "v.txt");
    EXPECT_EQ(fresh->sitePort, closedPort);
    EXPECT_EQ(fresh->siteTimeout, 5);
    fresh->s.reset();
}

TEST_F(VersionCheckTest, BrokenOrOversizedRepliesEndWithOneErrorAndNeverHang) {
    const QByteArray body = VersionsServer::File("821");
    const QByteArray head = "HTTP/1.1 200 OK\r\n";
    struct Case {
        const char* name;
        QByteArray reply;
        bool close;
        int code;
    };
    const std::vector<Case> cases = {
        {"not a versions file", VersionsServer::Reply("<html>Not found</html>"), true, 1},
        {"announces too much", head + "Content-Length: 99999999999999999999\r\n\r\n" + body, false, 1},
        {"sends too much", head + "Content-Length: 100\r\n\r\n" + QByteArray(VersionsReply::kMaxReplyBytes + 10, 'x'),
         false, 1},
        {"no Content-Length", head + "Transfer-Encoding: chunked\r\n\r\n" + body, false, -1},
        {"Content-Length 0", head + "Content-Length: 0\r\n\r\n" + body, false, -1},
        {"Content-Length 0 and no body", head + "Content-Length: 0\r\n\r\n", false, -1},
        {"header lines ended by LF", "HTTP/1.1 200 OK\nContent-Length: " + QByteArray::number(body.size()) +
                                         "\n\n" + body, false, -1},
        {"more bytes than announced", head + "Content-Length: 5\r\n\r\n" + body, false, -1},
        {"closed before the body is whole", head + "Content-Length: 5000\r\n\r\n" + body, true, -1},
        {"name without its space", head + "Content-Length:" + QByteArray::number(body.size()) + "\r\n\r\n" + body,
         false, -1},
    };
    for (const Case& c : cases) {
        outcomes = Outcomes();
        VersionsServer peer;
        peer.Serve(c.reply);
        peer.closeAfter = c.close;
        QElapsedTimer clock;
        clock.start();
        Run(peer.Port(), 500);
        EXPECT_EQ(outcomes.codes, std::vector<int>{c.code}) << c.name;
        EXPECT_EQ(outcomes.updates, 0) << c.name;
        EXPECT_LT(clock.elapsed(), 5000) << c.name;
    }
}

TEST_F(VersionCheckTest, AHeaderSplitBetweenArrivalsAndATrickleWithinTheTimeOutStillComplete) {
    const QByteArray reply = VersionsServer::Reply(VersionsServer::File("821"));
    const qsizetype split = reply.indexOf("Length: ") + 4;
    server.chunks = {{reply.left(split), 0}, {reply.mid(split, 30), 150}, {reply.mid(split + 30, 60), 150},
                     {reply.mid(split + 90), 150}};
    Run(server.Port(), 400);
    EXPECT_EQ(outcomes.updates, 1);
    EXPECT_TRUE(outcomes.codes.empty());
}

TEST_F(VersionCheckTest, LowerCaseHeaderNameCounts) {
    const QByteArray body = VersionsServer::File("821");
    server.Serve("HTTP/1.1 200 OK\r\ncontent-length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    Run(server.Port());
    EXPECT_EQ(outcomes.updates, 1);
}

TEST_F(VersionCheckTest, APauseLongerThanTheTimeOutEndsWithMinusOne) {
    const QByteArray reply = VersionsServer::Reply(VersionsServer::File("821"));
    server.chunks = {{reply.left(40), 0}, {reply.mid(40), 900}};
    Run(server.Port(), 300);
    EXPECT_EQ(outcomes.codes, std::vector<int>{-1});
}

TEST_F(VersionCheckTest, ASilentServerTimesOut) {
    server.answer = false;
    Run(server.Port(), 300);
    EXPECT_EQ(outcomes.codes, std::vector<int>{-1});
}

TEST_F(VersionCheckTest, ARefusedConnectionIsCode101) {
    Run(VersionsServer::ClosedPort(), 2000);
    EXPECT_EQ(outcomes.codes, std::vector<int>{fw::TCPSocket::kOpenFailed});
}

TEST_F(VersionCheckTest, AConnectionRefusedAtOnceEndsWithOneOutcomeAndReleasesTheCheck) {
    // The kernel turns down a TCP connection to the broadcast address inside
    // the connect call, so nothing is sent.
    auto check = std::make_shared<RecordingCheck>(outcomes);
    check->siteHost = "255.255.255.255";
    check->siteTimeout = 300;
    check->CheckForUpdate();
    EXPECT_EQ(outcomes.count(), 0);  // nothing before CheckForUpdate has returned
    std::weak_ptr<RecordingCheck> released = check;
    check.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcomes.count() > 0; }, 5000));
    QTest::qWait(450);  // past the time-out, were it still armed
    EXPECT_EQ(outcomes.codes, std::vector<int>{fw::TCPSocket::kOpenFailed});
    EXPECT_EQ(outcomes.updates, 0);
    EXPECT_TRUE(released.expired());
}

TEST_F(VersionCheckTest, AnUnknownHostIsCode103) {
    // Qt rejects the malformed name itself, so no lookup leaves the machine.
    Run(80, 10000, "veilnest-update..invalid");
    EXPECT_EQ(outcomes.codes, std::vector<int>{fw::TCPSocket::kHostNotFound});
}

TEST_F(VersionCheckTest, AServerThatNeverStopsTricklingIsCutOffByTheDeadline) {
    // A byte well within every time-out, for longer than the deadline, and the
    // connection stays open: only the deadline can end the check.
    const QByteArray reply = VersionsServer::Reply(VersionsServer::File("821"));
    for (int i = 0; i < 100; ++i) server.chunks.push_back({reply.mid(i, 1), 50});
    server.closeAfter = false;
    deadlineMs = 1500;
    Run(server.Port(), 800);
    EXPECT_EQ(outcomes.codes, std::vector<int>{-1});
    EXPECT_GE(elapsedMs, 1400);
    EXPECT_LT(elapsedMs, 3500);
}

}  // namespace
