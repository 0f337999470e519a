/*
 * Tests the events of fw::TCPSocket: a failed connect raises exactly one error, with the wrapper's
 * code, from a later turn of the event loop and never from inside Connect; a failure held back in
 * that way is dropped when the socket is closed, reconnected or destroyed; an error handler may
 * destroy its own socket; and bytes sent to an echo server come back unchanged. The fixture wires
 * every handler into an Events record and counts the events raised while Connect runs. Failures
 * are forced with the broadcast address and an unusable application proxy, and a first test checks
 * that Qt reports both from inside connectToHost.
 */
#include "framework/core/TCPSocket.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Every event a socket raises, and how many came while Connect was running.
struct Events {
    std::vector<int> errors;  // LastErrorCode at each Error
    int connected = 0;
    int data = 0;
    int insideConnect = 0;
    // Counts every event of any kind, each error included.
    int count() const { return static_cast<int>(errors.size()) + connected + data; }
};

class TCPSocketTest : public ::testing::Test {
protected:
    // Replaces all three handlers, so a test that sets its own handler after Watch overrides the
    // recording one.
    void Watch(fw::TCPSocket& socket, Events& events) {
        socket.OnConnected = [&events, this] { Record(events).connected++; };
        socket.OnDataAvailable = [&events, this] { Record(events).data++; };
        socket.OnError = [&events, &socket, this] { Record(events).errors.push_back(socket.LastErrorCode()); };
    }

    // mInConnect brackets only the Connect call, so Record counts just the events raised
    // synchronously inside it.
    void Start(fw::TCPSocket& socket, const QString& host, quint16 port) {
        socket.SetAddress(host);
        socket.SetPort(port);
        mInConnect = true;
        socket.Connect();
        mInConnect = false;
    }

    static bool WaitFor(const std::function<bool()>& done, int ms = 60000) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // Long enough for a second event, were one to come.
    static void Settle() {
        // The condition is never met, so this always waits the full 150 ms while the loop keeps
        // turning.
        WaitFor([] { return false; }, 150);
    }

    // Takes a free port from the system with port 0; the server closes when the function returns,
    // leaving a port with no listener.
    static quint16 ClosedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

private:
    Events& Record(Events& events) {
        if (mInConnect) events.insideConnect++;
        return events;
    }

    bool mInConnect = false;
};

// Makes Qt refuse every TCP connection to a host that is not this machine at
// once, before any socket or lookup: no proxy of this kind can carry one.
class NoUsableProxy {
public:
    // Saves the current application proxy and restores it in the destructor; copying is deleted so
    // that restore happens only once.
    NoUsableProxy() : mSaved(QNetworkProxy::applicationProxy()) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::FtpCachingProxy, "127.0.0.1", 1));
    }
    ~NoUsableProxy() { QNetworkProxy::setApplicationProxy(mSaved); }
    NoUsableProxy(const NoUsableProxy&) = delete;
    NoUsableProxy& operator=(const NoUsableProxy&) = delete;

private:
    QNetworkProxy mSaved;
};

// The kernel turns down a TCP connection to the broadcast address inside the
// connect call itself, so nothing is sent.
const QString kRefusedAtOnce = QStringLiteral("255.255.255.255");

bool QtFailsInsideConnectToHost(const QString& host, quint16 port) {
    QTcpSocket socket;
    bool failed = false;
    // The flag is set only if errorOccurred comes before connectToHost returns, which is what the
    // function reports.
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&failed] { failed = true; });
    socket.connectToHost(host, port);
    return failed;
}

TEST_F(TCPSocketTest, TheFailuresUsedHereAreReportedByQtFromInsideConnectToHost) {
    // Without this the deferral below would go untested.
    EXPECT_TRUE(QtFailsInsideConnectToHost(kRefusedAtOnce, 80));
    NoUsableProxy proxy;
    EXPECT_TRUE(QtFailsInsideConnectToHost(kRefusedAtOnce, 80));
}

TEST_F(TCPSocketTest, AFailedConnectRaisesOneErrorFromTheEventLoopWithItsCode) {
    struct Case {
        const char* name;
        QString host;
        quint16 port;
        bool withoutProxy;
        int code;
    };
    const std::vector<Case> cases = {
        {"refused by the peer", "127.0.0.1", ClosedPort(), false, fw::TCPSocket::kOpenFailed},
        {"refused at once", kRefusedAtOnce, 80, false, fw::TCPSocket::kOpenFailed},
        {"no usable network", kRefusedAtOnce, 80, true, fw::TCPSocket::kNetworkUnavailable},
        // Names Qt itself rejects: no lookup leaves the machine.
        {"no host name", "", 80, false, fw::TCPSocket::kHostNotFound},
        {"malformed host name", "bad..host", 80, false, fw::TCPSocket::kHostNotFound},
    };
    for (const Case& c : cases) {
        std::unique_ptr<NoUsableProxy> proxy;
        if (c.withoutProxy) proxy = std::make_unique<NoUsableProxy>();
        fw::TCPSocket socket;
        Events events;
        Watch(socket, events);
        Start(socket, c.host, c.port);
        // Nothing may be raised during Connect itself, even when Qt failed inside it.
        EXPECT_EQ(events.count(), 0) << c.name;
        EXPECT_TRUE(WaitFor([&] { return events.count() > 0; })) << c.name;
        Settle();
        // Confirms that none of the events came while Connect was running.
        EXPECT_EQ(events.insideConnect, 0) << c.name;
        EXPECT_EQ(events.errors, std::vector<int>{c.code}) << c.name;
        EXPECT_EQ(events.connected + events.data, 0) << c.name;
        EXPECT_FALSE(socket.IsConnected()) << c.name;
    }
}

TEST_F(TCPSocketTest, AFailureHeldBackFromConnectIsDroppedByCloseReconnectOrDestruction) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));

    fw::TCPSocket closed;
    Events closedEvents;
    Watch(closed, closedEvents);
    Start(closed, kRefusedAtOnce, 80);
    // Closed right after Connect, before the held-back failure could reach the event loop.
    closed.Close();

    fw::TCPSocket redirected;
    Events redirectedEvents;
    Watch(redirected, redirectedEvents);
    Start(redirected, kRefusedAtOnce, 80);
    // The second Start on the same socket points it at a listening server; the first target's
    // failure must not follow it.
    Start(redirected, "127.0.0.1", server.serverPort());

    Events destroyedEvents;
    {
        fw::TCPSocket destroyed;
        Watch(destroyed, destroyedEvents);
        // Destroyed at the end of this block, before any turn of the loop.
        Start(destroyed, kRefusedAtOnce, 80);
    }

    EXPECT_TRUE(WaitFor([&] { return redirectedEvents.count() > 0; }));
    Settle();
    EXPECT_EQ(closedEvents.count(), 0);
    EXPECT_EQ(destroyedEvents.count(), 0);
    EXPECT_TRUE(redirectedEvents.errors.empty());
    EXPECT_EQ(redirectedEvents.connected, 1);
    EXPECT_TRUE(redirected.IsConnected());
}

TEST_F(TCPSocketTest, AHandlerMayDestroyItsSocketWhenAHeldBackFailureArrives) {
    auto socket = std::make_unique<fw::TCPSocket>();
    int errors = 0;
    socket->OnError = [&] {
        ++errors;
        // The socket is destroyed inside its own error handler; the count of 1 after Settle shows
        // nothing was raised again afterwards.
        socket.reset();
    };
    Start(*socket, kRefusedAtOnce, 80);
    EXPECT_TRUE(WaitFor([&] { return socket == nullptr; }));
    Settle();
    EXPECT_EQ(errors, 1);
}

TEST_F(TCPSocketTest, BytesGoOutAndComeBackUnchanged) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        QTcpSocket* peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] { peer->write(peer->readAll()); });
    });
    fw::TCPSocket socket;
    Events events;
    QByteArray received;
    Watch(socket, events);
    // Set after Watch, so these handlers take the place of the recording ones.
    socket.OnConnected = [&] {
        events.connected++;
        // The explicit length of 4 keeps the bytes from the NUL onward, where a C string would
        // stop.
        socket.Write(QByteArray("\x00\xff\r\n", 4));
        socket.Write("é");
    };
    socket.OnDataAvailable = [&] { received += socket.ReadAll(); };
    Start(socket, "127.0.0.1", server.serverPort());
    // OnConnected is not raised inside Connect either.
    EXPECT_EQ(events.connected, 0);
    const QByteArray expected = QByteArray("\x00\xff\r\n", 4) + "é";
    // The echo may come back in pieces, so the data is gathered until the whole length has
    // arrived.
    EXPECT_TRUE(WaitFor([&] { return received.size() >= expected.size(); }));
    EXPECT_EQ(received, expected);
    EXPECT_EQ(events.connected, 1);
    EXPECT_TRUE(events.errors.empty());
}

}  // namespace
