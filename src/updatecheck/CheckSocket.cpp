#include "updatecheck/CheckSocket.h"

#include "updatecheck/TimerOut.h"
#include "updatecheck/VersionCheckClass.h"
#include "updatecheck/VersionsReply.h"

#include <algorithm>

namespace {

const QByteArray kLengthHeader = QByteArrayLiteral("Content-Length: ");

// Header values come from our own texts (a translation among them); a line
// break in one must not start a header of its own.
QByteArray HeaderValue(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('\r', QByteArray());
    bytes.replace('\n', QByteArray());
    return bytes;
}

}  // namespace

CheckSocket::CheckSocket(std::shared_ptr<VersionCheckClass> check) : owner(std::move(check)) {
    OnConnected = [this] { Connected(); };
    OnDataAvailable = [this] { DataAvailable(); };
    OnError = [this] { Error(); };
    SetAddress(owner->siteHost);
    SetPort(owner->sitePort);
    Connect();
    ArmTimeOut();
    // The time-out restarts with every arrival; this bounds the whole exchange.
    mDeadline = std::make_unique<fw::Timer>([this] { TimedOut(); });
    mDeadline->SetPeriod(owner->checkDeadline);
    mDeadline->SetMode(fw::Timer::ModeSingle);
}

CheckSocket::~CheckSocket() = default;

void CheckSocket::ArmTimeOut() {
    auto timer = std::make_unique<TimerOut>(*this);
    timer->SetMode(fw::Timer::ModeSingle);
    tc = std::move(timer);
}

void CheckSocket::DropTimeOut() { tc.reset(); }

void CheckSocket::Connected() {
    if (mDone) return;
    ConnectSucceded = true;
    DropTimeOut();
    DataBuffer.clear();
    const QByteArray crlf = QByteArrayLiteral("\r\n");
    Write("GET /" + HeaderValue(owner->siteAddress) + " HTTP/1.1" + crlf);
    Write("Host: " + HeaderValue(owner->siteHost) + crlf);
    Write("User-Agent: " + HeaderValue(owner->productName) + "/" + HeaderValue(owner->productVersion) + " (" +
          HeaderValue(owner->productLocalization) + ")" + crlf);
    Write(crlf);
    ArmTimeOut();
}

void CheckSocket::DataAvailable() {
    if (mDone) return;
    ArmTimeOut();
    DataBuffer += ReadAll();
    if (DataBuffer.size() > VersionsReply::kMaxReplyBytes) {
        Conclude([](VersionCheckClass& check) { check.Error(1); });
        return;
    }
    if (!gotLen) ReadContentLength();
    if (mDone) return;
    if (gotLen) CheckFinish();
}

void CheckSocket::ReadContentLength() {
    const qsizetype start = VersionsReply::FindNoCase(DataBuffer, kLengthHeader, mLengthScanFrom);
    if (start < 0) {
        // The header may yet arrive split: its beginning can be in the tail.
        mLengthScanFrom = std::max<qsizetype>(0, DataBuffer.size() - kLengthHeader.size() + 1);
        return;
    }
    mLengthScanFrom = start;
    const qsizetype cr = DataBuffer.indexOf('\r', start);
    if (cr < 0) return;
    const qsizetype valueStart = start + kLengthHeader.size();
    const qint64 length = VersionsReply::LeadingLength(DataBuffer.mid(valueStart, cr - valueStart));
    if (length < 0) {
        // Announces more than any versions file holds: refused at once.
        Conclude([](VersionCheckClass& check) { check.Error(1); });
        return;
    }
    streamLen = static_cast<qint32>(length);
    gotLen = true;
}

void CheckSocket::CheckFinish() {
    if (mDone) return;
    const qsizetype lf = DataBuffer.indexOf("\n\r");
    if (lf < 0) return;
    const qsizetype bodyLength = DataBuffer.size() - (lf + 3);
    if (bodyLength <= 0 || bodyLength != streamLen) return;
    const QByteArray reply = DataBuffer;
    Conclude([this, reply](VersionCheckClass& check) {
        if (!ParseResult(reply)) {
            check.Error(1);
        } else if (VersionsReply::CompareText(check.updateVersion, check.productVersion.toUtf8()) > 0) {
            check.UpdateAvailable();
        } else {
            check.Error(0);
        }
    });
}

bool CheckSocket::ParseResult(const QByteArray& reply) {
    if (!owner) return false;
    VersionsReply::Entry entry;
    if (!VersionsReply::Parse(reply, owner->productTag, owner->productLocalization, entry)) return false;
    owner->updateVersion = entry.lastVersion;
    owner->updateURL = entry.downloadURL;
    owner->updateTitle = entry.titleText;
    owner->updateText = entry.infoText;
    return true;
}

void CheckSocket::Error() {
    if (mDone) return;
    const int code = LastErrorCode();
    if (code == kRemoteClosed) {
        // The reply may be whole already or may never be; the time-out decides.
        ArmTimeOut();
        return;
    }
    Conclude([code](VersionCheckClass& check) { check.Error(code); });
}

void CheckSocket::TimedOut() {
    Conclude([](VersionCheckClass& check) { check.Error(-1); });
}

void CheckSocket::Conclude(const std::function<void(VersionCheckClass&)>& raise) {
    if (mDone || !owner) return;
    mDone = true;
    // Closed and disarmed before the outcome is raised: its handler may wait
    // in a modal window, and nothing may raise a second outcome meanwhile.
    Close();
    tc.reset();
    // Stopped, not destroyed: this may be running inside its own action.
    if (mDeadline) mDeadline->SetMode(fw::Timer::ModeOff);
    std::shared_ptr<VersionCheckClass> check = owner;
    raise(*check);
    check->Finished();
}
