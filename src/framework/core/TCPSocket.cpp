#include "framework/core/TCPSocket.h"

#include "framework/core/Application.h"
#include "framework/core/Event.h"

#include <QTcpSocket>

namespace fw {

TCPSocket::TCPSocket() = default;

TCPSocket::~TCPSocket() { Release(); }

void TCPSocket::Release() {
    if (mSocket == nullptr) return;
    // The Qt socket may be in the middle of emitting the signal whose
    // handler closes us, so it goes on the next turn of the event loop.
    mSocket->disconnect();
    mSocket->abort();
    mSocket->deleteLater();
    mSocket = nullptr;
}

void TCPSocket::RaiseGuarded(const std::function<void()>& event) {
    // A handler may close or even destroy this socket, its own member with
    // it: the handler runs from a copy, and nothing here touches the socket
    // after the event.
    Application::Guard([handler = event] { Raise(handler); });
}

void TCPSocket::Connect() {
    Release();
    mLastError = 0;
    mWasConnected = false;
    mSocket = new QTcpSocket();
    QTcpSocket* socket = mSocket;
    const LifeWatch alive = mLife.Watch();
    QObject::connect(socket, &QTcpSocket::connected, socket, [this, alive, socket] {
        if (!alive.Alive()) return;
        Deliver(socket, [this] {
            mWasConnected = true;
            RaiseGuarded(OnConnected);
        });
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, alive, socket] {
        if (!alive.Alive()) return;
        Deliver(socket, [this] { RaiseGuarded(OnDataAvailable); });
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                     [this, alive, socket](QAbstractSocket::SocketError error) {
                         if (!alive.Alive()) return;
                         Deliver(socket, [this, error] { QtError(static_cast<int>(error)); });
                     });
    // Qt reports some failures (an unreachable network, a proxy it cannot
    // use, a failed lookup it remembers) from inside connectToHost; Deliver
    // holds those back until the event loop, as callers rely on Connect
    // returning before any event.
    mInConnect = true;
    socket->connectToHost(mAddress, static_cast<quint16>(mPort));
    mInConnect = false;
}

void TCPSocket::Deliver(QTcpSocket* socket, std::function<void()> event) {
    if (!mInConnect) {
        event();
        return;
    }
    const LifeWatch alive = mLife.Watch();
    // Posted to the Qt socket, so it is dropped with it; a Close or a new
    // Connect meanwhile makes it stale too.
    QMetaObject::invokeMethod(
        socket,
        [this, alive, socket, event = std::move(event)] {
            if (!alive.Alive() || mSocket != socket) return;
            event();
        },
        Qt::QueuedConnection);
}

void TCPSocket::QtError(int qtError) {
    const auto error = static_cast<QAbstractSocket::SocketError>(qtError);
    // Bytes that arrived before the other side closed are handed over first,
    // so a reply followed by a close is never cut short.
    if (mSocket != nullptr && mSocket->bytesAvailable() > 0) {
        const LifeWatch alive = mLife.Watch();
        RaiseGuarded(OnDataAvailable);
        if (!alive.Alive() || mSocket == nullptr) return;
    }
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        mLastError = kRemoteClosed;
        break;
    case QAbstractSocket::HostNotFoundError:
        mLastError = kHostNotFound;
        break;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::SocketAccessError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyNotFoundError:
        mLastError = kOpenFailed;
        break;
    case QAbstractSocket::UnsupportedSocketOperationError:
    case QAbstractSocket::SocketResourceError:
        mLastError = kNetworkUnavailable;
        break;
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
        mLastError = mWasConnected ? kConnectionDropped : kOpenFailed;
        break;
    default:
        mLastError = kOtherError;
        break;
    }
    RaiseGuarded(OnError);
}

bool TCPSocket::IsConnected() const {
    return mSocket != nullptr && mSocket->state() == QAbstractSocket::ConnectedState;
}

void TCPSocket::Write(const QByteArray& bytes) {
    if (mSocket != nullptr) mSocket->write(bytes);
}

QByteArray TCPSocket::ReadAll() { return mSocket != nullptr ? mSocket->readAll() : QByteArray(); }

void TCPSocket::Close() { Release(); }

}  // namespace fw
