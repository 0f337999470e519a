#include "updatecheck/VersionCheckClass.h"

#include "app/MakerSite.h"
#include "framework/core/ReleaseLater.h"
#include "updatecheck/CheckSocket.h"


namespace {

VersionCheckClass::DefaultSite& Override() {
    static VersionCheckClass::DefaultSite site;
    return site;
}

}  // namespace

VersionCheckClass::VersionCheckClass() = default;

VersionCheckClass::~VersionCheckClass() = default;

VersionCheckClass::DefaultSiteOverride::DefaultSiteOverride(const QString& host, qint32 port, qint32 timeoutMs,
                                                            qint32 deadlineMs)
    : ScopedHook(Override(), DefaultSite{host, port, timeoutMs, deadlineMs}) {}

void VersionCheckClass::FillInSiteDefaults() {
    const DefaultSite& site = Override();
    if (siteHost.isEmpty()) siteHost = site.host.isEmpty() ? MakerSite::Host() : site.host;
    if (siteAddress.isEmpty()) siteAddress = DefaultSiteAddress();
    if (sitePort == 0) sitePort = site.port != 0 ? site.port : kDefaultPort;
    if (siteTimeout == 0) siteTimeout = site.timeout != 0 ? site.timeout : kDefaultTimeout;
    if (checkDeadline == 0) checkDeadline = site.deadline != 0 ? site.deadline : kDefaultDeadline;
}

void VersionCheckClass::CheckForUpdate() {
    FillInSiteDefaults();
    // shared_from_this throws when no shared_ptr owns the check: the socket
    // must be able to keep it alive.
    s = std::make_shared<CheckSocket>(shared_from_this());
}

void VersionCheckClass::UpdateAvailable() { doUpdateAvailable(); }

void VersionCheckClass::Error(qint32 code) { doError(code); }

void VersionCheckClass::Finished() {
    std::shared_ptr<CheckSocket> socket = std::move(s);
    if (!socket) return;
    // The socket's event that raised the outcome is still on the stack; the
    // cycle check -> socket -> check is broken on the next turn instead.
    struct CycleBreaker {
        std::shared_ptr<CheckSocket> socket;
        ~CycleBreaker() {
            if (!socket) return;
            const std::shared_ptr<VersionCheckClass> check = std::move(socket->owner);
            socket.reset();
        }
    };
    auto breaker = std::make_shared<CycleBreaker>();
    breaker->socket = std::move(socket);
    fw::ReleaseLater(std::move(breaker));
}
