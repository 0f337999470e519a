#pragma once

#include "framework/core/Lifetime.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QTcpSocket;

namespace fw {

// A TCP client connection over QTcpSocket, raising OnConnected,
// OnDataAvailable and OnError on the event loop, one at a time and never from
// inside Connect. These members are its only events (see
// framework/core/Event.h).
// Bytes are raw: Write sends them unconverted, ReadAll returns them as they
// arrived. After Close (or the socket's destruction) nothing more is raised,
// so a handler may drop the last reference to its own socket.
class TCPSocket {
public:
    // LastErrorCode values.
    enum ErrorCode {
        kNetworkUnavailable = 100,  // the system offers no network services
        kOpenFailed = 101,          // the connection could not be opened (refused, unreachable)
        kRemoteClosed = 102,        // the other side closed the connection
        kHostNotFound = 103,        // the host name could not be resolved
        kConnectionDropped = 104,   // an open connection failed
        kOtherError = 105,          // any other failure of the socket
    };

    TCPSocket();
    virtual ~TCPSocket();
    TCPSocket(const TCPSocket&) = delete;
    TCPSocket& operator=(const TCPSocket&) = delete;

    QString Address() const { return mAddress; }
    void SetAddress(const QString& host) { mAddress = host; }
    int Port() const { return mPort; }
    void SetPort(int port) { mPort = port; }

    // Starts connecting to Address and Port and returns at once; the host
    // name is resolved on the way. Any earlier connection is dropped first.
    void Connect();
    bool IsConnected() const;
    // Queues the bytes; they go out in the order written.
    void Write(const QByteArray& bytes);
    // Every byte received since the last read.
    QByteArray ReadAll();
    // Ends the connection at once; no event is raised after it.
    void Close();
    // The code of the failure being reported by Error (0 before any).
    int LastErrorCode() const { return mLastError; }

    std::function<void()> OnConnected;
    std::function<void()> OnDataAvailable;
    std::function<void()> OnError;

private:
    class Link;
    void Release();
    void RaiseGuarded(const std::function<void()>& event);
    // Runs the handling of a Qt signal now, or on the next turn of the event
    // loop when Qt emitted it from inside Connect.
    void Deliver(QTcpSocket* socket, std::function<void()> event);
    void QtError(int qtError);

    QString mAddress;
    int mPort = 0;
    int mLastError = 0;
    bool mWasConnected = false;
    bool mInConnect = false;  // Qt's connectToHost is running
    QTcpSocket* mSocket = nullptr;  // released with deleteLater: a signal may be on the stack
    Lifetime mLife;  // signals of a Qt socket released late may still arrive
};

}  // namespace fw
