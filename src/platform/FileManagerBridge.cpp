#include "platform/FileManagerBridge.h"

#include "platform/XdgFolders.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <optional>

#include <sys/stat.h>

namespace plat {

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kObjectPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");

// ShowItems may have to start the file manager first (bus activation), which
// takes a few seconds on a cold start; a file manager that hangs must not
// freeze us for the bus's own 25 s.
constexpr int kShowItemsTimeoutMs = 10000;
// Questions to the bus daemon itself are answered at once or not at all.
constexpr int kBusQueryTimeoutMs = 2000;

FileManagerBridge::UrlOpener& urlOpener() {
    static FileManagerBridge::UrlOpener opener;
    return opener;
}

bool canOpenUrls() {
    return urlOpener() || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

bool openUrl(const QUrl& url) {
    if (const auto& opener = urlOpener()) return opener(url);
    // Without a GUI application QDesktopServices has no platform to ask.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return QDesktopServices::openUrl(url);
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

bool fileManagerOnBus() {
    const auto bus = sessionBus();
    if (!bus) return false;
    QDBusConnectionInterface* daemon = bus->interface();
    if (!daemon) return false;
    daemon->setTimeout(kBusQueryTimeoutMs);
    const QDBusReply<bool> owned = daemon->isServiceRegistered(kService);
    if (owned.isValid() && owned.value()) return true;
    const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

bool showItems(const QStringList& uris) {
    const auto bus = sessionBus();
    if (!bus) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kObjectPath, kInterface, QStringLiteral("ShowItems"));
    call << uris << QString();  // no startup id: we have no launch feedback to hand over
    const QDBusMessage reply = bus->call(call, QDBus::Block, kShowItemsTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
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

}  // namespace

QString FileManagerBridge::ItemUri(const QString& path) {
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded));
}

bool FileManagerBridge::RevealItems(const QStringList& paths, RevealRoute* route) {
    if (route) *route = RevealRoute::None;
    if (paths.isEmpty() || !allAbsolute(paths)) return false;

    QStringList uris;
    for (const QString& path : paths) uris << ItemUri(path);
    if (showItems(uris)) {
        if (route) *route = RevealRoute::FileManager;
        return true;
    }

    // No file manager took the request: at least show the folders the items are in.
    QStringList folders;
    for (const QString& path : paths) {
        const QString folder = parentFolder(path);
        if (!folders.contains(folder)) folders << folder;
    }
    bool opened = true;
    for (const QString& folder : folders) opened = openUrl(QUrl::fromLocalFile(folder)) && opened;
    if (opened && route) *route = RevealRoute::ParentFolder;
    return opened;
}

bool FileManagerBridge::OpenItem(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    return openUrl(QUrl::fromLocalFile(path));
}

bool FileManagerBridge::ActivateFileManager() {
    return canOpenUrls() || fileManagerOnBus();
}

void FileManagerBridge::SetUrlOpener(UrlOpener opener) {
    urlOpener() = std::move(opener);
}

}  // namespace plat
