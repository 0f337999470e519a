// What stands at the catalog's names on disk: things that are no file, and
// what saves killed half way leave behind.
#include "model/FoldersCatalog.h"

#include "support/DranulPrefsTestFiles.h"
#include "framework/core/Exceptions.h"
#include "model/AppState.h"
#include "model/Veilnest.h"
#include "support/FileSystemTestSupport.h"
#include "platform/XdgFolders.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

namespace FM = FoldersManagement;
using fstest::KindAt;
using fstest::NonFile;

QString productFolder() { return plat::Xdg::DataHome() + QStringLiteral("/Dranul/Veilnest"); }
QString catalogPath() { return productFolder() + QStringLiteral("/Application Settings"); }
QString olderCatalogPath() { return plat::Xdg::ConfigHome() + QStringLiteral("/Dranul/Veilnest/Application Settings"); }

// An item whose record takes more than a few kilobytes.
std::shared_ptr<Veilnest> bigItem(int n) {
    auto item = std::make_shared<Veilnest>(nullptr);
    item->FolderPath = QStringLiteral("/home/user/Item %1").arg(n);
    item->FolderAliasRecord = QByteArray(8192, char('a' + n));
    return item;
}

class FoldersCatalogFilesTest : public ::testing::Test {
protected:
    void SetUp() override { relaunch(); }
    void TearDown() override { state.reset(); }

    // A new launch with no catalog folders yet.
    void relaunch() {
        QDir(plat::Xdg::DataHome() + QStringLiteral("/Dranul")).removeRecursively();
        QDir(plat::Xdg::ConfigHome() + QStringLiteral("/Dranul")).removeRecursively();
        state.reset();
        state = std::make_unique<AppState>();
    }
    // Puts `kind` at `path` and loads the catalog, which must not wait on it.
    // Returns the kind of what was made; `problem` receives what the load reported.
    static mode_t loadWithNonFileAt(NonFile kind, const QString& path,
                                    std::optional<FM::CatalogLoadProblem>& problem) {
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        EXPECT_TRUE(fstest::MakeNonFile(kind, path));
        const mode_t made = KindAt(path);
        fstest::FifoWatch watch(path);
        problem = FM::GetFoldersInfo();
        EXPECT_EQ(watch.Waiters(), 0) << "the file was opened and waited on";
        return made;
    }
    static QStringList productEntries() {
        QStringList names = QDir(productFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    std::unique_ptr<AppState> state;
};

TEST_F(FoldersCatalogFilesTest, CatalogThatIsNoFileIsKeptAsideUnreadAndTheListStartsAnew) {
    for (const NonFile kind : fstest::kNonFiles) {
        SCOPED_TRACE(fstest::NameOf(kind));
        relaunch();
        std::optional<FM::CatalogLoadProblem> problem;
        const mode_t made = loadWithNonFileAt(kind, catalogPath(), problem);
        EXPECT_TRUE(state->CatalogLoadFailed);
        EXPECT_TRUE(state->sf.empty());
        ASSERT_TRUE(problem);
        ASSERT_FALSE(problem->keptAsidePath.isEmpty());
        EXPECT_TRUE(problem->message.contains(problem->keptAsidePath));
        EXPECT_EQ(KindAt(problem->keptAsidePath), made) << "kept aside as it was";

        // Out of the way, it is safe: this launch's list is saved in its place.
        EXPECT_FALSE(state->CatalogWriteRefused);
        state->sf.push_back(bigItem(1));
        EXPECT_TRUE(FM::SetFoldersInfo());
        EXPECT_EQ(KindAt(catalogPath()), mode_t(S_IFREG));
        EXPECT_EQ(KindAt(problem->keptAsidePath), made);
    }
}

TEST_F(FoldersCatalogFilesTest, SaveNeverWritesOverWhatIsNoFile) {
    for (const NonFile kind : fstest::kNonFiles) {
        SCOPED_TRACE(fstest::NameOf(kind));
        relaunch();
        FM::GetFoldersInfo();  // no catalog yet: this launch may save
        ASSERT_FALSE(state->CatalogLoadFailed);
        ASSERT_TRUE(fstest::MakeNonFile(kind, catalogPath()));
        const mode_t made = KindAt(catalogPath());

        state->sf.push_back(bigItem(1));
        {
            fstest::FifoWatch watch(catalogPath());
            EXPECT_THROW(FM::SetFoldersInfo(), fw::RuntimeException);
            EXPECT_EQ(watch.Waiters(), 0) << "the catalog was opened and waited on";
        }
        EXPECT_EQ(KindAt(catalogPath()), made);
        EXPECT_EQ(productEntries(), QStringList{QStringLiteral("Application Settings")}) << "nothing left beside it";
    }
}

TEST_F(FoldersCatalogFilesTest, OlderCatalogThatIsNoFileIsReportedAndLeftAlone) {
    for (const NonFile kind : fstest::kNonFiles) {
        SCOPED_TRACE(fstest::NameOf(kind));
        relaunch();
        std::optional<FM::CatalogLoadProblem> problem;
        const mode_t made = loadWithNonFileAt(kind, olderCatalogPath(), problem);
        EXPECT_TRUE(state->CatalogLoadFailed);
        ASSERT_TRUE(problem);
        EXPECT_FALSE(problem->message.isEmpty());
        EXPECT_EQ(KindAt(olderCatalogPath()), made);
        EXPECT_EQ(KindAt(catalogPath()), mode_t(0)) << "no empty catalog was made of it";
        // A list saved now would take its place for good.
        EXPECT_TRUE(state->CatalogWriteRefused);
        state->sf.push_back(bigItem(1));
        EXPECT_FALSE(FM::SetFoldersInfo());
        EXPECT_EQ(KindAt(catalogPath()), mode_t(0));
    }
}

TEST_F(FoldersCatalogFilesTest, WhatKilledSavesLeftGoesWithTheNextSave) {
    state->sf = {bigItem(1), bigItem(2)};
    ASSERT_TRUE(FM::SetFoldersInfo());
    const QByteArray saved = kvfile::load(catalogPath());
    kvfile::save(productFolder() + QStringLiteral("/notes"), "the user's");

    for (int kill = 0; kill < 2; ++kill) {
        ASSERT_TRUE(fstest::KilledHalfWay([&] {
            state->sf.push_back(bigItem(3));
            FM::SetFoldersInfo();
        }));
    }
    EXPECT_EQ(kvfile::load(catalogPath()), saved) << "a killed save leaves the catalog as it was";
    // The second save removed what the first left before it was killed too.
    EXPECT_EQ(productEntries().size(), 3u) << "a killed save's file is left, and only the last one";

    ASSERT_TRUE(FM::SetFoldersInfo());
    EXPECT_EQ(productEntries(), QStringList({QStringLiteral("Application Settings"), QStringLiteral("notes")}));
}

}  // namespace
