#pragma once

#include "platform/ScopedHook.h"

#include <QByteArray>
#include <QString>

#include <memory>

class CheckSocket;

// One update check: asks the update server for the versions file, and ends
// with exactly one outcome, doUpdateAvailable or doError(code). Codes: 0 the
// running version is current, 1 the reply is no usable versions file (or is
// too big), -1 time-out, others the socket's (fw::TCPSocket::ErrorCode).
//
// A check must be owned by a std::shared_ptr when CheckForUpdate is called;
// its socket keeps it alive until the outcome has been handled, so the
// caller need not keep it.
class VersionCheckClass : public std::enable_shared_from_this<VersionCheckClass> {
public:
    VersionCheckClass();
    virtual ~VersionCheckClass();
    VersionCheckClass(const VersionCheckClass&) = delete;
    VersionCheckClass& operator=(const VersionCheckClass&) = delete;

    std::shared_ptr<CheckSocket> s;
    QString siteAddress;  // path on the server, without its leading "/"
    QString siteHost;
    QString productName;
    QString productVersion;
    QString productLocalization;
    qint32 sitePort = 0;
    QString productTag;
    // The results, as the reply's bytes; set together by a successful parse.
    QByteArray updateVersion;
    QByteArray updateURL;
    QByteArray updateText;
    qint32 siteTimeout = 0;  // ms without progress before the check gives up
    QByteArray updateTitle;
    // ms after which the whole check gives up, however steadily the reply
    // trickles in: the preferences window stays disabled until the outcome.
    qint32 checkDeadline = 0;

    static QString DefaultSiteAddress() { return QStringLiteral("version_checking/versions.txt"); }
    static constexpr qint32 kDefaultPort = 80;
    static constexpr qint32 kDefaultTimeout = 45000;
    static constexpr qint32 kDefaultDeadline = 60000;

    // Fills in the site defaults and starts connecting; returns at once.
    virtual void CheckForUpdate();
    virtual void UpdateAvailable();
    virtual void Error(qint32 code);

    // For tests, while one lives: the host, port, time-out and deadline that
    // take the place of the defaults (an empty host or a 0 keeps the usual one).
    struct DefaultSite {
        QString host;
        qint32 port = 0;
        qint32 timeout = 0;
        qint32 deadline = 0;
    };
    class DefaultSiteOverride : public plat::testing::ScopedHook<DefaultSite> {
    public:
        DefaultSiteOverride(const QString& host, qint32 port, qint32 timeoutMs = 0, qint32 deadlineMs = 0);
    };

protected:
    // The first step of CheckForUpdate: the site's unset parts get their
    // defaults; nothing is connected.
    void FillInSiteDefaults();
    virtual void doError(qint32 code) { (void)code; }
    virtual void doUpdateAvailable() {}

private:
    friend class CheckSocket;
    // After the outcome: lets go of the socket (and so of this check) once
    // the event that raised the outcome has returned.
    void Finished();
};
