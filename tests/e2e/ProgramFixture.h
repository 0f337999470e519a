#pragma once

// What the end-to-end tests share on every desktop: the files an earlier run
// would leave, the items' state on disk, the end of the process.
#include "support/Desktop.h"

#include "framework/core/FolderItem.h"
#include "model/AppState.h"
#include "model/FoldersCatalog.h"
#include "model/LaunchPassword.h"
#include "model/Veilnest.h"
#include "platform/PreferenceDomain.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>

namespace e2e {

inline const QString kTitle = QStringLiteral("Veilnest");
// A quit that hides the items first closes the window half a second later;
// everything else ends at once. More than a step's time is a hang.
constexpr int kEndMs = kStepMs;

// The whole lines written to a file so far; an empty one is an empty line.
inline QStringList RecordedLines(const QString& file) {
    QFile f(file);
    QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    if (!text.endsWith(QLatin1Char('\n'))) return {};
    text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// The desktop's opener, standing in for xdg-open: a script in a folder of
// its own, to be put first on the program's PATH, that writes down the
// address it was given and the startup id it was started with, a line each.
class StandInOpener {
public:
    explicit StandInOpener(const QString& folder)
        : mBin(folder + QStringLiteral("/bin")), mRecord(folder + QStringLiteral("/opened")) {}

    // False when the script could not be made.
    bool Make() const {
        QFile opener(mBin + QStringLiteral("/xdg-open"));
        if (!QDir().mkpath(mBin) || !opener.open(QIODevice::WriteOnly)) return false;
        opener.write("#!/bin/sh\nprintf '%s %s\\n' \"$1\" \"${DESKTOP_STARTUP_ID:-none}\" >> '" +
                     QFile::encodeName(mRecord) + "'\n");
        opener.close();
        return opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // PATH for the program, with the stand-in first.
    QString Path() const { return mBin + QLatin1Char(':') + qEnvironmentVariable("PATH"); }
    // What it was handed so far, one line per start: the address, a space and
    // the startup id. Nothing until a whole line is written.
    QStringList Opened() const { return RecordedLines(mRecord); }

private:
    QString mBin;
    QString mRecord;
};

class ProgramFixture : public ::testing::Test {
protected:
    // Folders in the scratch folder, listed in a catalog as an earlier run would leave it.
    void WriteCatalog(const QStringList& names, const QString& password = {}) {
        AppState writer;
        for (const QString& name : names) {
            ASSERT_TRUE(QDir().mkpath(scratch.FilePath(name)));
            writer.sf.push_back(std::make_shared<Veilnest>(fw::FolderItem::FromPath(scratch.FilePath(name))));
        }
        writer.RequirePassword = !password.isEmpty();
        writer.Password = password.isEmpty() ? QString() : LaunchPassword::Hash(password);
        ASSERT_TRUE(FoldersManagement::SetFoldersInfo());
    }

    static void WriteSettings(const std::map<QString, bool>& options) {
        plat::PreferenceDomain settings = StoredSettings();
        for (const auto& [key, value] : options) settings.SetBoolean(key, value);
        ASSERT_TRUE(settings.Sync());
    }

    static void WriteNumbers(const std::map<QString, qint32>& settings) {
        plat::PreferenceDomain stored = StoredSettings();
        for (const auto& [key, value] : settings) stored.SetInt32(key, value);
        ASSERT_TRUE(stored.Sync());
    }

    static plat::PreferenceDomain StoredSettings() {
        return plat::PreferenceDomain(QStringLiteral("Dranul"), QStringLiteral("Veilnest"));
    }

    static QString CatalogPath() { return FoldersManagement::GetFolderInfoCatalog()->NativePath(); }

    bool Hidden(const QString& name) const {
        QFile list(scratch.FilePath(QStringLiteral(".hidden")));
        const bool listed = list.open(QIODevice::ReadOnly) &&
                            QString::fromUtf8(list.readAll()).split(QLatin1Char('\n')).contains(QLatin1Char('.') + name);
        return listed && QFileInfo::exists(scratch.FilePath(QLatin1Char('.') + name)) &&
               !QFileInfo::exists(scratch.FilePath(name));
    }
    bool Shown(const QString& name) const {
        return QFileInfo::exists(scratch.FilePath(name)) && !QFileInfo::exists(scratch.FilePath(QLatin1Char('.') + name));
    }

    // Every file the program keeps, with a digest of its bytes.
    static std::map<std::string, std::string> KeptFiles() {
        std::map<std::string, std::string> files;
        for (const QString& root : {qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME")}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
                files[file.fileName().toStdString()] =
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
            }
        }
        return files;
    }

    static void ExpectEndedWithStatusZero(e2e::RunningProgram& program) {
        ASSERT_TRUE(program.Ended(kEndMs)) << "still running " << kEndMs << " ms after the quit\n"
                                           << program.Output().toStdString();
        EXPECT_TRUE(program.EndedNormally()) << program.Output().toStdString();
        EXPECT_EQ(program.ExitStatus(), 0) << program.Output().toStdString();
    }

    static bool WaitFor(const std::function<bool()>& done, int ms = kEndMs) {
        return testsupport::WaitUntil(done, ms);
    }

    testsupport::TemporaryHome home;
    testsupport::ScratchFolder scratch;
    QTemporaryDir busFolder;
};

}  // namespace e2e
