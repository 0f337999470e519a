// Catalogs that damage changed into something the store still reads: the
// list must come back whole, or the catalog must be reported damaged; never
// a shorter or blank list that the next quit would save.
#include "model/FoldersCatalog.h"

#include "support/DranulPrefsTestFiles.h"
#include "framework/core/Date.h"
#include "framework/core/Picture.h"
#include "framework/core/Testing.h"
#include "model/AppState.h"
#include "model/LaunchPassword.h"
#include "model/Veilnest.h"
#include "platform/AliasRecord.h"
#include "platform/XdgFolders.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

namespace FM = FoldersManagement;
using kvfile::recBool;
using kvfile::recInt;
using kvfile::recString;

QString productFolder() { return plat::Xdg::DataHome() + QStringLiteral("/Dranul/Veilnest"); }
QString catalogPath() { return productFolder() + QStringLiteral("/Application Settings"); }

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
        problem = FM::GetFoldersInfo();
    }
    bool reportedDamaged() const {
        return problem && state->CatalogLoadFailed && state->sf.empty() && !problem->keptAsidePath.isEmpty();
    }

    std::unique_ptr<AppState> state;
    // What the last load reported.
    std::optional<FM::CatalogLoadProblem> problem;
};

}  // namespace

namespace {

// What a load must give back of a saved item.
struct SavedItem {
    QString path;  // of the item on disk
    QString folderPath;
    QString title;
    bool visible = false;
    QString kind;
    bool directory = false;
};

struct SavedCatalog {
    std::vector<SavedItem> items;
    QString password;
    bool requirePassword = false;
};

// Empty when the list of a load is the saved one: every item there, with its
// folder, title, kind and state, and found on disk (through its alias record,
// or again from its folder and title with a fresh record that finds it), and
// the flag and the password hash as saved. Otherwise what differs.
QString differenceFrom(const AppState& state, const SavedCatalog& saved) {
    if (state.Password != saved.password) return QStringLiteral("another password hash");
    if (state.RequirePassword != saved.requirePassword) return QStringLiteral("another require-password flag");
    if (state.sf.size() != saved.items.size()) return QStringLiteral("%1 items").arg(state.sf.size());
    for (size_t i = 0; i < saved.items.size(); ++i) {
        Veilnest& loaded = *state.sf[i];
        const SavedItem& item = saved.items[i];
        const QString which = QStringLiteral("item %1: ").arg(i + 1);
        if (loaded.FolderPath != item.folderPath || loaded.FolderKind != item.kind ||
            loaded.FolderDirectory != item.directory || !loaded.Password.isEmpty()) {
            return which + QStringLiteral("another folder, kind or password");
        }
        Veilnest::Attempts = 0;  // the shared schedule looks for a missing item now
        const fw::FolderItemPtr found = loaded.Folder();
        if (!found || found->AbsolutePath() != item.path) return which + QStringLiteral("not found");
        if (plat::AliasRecord::Resolve(loaded.FolderAliasRecord).path != item.path) {
            return which + QStringLiteral("an alias record that doesn't find it");
        }
        if (loaded.FolderTitle() != item.title || loaded.FolderVisible() != item.visible) {
            return which + QStringLiteral("another title or state");
        }
    }
    return {};
}

QByteArray hiddenListOf(const QString& folder) { return kvfile::load(folder + QStringLiteral("/.hidden")); }

// Every single-bit flip of a catalog the program saved of three real items (a
// folder, a file, a hidden folder) with the pictures a save gives them. Each
// load gives back the whole list with its flag and password hash, or reports
// the catalog damaged and keeps the file aside as it was; nothing else, and it
// changes nothing on disk.
class CatalogBitFlipTest : public FoldersCatalogDamageTest {
protected:
    void SetUp() override {
        FoldersCatalogDamageTest::SetUp();
        // Loading thousands of damaged catalogs says so each time.
        static const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (type == QtWarningMsg &&
                    (message.startsWith(QLatin1String("Catalog ")) || message.startsWith(QLatin1String("libpng")))) {
                    return;
                }
                previous(type, context, message);
            });
    }

    void sweep(const QString& password) {
        const QStringList paths = {scratch.FilePath(QStringLiteral("Notes")),
                                   scratch.FilePath(QStringLiteral("Letter.txt")),
                                   scratch.FilePath(QStringLiteral(".Diary"))};
        ASSERT_TRUE(QDir().mkpath(paths[0]) && QDir().mkpath(paths[2]));
        kvfile::save(paths[1], "Dear reader,\n");

        SavedCatalog saved;
        for (const QString& path : paths) {
            auto record = std::make_shared<Veilnest>(fw::FolderItem::FromPath(path));
            // Icons a few pixels wide keep the catalog small enough to flip
            // every bit of it; they are stored as any icon is.
            for (fw::PicturePtr* picture : {&record->FolderXImage, &record->FolderXImageDimmed}) {
                *picture = fw::Picture::FromImage((*picture)->ToImage().scaled(4, 4));
            }
            record->FolderXImageMask = record->FolderXImage->Mask();
            state->sf.push_back(record);
            saved.items.push_back({path, scratch.Path(), record->FolderTitle(), record->FolderVisible(),
                                   record->FolderKind, record->FolderDirectory});
        }
        ASSERT_EQ(saved.items[2].title, QStringLiteral("Diary"));
        ASSERT_FALSE(saved.items[2].visible);
        state->Password = saved.password = password;
        state->RequirePassword = saved.requirePassword = !password.isEmpty();
        ASSERT_TRUE(FM::SetFoldersInfo());
        const QByteArray good = kvfile::load(catalogPath());
        const QByteArray hiddenList = hiddenListOf(scratch.Path());
        ASSERT_NO_FATAL_FAILURE(load(good));
        ASSERT_EQ(differenceFrom(*state, saved), QString()) << "the catalog as saved";

        QElapsedTimer timer;
        timer.start();
        QMap<QString, QStringList> silent;  // the flips of each outcome
        int reported = 0;
        for (qsizetype offset = 0; offset < good.size(); ++offset) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray flipped = good;
                flipped[offset] = char(flipped[offset] ^ (1 << bit));
                // Only the one byte is written: a file written anew each time
                // takes longer than the load.
                ASSERT_TRUE(patch(offset, flipped[offset]));
                state.reset();
                state = std::make_unique<AppState>();
                problem = FM::GetFoldersInfo();
                QString outcome;
                if (problem) {
                    if (state->CatalogLoadFailed && state->sf.empty() && !problem->keptAsidePath.isEmpty() &&
                        kvfile::load(problem->keptAsidePath) == flipped) {
                        ++reported;
                    } else {
                        outcome = QStringLiteral("reported without the file kept aside whole");
                    }
                    if (!problem->keptAsidePath.isEmpty()) {
                        ASSERT_TRUE(QFile::rename(problem->keptAsidePath, catalogPath()));
                    }
                } else {
                    outcome = differenceFrom(*state, saved);
                }
                ASSERT_TRUE(patch(offset, good[offset]));
                if (outcome.isEmpty() && hiddenListOf(scratch.Path()) != hiddenList) {
                    outcome = QStringLiteral("the hidden list changed");
                    kvfile::save(scratch.FilePath(QStringLiteral(".hidden")), hiddenList);
                }
                if (!outcome.isEmpty()) silent[outcome].append(QStringLiteral("%1.%2").arg(offset).arg(bit));
            }
        }
        ASSERT_EQ(kvfile::load(catalogPath()), good);
        std::printf("%lld bits in %lld ms, %d reported\n", static_cast<long long>(good.size() * 8),
                    static_cast<long long>(timer.elapsed()), reported);
        for (auto outcome = silent.cbegin(); outcome != silent.cend(); ++outcome) {
            ADD_FAILURE() << outcome.value().size() << " flips (byte.bit) give " << outcome.key().toStdString() << ": "
                          << outcome.value().first(std::min<qsizetype>(outcome.value().size(), 12))
                                 .join(QStringLiteral(" "))
                                 .toStdString();
        }
        EXPECT_GT(reported, 0);
        EXPECT_LT(reported, good.size() * 8) << "damage in what is recomputed anyway leaves the list";
    }

    // Writes the one byte at `offset` of the catalog.
    static bool patch(qsizetype offset, char byte) {
        QFile file(catalogPath());
        return file.open(QIODevice::ReadWrite) && file.seek(offset) && file.write(&byte, 1) == 1;
    }

    testsupport::ScratchFolder scratch;
};

}  // namespace

TEST_F(CatalogBitFlipTest, NoFlippedBitOfACatalogWithAPasswordLosesAnythingSilently) {
    sweep(LaunchPassword::Hash(QStringLiteral("Open Sesame")));
}

TEST_F(CatalogBitFlipTest, NoFlippedBitOfACatalogWithoutAPasswordLosesAnythingSilently) { sweep(QString()); }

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
        // A damaged key name reads as a key no version writes.
        {"a key of no item", recInt("KeyHowManyFolders", 1) + head + itemKeys("1") + recString("KeyFolderPaht1", "x")},
        {"a key of the catalog no version writes",
         recInt("KeyHowManyFolders", 1) + head + itemKeys("1") + recBool("KeyRequirePasswordcheckboxValuf", true)},
        {"a key of no kind the catalog knows", recInt("KeyHowManyFolders", 0) + head + recInt("Order", 4)},
        {"the check of a catalog in its oldest section",
         recInt("KeyHowManyFolders", 1) + itemKeys("1") + recString("KeyCatalogDigest", "x"), "FolderInfosCatalog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = kvfile::fileOf({{c.name, c.section}});
        ASSERT_NO_FATAL_FAILURE(load(bytes));
        EXPECT_TRUE(reportedDamaged());
        ASSERT_TRUE(problem);
        EXPECT_EQ(kvfile::load(problem->keptAsidePath), bytes);
    }
    // No version writes an empty catalog: it lost what it held.
    ASSERT_NO_FATAL_FAILURE(load(QByteArray()));
    EXPECT_TRUE(reportedDamaged());
    const auto emptyFile = problem;
    ASSERT_TRUE(emptyFile);
    EXPECT_TRUE(QFileInfo(emptyFile->keptAsidePath).isFile());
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
        {"the launch password beside item keys", recInt("KeyHowManyFolders", 1) + recString("KeyFolderPassword", "pw") +
                                                  recString("KeyFolderPath1", "/home/user/A") +
                                                  recString("KeyFolderPassword1", ""),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(load(kvfile::fileOf({{"520", c.section}})));
        EXPECT_FALSE(problem);
        EXPECT_EQ(state->sf.size(), c.items);
    }
}

namespace {

std::shared_ptr<Veilnest> storedItem(int n) {
    auto record = std::make_shared<Veilnest>(nullptr);
    record->FolderPath = QStringLiteral("/nowhere/Folder %1").arg(n);
    record->FolderAliasRecord = QByteArray(24, char('a' + n));
    record->SetFolderTitle(QStringLiteral("Folder %1").arg(n));
    record->FolderKind = QStringLiteral("Folder");
    record->FolderDirectory = true;
    record->FolderXImage = fw::Picture::Create(4, 4);
    record->FolderXImageMask = record->FolderXImage->Mask();
    record->FolderXImageDimmed = fw::Picture::Create(4, 4);
    record->SetFolderCreationDate(fw::Date(3786825600.0 + n));
    return record;
}

using Records = std::vector<kvfile::Record>;

Records without(Records records, const QByteArray& key) {
    std::erase_if(records, [&key](const kvfile::Record& r) { return r.key == key; });
    return records;
}

Records with(Records records, const QByteArray& key, const QByteArray& record) {
    const auto at = std::find_if(records.begin(), records.end(), [&key](const kvfile::Record& r) { return r.key == key; });
    if (at == records.end()) {
        records.insert(records.end() - 1, {key, record});
    } else {
        at->bytes = record;
    }
    return records;
}

}  // namespace

// A catalog this version saved carries a check of what the list, the launch
// and the password depend on, and every key a save writes. What damage makes
// of it that the store still reads is reported; damage in what is recomputed
// once an item is found only costs that, and catalogs without the check load
// as they always did.
TEST_F(FoldersCatalogDamageTest, WhatASaveWritesIsCheckedAndOnlyWhatIsRecomputedMayBeDamaged) {
    state->sf = {storedItem(1), storedItem(2)};
    state->Password = LaunchPassword::Hash(QStringLiteral("Open Sesame"));
    state->RequirePassword = true;
    ASSERT_TRUE(FM::SetFoldersInfo());
    const QString password = state->Password;
    const auto [section, saved] = kvfile::recordsOf(kvfile::load(catalogPath()));
    ASSERT_EQ(section, QByteArray("520"));
    ASSERT_EQ(saved.back().key, QByteArray("KeyCatalogDigest")) << "a save writes the check last";

    QByteArray otherSalt = state->Password.toLatin1();
    otherSalt[otherSalt.indexOf("$", otherSalt.indexOf("p=")) + 3] ^= 1;
    QByteArray dateAsDouble = std::find_if(saved.begin(), saved.end(), [](const kvfile::Record& r) {
                                  return r.key == "KeyFolderCreationDate1";
                              })->bytes;
    dateAsDouble[dateAsDouble.size() - 9] = char(5);
    const struct {
        const char* what;
        Records records;
        bool loads;
    } cases[] = {
        {"as saved", saved, true},
        {"written before the check was", without(saved, "KeyCatalogDigest"), true},
        {"no date the item never had", without(saved, "KeyFolderCreationDate2"), true},
        {"a damaged picture", with(saved, "KeyFolderPict1", kvfile::recString("KeyFolderPict1", "not a picture")), true},
        {"damaged info", with(saved, "KeyFolderSize2", kvfile::recDouble("KeyFolderSize2", -1)), true},
        {"another salt", with(saved, "KeyFolderPassword", kvfile::recString("KeyFolderPassword", otherSalt)), false},
        {"no password", with(saved, "KeyFolderPassword", kvfile::recString("KeyFolderPassword", "")), false},
        {"the flag off",
         with(saved, "KeyRequirePasswordcheckboxValue", kvfile::recBool("KeyRequirePasswordcheckboxValue", false)),
         false},
        {"another title", with(saved, "KeyFolderTitle2", kvfile::recString("KeyFolderTitle2", "Folder 3")), false},
        {"another state", with(saved, "KeyFolderVisible1", kvfile::recBool("KeyFolderVisible1", true)), false},
        {"a key a save writes missing", without(saved, "KeyFolderSize2"), false},
        {"a key with a value of another kind", with(saved, "KeyFolderCreationDate1", dateAsDouble), false},
        {"a key no save writes", with(saved, "KeyFolderColor1", kvfile::recString("KeyFolderColor1", "red")), false},
        {"a check of another length",
         with(saved, "KeyCatalogDigest", kvfile::recString("KeyCatalogDigest", QByteArray(41, '\1'))), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = kvfile::fileOf(section, c.records);
        ASSERT_NO_FATAL_FAILURE(load(bytes));
        if (!c.loads) {
            EXPECT_TRUE(reportedDamaged());
            continue;
        }
        EXPECT_FALSE(problem);
        ASSERT_EQ(state->sf.size(), 2u);
        EXPECT_EQ(state->Password, password);
        EXPECT_TRUE(state->RequirePassword);
        EXPECT_EQ(state->sf[1]->FolderTitle(), QStringLiteral("Folder 2"));
    }
}

// An item whose alias record damage changed, also into one that finds
// another item, is found where its folder and title say, and the next save
// writes a record that finds it. Only when it isn't there either is the
// catalog reported.
TEST_F(FoldersCatalogDamageTest, ItemWhoseAliasRecordIsDamagedIsFoundAgainFromItsFolderAndTitle) {
    testsupport::ScratchFolder scratch;
    const QStringList paths = {scratch.FilePath(QStringLiteral("Notes")), scratch.FilePath(QStringLiteral(".Diary")),
                               scratch.FilePath(QStringLiteral("Other"))};
    for (const QString& path : paths) ASSERT_TRUE(QDir().mkpath(path));
    state->sf = {std::make_shared<Veilnest>(fw::FolderItem::FromPath(paths[0])),
                 std::make_shared<Veilnest>(fw::FolderItem::FromPath(paths[1]))};
    ASSERT_TRUE(FM::SetFoldersInfo());
    const auto [section, saved] = kvfile::recordsOf(kvfile::load(catalogPath()));
    const QByteArray otherAlias = plat::AliasRecord::Create(paths[2]);
    QByteArray unreadable = plat::AliasRecord::Create(paths[1]);
    unreadable[0] = char(unreadable[0] ^ 0x40);

    const struct {
        const char* what;
        Records records;
        int item;  // counted from 0
    } cases[] = {
        {"a record of another item", with(saved, "KeyFolderAliasRecord1", kvfile::recString("KeyFolderAliasRecord1", otherAlias)), 0},
        {"a hidden item's record that can't be read",
         with(saved, "KeyFolderAliasRecord2", kvfile::recString("KeyFolderAliasRecord2", unreadable)), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = kvfile::fileOf(section, c.records);
        ASSERT_NO_FATAL_FAILURE(load(bytes));
        ASSERT_FALSE(problem);
        ASSERT_EQ(state->sf.size(), 2u);
        Veilnest& item = *state->sf[size_t(c.item)];
        Veilnest::Attempts = 0;
        ASSERT_TRUE(item.Folder());
        EXPECT_EQ(item.Folder()->AbsolutePath(), paths[c.item]);
        ASSERT_TRUE(FM::SetFoldersInfo());
        EXPECT_EQ(kvfile::load(catalogPath()), kvfile::fileOf(section, saved)) << "saved as it was before the damage";

        // Damaged while the item was moved away: nothing finds it.
        ASSERT_TRUE(QDir().rename(paths[c.item], paths[c.item] + QStringLiteral(" moved")));
        ASSERT_NO_FATAL_FAILURE(load(bytes));
        EXPECT_TRUE(reportedDamaged());
        ASSERT_TRUE(QDir().rename(paths[c.item] + QStringLiteral(" moved"), paths[c.item]));
    }
}

// The damaged catalog kept aside is named by the program's clock, so the
// name says when this launch found it.
TEST_F(FoldersCatalogDamageTest, ACatalogKeptAsideIsNamedByTheProgramsClock) {
    fw::testing::ManualClock clock;
    const QDateTime when(QDate(2031, 2, 3), QTime(4, 5, 6));
    clock.SetDate(fw::Date::FromDateTime(when));
    ASSERT_NO_FATAL_FAILURE(load("not a catalog at all"));
    ASSERT_TRUE(reportedDamaged());
    EXPECT_EQ(QFileInfo(problem->keptAsidePath).fileName().toStdString(), "Application Settings.damaged-20310203-040506");
}
