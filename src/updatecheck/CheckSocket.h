#pragma once

#include "framework/core/TCPSocket.h"
#include "framework/core/Timer.h"

#include <QByteArray>

#include <functional>
#include <memory>

class TimerOut;
class VersionCheckClass;

// The connection of one update check: sends the request, gathers the reply
// until its "Content-Length: " body is whole, parses it and raises the
// check's one outcome.
class CheckSocket : public fw::TCPSocket {
public:
    // Connects to the owner's site and arms the time-out.
    explicit CheckSocket(std::shared_ptr<VersionCheckClass> owner);
    ~CheckSocket() override;

    bool ConnectSucceded = false;
    std::shared_ptr<VersionCheckClass> owner;
    bool gotLen = false;
    std::unique_ptr<TimerOut> tc;
    qint32 streamLen = 0;
    QByteArray DataBuffer;  // the reply so far, raw bytes

    // Raises the outcome when the buffer holds the whole announced body.
    void CheckFinish();
    // Fills the owner's results from the reply; false when it is no versions file.
    bool ParseResult(const QByteArray& reply);

    void ArmTimeOut();
    void DropTimeOut();
    // The time-out fired, or the whole exchange took too long.
    void TimedOut();

private:
    // The connection's events are the check's own.
    using fw::TCPSocket::OnConnected;
    using fw::TCPSocket::OnDataAvailable;
    using fw::TCPSocket::OnError;
    void Error();
    void DataAvailable();
    void Connected();

    // Closes, drops the timers and raises one outcome; later calls do nothing.
    void Conclude(const std::function<void(VersionCheckClass&)>& raise);
    void ReadContentLength();

    bool mDone = false;
    qsizetype mLengthScanFrom = 0;  // where the next header search starts
    std::unique_ptr<fw::Timer> mDeadline;
};
