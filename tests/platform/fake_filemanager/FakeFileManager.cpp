// A stand-in desktop file manager for the tests: it owns
// org.freedesktop.FileManager1 on the session bus named by
// DBUS_SESSION_BUS_ADDRESS and appends every URI that ShowItems receives, one a
// line, to the file given as its first argument. With "--fail" it answers every
// call with an error, as a file manager does that can't show the items. With
// "--startup-ids=FILE" it appends each call's startup id to FILE, one a line.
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
    FakeFileManager(QString recordPath, QString startupIdPath, bool fail)
        : mRecordPath(std::move(recordPath)), mStartupIdPath(std::move(startupIdPath)), mFail(fail) {}

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        if (!mStartupIdPath.isEmpty()) record(mStartupIdPath, {startupId});
        record(mRecordPath, uris);
        if (mFail) sendErrorReply(QDBusError::Failed, QStringLiteral("Can't show the items."));
    }

private:
    static void record(const QString& path, const QStringList& lines) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        for (const QString& line : lines) file.write(line.toUtf8() + '\n');
    }

    QString mRecordPath;
    QString mStartupIdPath;
    bool mFail;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: fake_filemanager RECORD-FILE [--fail] [--startup-ids=FILE]\n");
        return 2;
    }
    QString startupIds;
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--startup-ids="))) startupIds = arg.mid(14);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeFileManager manager(args.at(1), startupIds, args.contains(QStringLiteral("--fail")));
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
