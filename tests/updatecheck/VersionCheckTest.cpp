#include "support/VersionsServer.h"

#include "app/MakerSite.h"
#include "framework/core/TCPSocket.h"
#include "framework/core/Testing.h"
#include "updatecheck/BgVersionCheckThread.h"
#include "updatecheck/CheckSocket.h"
#include "updatecheck/Cron.h"
#include "updatecheck/TimerOut.h"
#include "updatecheck/VersionCheckClass.h"
#include "updatecheck/VersionsReply.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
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

// What a server says arrives in real time; the check's time-out and deadline
// run on the test's clock, which moves only when the test says, so the
// check's own rules decide, whatever the machine's speed.
class VersionCheckTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingCheck> Start(quint16 port, int timeoutMs, const QString& host = "127.0.0.1") {
        auto check = std::make_shared<RecordingCheck>(outcomes);
        check->siteHost = host;
        check->sitePort = port;
        check->siteTimeout = timeoutMs;
        check->checkDeadline = deadlineMs;
        check->CheckForUpdate();
        return check;
    }

    // Starts a check against `from` and waits for its outcome: once the
    // server has said all it will and the check has it, without an outcome,
    // the time-out's time passes. Then no second outcome comes, however long.
    std::shared_ptr<RecordingCheck> Run(const VersionsServer& from, int timeoutMs = 3000) {
        auto check = Start(from.Port(), timeoutMs);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return outcomes.count() > 0 || (from.Done() && check->s && check->s->DataBuffer.size() == from.sent);
        }, 60000));
        if (outcomes.count() == 0) clock.Advance(timeoutMs);
        ExpectNoSecondOutcome();
        return check;
    }
    // A check against no server: the connection's own failure ends it.
    std::shared_ptr<RecordingCheck> Run(quint16 port, int timeoutMs, const QString& host = "127.0.0.1") {
        auto check = Start(port, timeoutMs, host);
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcomes.count() > 0; }, 60000));
        ExpectNoSecondOutcome();
        return check;
    }
    void ExpectNoSecondOutcome() {
        EXPECT_EQ(outcomes.count(), 1);
        clock.Advance(VersionCheckClass::kDefaultDeadline);
        QCoreApplication::processEvents();
        EXPECT_EQ(outcomes.count(), 1) << "a second outcome";
    }
    // Moves the clock on by stepMs each time more of the reply has come,
    // until totalMs have passed or the check has ended.
    void AdvanceAsTheReplyComes(const RecordingCheck& check, int stepMs, int totalMs) {
        for (int passed = 0; passed < totalMs && outcomes.count() == 0;) {
            const qsizetype had = check.s ? check.s->DataBuffer.size() : 0;
            ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.count() > 0 || (check.s && check.s->DataBuffer.size() > had); }, 60000));
            const int step = std::min(stepMs, totalMs - passed);
            clock.Advance(step);
            passed += step;
        }
    }

    fw::testing::ManualClock clock;
    Outcomes outcomes;
    VersionsServer server;
    qint32 deadlineMs = 0;  // 0: the check's default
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
    Run(server);
    EXPECT_EQ(server.request,
              "GET /version_checking/versions.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              "User-Agent: Veilnest/820 (English)\r\n\r\n");
}

TEST_F(VersionCheckTest, ANewerVersionIsAnUpdateWithItsResultsAndTheSameVersionIsCodeZero) {
    server.Serve(VersionsServer::Reply(VersionsServer::File("821")));
    std::shared_ptr<RecordingCheck> check = Run(server);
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
    check = Run(same);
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
        Run(peer, 500);
        EXPECT_EQ(outcomes.codes, std::vector<int>{c.code}) << c.name;
        EXPECT_EQ(outcomes.updates, 0) << c.name;
    }
}

TEST_F(VersionCheckTest, AHeaderSplitBetweenArrivalsAndATrickleWithinTheTimeOutStillComplete) {
    const QByteArray reply = VersionsServer::Reply(VersionsServer::File("821"));
    const qsizetype split = reply.indexOf("Length: ") + 4;
    server.chunks = {{reply.left(split), 0}, {reply.mid(split, 30), 150}, {reply.mid(split + 30, 60), 150},
                     {reply.mid(split + 90), 150}};
    const auto check = Start(server.Port(), 400);
    // 300 ms pass after every arrival: more than the time-out in all, less
    // between two arrivals.
    ASSERT_NO_FATAL_FAILURE(AdvanceAsTheReplyComes(*check, 300, 1200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.count() > 0; }, 60000));
    EXPECT_EQ(outcomes.updates, 1);
    EXPECT_TRUE(outcomes.codes.empty());
    ExpectNoSecondOutcome();
}

TEST_F(VersionCheckTest, LowerCaseHeaderNameCounts) {
    const QByteArray body = VersionsServer::File("821");
    server.Serve("HTTP/1.1 200 OK\r\ncontent-length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    Run(server);
    EXPECT_EQ(outcomes.updates, 1);
}

TEST_F(VersionCheckTest, APauseLongerThanTheTimeOutEndsWithMinusOne) {
    const QByteArray reply = VersionsServer::Reply(VersionsServer::File("821"));
    // The rest would come, but only after the time-out's time.
    server.chunks = {{reply.left(40), 0}};
    server.closeAfter = false;
    Run(server, 300);
    EXPECT_EQ(outcomes.codes, std::vector<int>{-1});
}

TEST_F(VersionCheckTest, ASilentServerTimesOut) {
    server.answer = false;
    Run(server, 300);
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcomes.count() > 0; }, 60000));
    ExpectNoSecondOutcome();  // past the time-out and the deadline, were they still armed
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
    const auto check = Start(server.Port(), 800);
    // 300 ms after each byte, well within the time-out, up to the deadline.
    ASSERT_NO_FATAL_FAILURE(AdvanceAsTheReplyComes(*check, 300, deadlineMs - 1));
    EXPECT_EQ(outcomes.count(), 0) << "ended before the deadline";
    clock.Advance(1);
    EXPECT_EQ(outcomes.codes, std::vector<int>{-1});
    ExpectNoSecondOutcome();
}

}  // namespace
