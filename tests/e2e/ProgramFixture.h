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
