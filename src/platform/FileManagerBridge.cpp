#include "platform/FileManagerBridge.h"

#include "platform/ActivationToken.h"
#include "platform/XdgFolders.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include <optional>
#include <utility>

#include <sys/stat.h>

namespace plat {

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kObjectPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");

// ShowItems may have to start the file manager first (bus activation), which
// takes a few seconds on a cold start; a file manager that hangs gets its
// folders opened well before the bus's own 25 s.
constexpr int kShowItemsTimeoutMs = 10000;

int& replyTimeoutMs() {
    static int ms = kShowItemsTimeoutMs;
    return ms;
}

FileManagerBridge::UrlOpener& urlOpener() {
    static FileManagerBridge::UrlOpener opener;
    return opener;
}

bool canOpenUrls() {
    return urlOpener() || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Inside a sandbox the desktop opens files through its portal, which Qt
// knows how to reach.
bool sandboxed() {
    return !QStandardPaths::locate(QStandardPaths::RuntimeLocation, QStringLiteral("flatpak-info")).isEmpty() ||
           qEnvironmentVariableIsSet("SNAP");
}

// Opens the URL with the desktop's opener, handing the program it starts the
// token that lets its window come to the front (Qt 6.4's own launch passes
// none). False when there is no opener to start it with or no token to pass.
bool openWithToken(const QUrl& url) {
    const ActivationToken token = TokenForUserAction();
    if (token.IsEmpty() || sandboxed()) return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return false;
    QProcess process;
    process.setProgram(opener);
    process.setArguments({QString::fromLatin1(url.toEncoded())});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(token.EnvironmentVariable(), token.value);
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

bool openUrl(const QUrl& url) {
    if (const auto& opener = urlOpener()) return opener(url);
    // Without a GUI application QDesktopServices has no platform to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return openWithToken(url) || QDesktopServices::openUrl(url);
}

// Bytes that may stand unescaped in a D-Bus address value.
QString escapeAddressValue(const QByteArray& raw) {
    QString out;
    for (const char c : raw) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        out += plain ? QString(QChar(c)) : QStringLiteral("%%1").arg(uchar(c), 2, 16, QChar(u'0'));
    }
    return out;
}

QString sessionBusAddress() {
    const QByteArray fromEnvironment = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!fromEnvironment.isEmpty()) return QString::fromLocal8Bit(fromEnvironment);
    const QString runtimeDir = Xdg::RuntimeDir();
    if (runtimeDir.isEmpty()) return {};
    const QByteArray socketPath = QFile::encodeName(runtimeDir + QStringLiteral("/bus"));
    struct stat st {};
    if (::stat(socketPath.constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
    return QStringLiteral("unix:path=") + escapeAddressValue(socketPath);
}

// A connection of our own per bus address: QDBusConnection::sessionBus() would
// stay on the first bus the process ever saw.
std::optional<QDBusConnection> sessionBus() {
    const QString address = sessionBusAddress();
    if (address.isEmpty()) return std::nullopt;
    const QString name = QStringLiteral("veilnest-filemanager:") + address;
    QDBusConnection connection = QDBusConnection::connectToBus(address, name);
    if (!connection.isConnected()) {
        // A bus that went away leaves a dead connection under the name; try once afresh.
        QDBusConnection::disconnectFromBus(name);
        connection = QDBusConnection::connectToBus(address, name);
    }
    if (!connection.isConnected()) {
        QDBusConnection::disconnectFromBus(name);
        return std::nullopt;
    }
    return connection;
}

QString parentFolder(const QString& path) {
    return QFileInfo(QDir::cleanPath(path)).absolutePath();  // "/" is its own parent
}

bool allAbsolute(const QStringList& paths) {
    for (const QString& path : paths) {
        if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    }
    return true;
}

// What is left when no file manager takes the request: the folders the items
// are in, each opened once. True when every one of them opened.
bool openParentFolders(const QStringList& paths) {
    QStringList folders;
    for (const QString& path : paths) {
        const QString folder = parentFolder(path);
        if (!folders.contains(folder)) folders << folder;
    }
    bool opened = true;
    for (const QString& folder : folders) opened = openUrl(QUrl::fromLocalFile(folder)) && opened;
    return opened;
}

using RevealRoute = FileManagerBridge::RevealRoute;

// Sends ShowItems without waiting for it; the reply, an error or the
// time-out is taken up by the event loop, which falls back to the folders.
// False when there is no session bus to send it on.
bool sendShowItems(const QStringList& paths, FileManagerBridge::RevealEnded ended) {
    const auto bus = sessionBus();
    if (!bus) return false;
    QStringList uris;
    for (const QString& path : paths) uris << FileManagerBridge::ItemUri(path);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kObjectPath, kInterface, QStringLiteral("ShowItems"));
    // The startup id lets the file manager's window come to the front.
    call << uris << TokenForUserAction().value;
    // Refused by our own connection, answered, failed or timed out: the
    // watcher hears of every end from the event loop, never before we return.
    auto* watcher = new QDBusPendingCallWatcher(bus->asyncCall(call, replyTimeoutMs()));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, paths, ended = std::move(ended)](QDBusPendingCallWatcher*) {
                         watcher->deleteLater();
                         RevealRoute route = RevealRoute::FileManager;
                         if (watcher->isError()) {
                             route = openParentFolders(paths) ? RevealRoute::ParentFolder : RevealRoute::None;
                         }
                         if (ended) ended(route);
                     });
    return true;
}

}  // namespace

QString FileManagerBridge::ItemUri(const QString& path) {
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded));
}

bool FileManagerBridge::RevealItems(const QStringList& paths, RevealEnded ended) {
    if (paths.isEmpty() || !allAbsolute(paths)) return false;
    if (sendShowItems(paths, ended)) return true;
    // No file manager could be asked: at least show the folders the items are in.
    if (!openParentFolders(paths)) return false;
    // Told from the event loop all the same, so a caller sees one order of events on every route.
    if (ended) QTimer::singleShot(0, [ended = std::move(ended)] { ended(RevealRoute::ParentFolder); });
    return true;
}

bool FileManagerBridge::OpenItem(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    return openUrl(QUrl::fromLocalFile(path));
}

bool FileManagerBridge::ActivateFileManager() {
    return canOpenUrls() || sessionBus().has_value();
}

FileManagerBridge::UrlOpenerOverride::UrlOpenerOverride(UrlOpener opener)
    : ScopedHook(urlOpener(), std::move(opener)) {}

FileManagerBridge::ReplyTimeoutOverride::ReplyTimeoutOverride(int ms)
    : ScopedHook(replyTimeoutMs(), ms > 0 ? ms : kShowItemsTimeoutMs) {}

}  // namespace plat
