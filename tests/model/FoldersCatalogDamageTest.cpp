// Catalogs that damage changed into something the store still reads: the
// list must come back whole, or the catalog must be reported damaged; never
// a shorter or blank list that the next quit would save.
#include "model/FoldersCatalog.h"

#include "support/DranulPrefsTestFiles.h"
#include "framework/core/Picture.h"
#include "model/AppState.h"
#include "model/Veilnest.h"
#include "platform/XdgFolders.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

namespace FM = FoldersManagement;
using kvfile::recBool;
using kvfile::recInt;
using kvfile::recString;

QString productFolder() { return plat::Xdg::DataHome() + QStringLiteral("/Dranul/Veilnest"); }
QString catalogPath() { return productFolder() + QStringLiteral("/Application Settings"); }

std::shared_ptr<Veilnest> item(int n) {
    auto record = std::make_shared<Veilnest>(nullptr);
    record->FolderPath = QStringLiteral("/home/user/Folder %1").arg(n);
    record->FolderAliasRecord = QByteArray(64, char('a' + n));
    record->SetFolderTitle(QStringLiteral("Folder %1").arg(n));
    record->FolderKind = QStringLiteral("Folder");
    record->FolderDirectory = true;
    record->FolderXImage = fw::Picture::Create(32, 32);
    record->FolderXImageMask = record->FolderXImage->Mask();
    record->FolderXImageDimmed = fw::Picture::Create(32, 32);
    return record;
}

class FoldersCatalogDamageTest : public ::testing::Test {
protected:
    void SetUp() override { relaunch(); }
    void TearDown() override { state.reset(); }

    void relaunch() {
        state.reset();
        QDir(plat::Xdg::DataHome() + QStringLiteral("/Dranul")).removeRecursively();
        state = std::make_unique<AppState>();
    }
    // Loads `bytes` as the catalog of a new launch.
    void load(const QByteArray& bytes) {
        relaunch();
        ASSERT_TRUE(QDir().mkpath(productFolder()));
        kvfile::save(catalogPath(), bytes);
        FM::GetFoldersInfo();
    }
    bool reportedDamaged() const {
        const auto problem = FM::LastLoadProblem();
        return problem && state->CatalogLoadFailed && state->sf.empty() && !problem->keptAsidePath.isEmpty();
    }

    std::unique_ptr<AppState> state;
};

}  // namespace

TEST_F(FoldersCatalogDamageTest, ASingleFlippedBitGivesTheWholeListBackOrIsReported) {
    const std::vector<std::shared_ptr<Veilnest>> saved = {item(1), item(2), item(3)};
    state->sf = saved;
    ASSERT_TRUE(FM::SetFoldersInfo());
    const QByteArray good = kvfile::load(catalogPath());
    ASSERT_GT(good.size(), 200);

    // The count, the first keys, the last item's last bytes and the section directory.
    std::vector<qsizetype> offsets;
    for (qsizetype i = 0; i < 48; ++i) offsets.push_back(i);
    for (qsizetype i = good.size() - 48; i < good.size(); ++i) offsets.push_back(i);
    QStringList silentlyChanged;
    int reported = 0;
    for (const qsizetype offset : offsets) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray flipped = good;
            flipped[offset] = char(flipped[offset] ^ (1 << bit));
            ASSERT_NO_FATAL_FAILURE(load(flipped));
            if (reportedDamaged()) {
                ++reported;
                continue;
            }
            bool whole = state->sf.size() == saved.size();
            for (size_t i = 0; whole && i < saved.size(); ++i) {
                // An item is still found by its path or through its alias record.
                whole = state->sf[i]->FolderPath == saved[i]->FolderPath ||
                        state->sf[i]->FolderAliasRecord == saved[i]->FolderAliasRecord;
            }
            if (!whole) {
                silentlyChanged.append(
                    QStringLiteral("byte %1 bit %2: %3 items").arg(offset).arg(bit).arg(state->sf.size()));
            }
        }
    }
    EXPECT_TRUE(silentlyChanged.isEmpty()) << silentlyChanged.join(QStringLiteral("; ")).toStdString();
    EXPECT_GT(reported, 0);
}

TEST_F(FoldersCatalogDamageTest, CountsAndItemKeysThatDisagreeAreReported) {
    const QByteArray head = recString("KeyFolderPassword", "") + recBool("KeyRequirePasswordcheckboxValue", false);
    const auto itemKeys = [](const QByteArray& n) {
        return recString("KeyFolderPath" + n, "/home/user/Folder " + n) +
               recString("KeyFolderAliasRecord" + n, "alias") + recString("KeyFolderTitle" + n, "Folder " + n);
    };
    const struct {
        const char* what;
        QByteArray section;
        const char* name = "520";
    } cases[] = {
        {"item keys and no count", head + itemKeys("1") + itemKeys("2")},
        {"a count that isn't a number", recString("KeyHowManyFolders", "2") + head + itemKeys("1") + itemKeys("2")},
        {"a count beyond the items", recInt("KeyHowManyFolders", 3) + head + itemKeys("1") + itemKeys("2")},
        {"item keys beyond the count", recInt("KeyHowManyFolders", 1) + head + itemKeys("1") + itemKeys("2")},
        {"one key beyond the count", recInt("KeyHowManyFolders", 2) + head + itemKeys("1") + itemKeys("2") +
                                         recBool("KeyFolderVisible3", true)},
        {"an item numbered 0",
         recInt("KeyHowManyFolders", 1) + head + itemKeys("1") + recString("KeyFolderTitle0", "x")},
        {"an item numbered with a leading zero",
         recInt("KeyHowManyFolders", 1) + head + itemKeys("1") + recString("KeyFolderTitle01", "x")},
        {"an item with neither path nor alias",
         recInt("KeyHowManyFolders", 2) + head + itemKeys("1") + recString("KeyFolderTitle2", "Folder 2")},
        {"an oldest catalog with item keys beyond its count",
         recInt("KeyHowManyFolders", 1) + itemKeys("1") + itemKeys("2"), "FolderInfosCatalog"},
        {"items in a section of no catalog", recInt("KeyHowManyFolders", 1) + head + itemKeys("1"), "521"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = kvfile::fileOf({{c.name, c.section}});
        ASSERT_NO_FATAL_FAILURE(load(bytes));
        EXPECT_TRUE(reportedDamaged());
        const auto problem = FM::LastLoadProblem();
        ASSERT_TRUE(problem);
        EXPECT_EQ(kvfile::load(problem->keptAsidePath), bytes);
    }
}

TEST_F(FoldersCatalogDamageTest, WhatAnyVersionWritesStillLoads) {
    const struct {
        const char* what;
        QByteArray section;
        size_t items;
    } cases[] = {
        {"an empty list", recInt("KeyHowManyFolders", 0) + recString("KeyFolderPassword", ""), 0},
        {"only a count", recInt("KeyHowManyFolders", 0), 0},
        {"an item found only by its path, another only by its alias",
         recInt("KeyHowManyFolders", 2) + recString("KeyFolderPath1", "/home/user/A") +
             recString("KeyFolderAliasRecord2", "alias"),
         2},
        {"keys the catalog doesn't know", recInt("KeyHowManyFolders", 1) + recString("KeyFolderPath1", "/home/user/A") +
                                              recString("KeyWindowLeft9", "x") + recInt("Order", 4),
         1},
        {"the launch password beside item keys", recInt("KeyHowManyFolders", 1) + recString("KeyFolderPassword", "pw") +
                                                  recString("KeyFolderPath1", "/home/user/A") +
                                                  recString("KeyFolderPassword1", ""),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(load(kvfile::fileOf({{"520", c.section}})));
        EXPECT_FALSE(FM::LastLoadProblem());
        EXPECT_EQ(state->sf.size(), c.items);
    }
    // A file that holds nothing at all is no catalog yet.
    ASSERT_NO_FATAL_FAILURE(load(QByteArray()));
    EXPECT_FALSE(FM::LastLoadProblem());
}
