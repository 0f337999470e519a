// A stand-in desktop file manager for the tests: it owns
// org.freedesktop.FileManager1 on the session bus named by
// DBUS_SESSION_BUS_ADDRESS and appends every URI that ShowItems receives, one a
// line, to the file given as its first argument. With "--fail" it answers every
// call with an error, as a file manager does that can't show the items.
// It prints "ready" once the name is taken, and quits when the bus goes away.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <cstdio>

class FakeFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    FakeFileManager(QString recordPath, bool fail) : mRecordPath(std::move(recordPath)), mFail(fail) {}

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        record(uris);
        if (mFail) sendErrorReply(QDBusError::Failed, QStringLiteral("Can't show the items."));
    }

private:
    void record(const QStringList& uris) {
        QFile file(mRecordPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        for (const QString& uri : uris) file.write(uri.toUtf8() + '\n');
    }

    QString mRecordPath;
    bool mFail;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: fake_filemanager RECORD-FILE [--fail]\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeFileManager manager(args.at(1), args.contains(QStringLiteral("--fail")));
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
        std::fprintf(stderr, "fake_filemanager: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    QTimer busWatch;
    QObject::connect(&busWatch, &QTimer::timeout, &app, [&bus] {
        if (!bus.isConnected()) QCoreApplication::exit(0);
    });
    busWatch.start(200);
    return app.exec();
}

#include "FakeFileManager.moc"
