// Catalogs that damage changed into something the store still reads: the
// list must come back whole, or the catalog must be reported damaged; never
// a shorter or blank list that the next quit would save.
#include "model/FoldersCatalog.h"
#include "model/FoldersCatalogTexts.h"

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

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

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
// the flag and the password hash as saved. Otherwise what differs. The items
// `named` (counted from 1), which the user was told of, may stay in their
// places as missing items instead.
QString differenceFrom(const AppState& state, const SavedCatalog& saved, const std::vector<qint32>& named = {}) {
    if (state.Password != saved.password) return QStringLiteral("another password hash");
    if (state.RequirePassword != saved.requirePassword) return QStringLiteral("another require-password flag");
    if (state.sf.size() != saved.items.size()) return QStringLiteral("%1 items").arg(state.sf.size());
    for (size_t i = 0; i < saved.items.size(); ++i) {
        Veilnest& loaded = *state.sf[i];
        const SavedItem& item = saved.items[i];
        const QString which = QStringLiteral("item %1: ").arg(i + 1);
        Veilnest::Attempts = 0;  // the shared schedule looks for a missing item now
        if (std::find(named.begin(), named.end(), qint32(i + 1)) != named.end() && !loaded.Folder()) continue;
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
// changes nothing on disk. Items whose own records were hit are named to the
// user: found again, or, when the flip left nothing sound to find one by (a
// string's length that swallows the records after it), listed as missing.
// Three real items (a folder, a file, a hidden folder) in the list, and what
// a load must give back of them.
class ThreeItemsTest : public FoldersCatalogDamageTest {
protected:
    // `smallIcons`: icons a few pixels wide keep the catalog small enough to
    // flip every bit of it; they are stored as any icon is.
    void listItems(bool smallIcons) {
        paths = {scratch.FilePath(QStringLiteral("Notes")), scratch.FilePath(QStringLiteral("Letter.txt")),
                 scratch.FilePath(QStringLiteral(".Diary"))};
        ASSERT_TRUE(QDir().mkpath(paths[0]) && QDir().mkpath(paths[2]));
        kvfile::save(paths[1], "Dear reader,\n");
        for (const QString& path : paths) {
            auto record = std::make_shared<Veilnest>(fw::FolderItem::FromPath(path));
            if (smallIcons) {
                for (fw::PicturePtr* picture : {&record->FolderXImage, &record->FolderXImageDimmed}) {
                    *picture = fw::Picture::FromImage((*picture)->ToImage().scaled(4, 4));
                }
                record->FolderXImageMask = record->FolderXImage->Mask();
            }
            state->sf.push_back(record);
            saved.items.push_back({path, scratch.Path(), record->FolderTitle(), record->FolderVisible(),
                                   record->FolderKind, record->FolderDirectory});
        }
        ASSERT_EQ(saved.items[2].title, QStringLiteral("Diary"));
        ASSERT_FALSE(saved.items[2].visible);
    }

    testsupport::ScratchFolder scratch;
    QStringList paths;
    SavedCatalog saved;
};

class CatalogBitFlipTest : public ThreeItemsTest {
protected:
    void SetUp() override {
        ThreeItemsTest::SetUp();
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
        ASSERT_NO_FATAL_FAILURE(listItems(true));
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
        int told = 0;  // flips that hit items' own records, named to the user
        int lost = 0;  // items nothing sound was left to find by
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
                if (problem && !problem->damagedItems.empty()) {
                    // Damage to items' own records costs no more than them,
                    // and they are found again: the list is the one saved.
                    ++told;
                    outcome = state->CatalogLoadFailed || !problem->keptAsidePath.isEmpty()
                                  ? QStringLiteral("items named as damaged, and the catalog too")
                                  : differenceFrom(*state, saved, problem->damagedItems);
                    for (const qint32 n : problem->damagedItems) {
                        Veilnest::Attempts = 0;
                        lost += n <= qint32(state->sf.size()) && state->sf[size_t(n - 1)]->Folder() ? 0 : 1;
                    }
                } else if (problem) {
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
        std::printf("%lld bits in %lld ms, %d reported, %d cost only items (%d items lost)\n",
                    static_cast<long long>(good.size() * 8), static_cast<long long>(timer.elapsed()), reported, told,
                    lost);
        for (auto outcome = silent.cbegin(); outcome != silent.cend(); ++outcome) {
            ADD_FAILURE() << outcome.value().size() << " flips (byte.bit) give " << outcome.key().toStdString() << ": "
                          << outcome.value().first(std::min<qsizetype>(outcome.value().size(), 12))
                                 .join(QStringLiteral(" "))
                                 .toStdString();
        }
        EXPECT_GT(reported, 0);
        EXPECT_GT(told, lost) << "damage to items' own records cost more than the items";
        EXPECT_LT(reported, good.size() * 8) << "damage in what is recomputed anyway leaves the list";
    }

    // Writes the one byte at `offset` of the catalog.
    static bool patch(qsizetype offset, char byte) {
        QFile file(catalogPath());
        return file.open(QIODevice::ReadWrite) && file.seek(offset) && file.write(&byte, 1) == 1;
    }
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
// of the catalog's own records, or of keys no save writes, that the store
// still reads is reported; damage to an item's own records costs only that
// item (here out of reach, so it stays in the list, missing, and is named);
// damage in what is recomputed once an item is found costs nothing, and
// catalogs without the check load as they always did.
TEST_F(FoldersCatalogDamageTest, WhatASaveWritesIsCheckedAndOnlyWhatIsRecomputedMayBeDamaged) {
    state->sf = {storedItem(1), storedItem(2)};
    state->Password = LaunchPassword::Hash(QStringLiteral("Open Sesame"));
    state->RequirePassword = true;
    ASSERT_TRUE(FM::SetFoldersInfo());
    const QString password = state->Password;
    const auto [section, saved] = kvfile::recordsOf(kvfile::load(catalogPath()));
    ASSERT_EQ(section, QByteArray("520"));
    ASSERT_EQ(saved.back().key, QByteArray("KeyCatalogDigest")) << "a save writes the check last";
    const QByteArray guard = saved.back().bytes;

    QByteArray otherSalt = state->Password.toLatin1();
    otherSalt[otherSalt.indexOf("$", otherSalt.indexOf("p=")) + 3] ^= 1;
    QByteArray dateAsDouble = std::find_if(saved.begin(), saved.end(), [](const kvfile::Record& r) {
                                  return r.key == "KeyFolderCreationDate2";
                              })->bytes;
    dateAsDouble[dateAsDouble.size() - 9] = char(5);
    // The guard's bytes as stored: the key's length and name, the type code and the count come first.
    const qsizetype digestAt = 1 + qsizetype(std::strlen("KeyCatalogDigest")) + 1 + 4;
    const auto guardFlipped = [&](qsizetype at) {
        QByteArray flipped = guard;
        flipped[digestAt + at] = char(flipped[digestAt + at] ^ 0x10);
        return with(saved, "KeyCatalogDigest", flipped);
    };
    enum Outcome { kLoads, kItemTwoDamaged, kSetAside };
    const struct {
        const char* what;
        Records records;
        Outcome outcome;
    } cases[] = {
        {"as saved", saved, kLoads},
        {"written before the check was", without(saved, "KeyCatalogDigest"), kLoads},
        {"no date the item never had", without(saved, "KeyFolderCreationDate2"), kLoads},
        {"a damaged picture", with(saved, "KeyFolderPict1", kvfile::recString("KeyFolderPict1", "not a picture")), kLoads},
        {"damaged info", with(saved, "KeyFolderSize2", kvfile::recDouble("KeyFolderSize2", -1)), kLoads},
        {"another salt", with(saved, "KeyFolderPassword", kvfile::recString("KeyFolderPassword", otherSalt)), kSetAside},
        {"no password", with(saved, "KeyFolderPassword", kvfile::recString("KeyFolderPassword", "")), kSetAside},
        {"the flag off",
         with(saved, "KeyRequirePasswordcheckboxValue", kvfile::recBool("KeyRequirePasswordcheckboxValue", false)),
         kSetAside},
        {"another count", with(saved, "KeyHowManyFolders", kvfile::recInt("KeyHowManyFolders", 1)), kSetAside},
        {"the catalog's own digest", guardFlipped(1 + 5), kSetAside},
        {"a key no save writes", with(saved, "KeyFolderColor1", kvfile::recString("KeyFolderColor1", "red")), kSetAside},
        {"an item's key beyond the count",
         with(saved, "KeyFolderTitle3", kvfile::recString("KeyFolderTitle3", "Folder 3")), kSetAside},
        {"a check of another length",
         with(saved, "KeyCatalogDigest", kvfile::recString("KeyCatalogDigest", QByteArray(41, '\1'))), kSetAside},
        {"a check of no known form", guardFlipped(0), kSetAside},
        {"another title", with(saved, "KeyFolderTitle2", kvfile::recString("KeyFolderTitle2", "Folder 3")), kItemTwoDamaged},
        {"another state", with(saved, "KeyFolderVisible2", kvfile::recBool("KeyFolderVisible2", true)), kItemTwoDamaged},
        {"a key a save writes missing", without(saved, "KeyFolderSize2"), kItemTwoDamaged},
        {"a key with a value of another kind", with(saved, "KeyFolderCreationDate2", dateAsDouble), kItemTwoDamaged},
        {"the item's own digest", guardFlipped(1 + 32 + 24 + 3), kItemTwoDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = kvfile::fileOf(section, c.records);
        ASSERT_NO_FATAL_FAILURE(load(bytes));
        if (c.outcome == kSetAside) {
            EXPECT_TRUE(reportedDamaged());
            continue;
        }
        if (c.outcome == kLoads) {
            EXPECT_FALSE(problem);
        } else {
            ASSERT_TRUE(problem);
            EXPECT_EQ(problem->damagedItems, std::vector<qint32>{2});
            EXPECT_TRUE(problem->keptAsidePath.isEmpty());
            EXPECT_FALSE(state->CatalogLoadFailed);
        }
        ASSERT_EQ(state->sf.size(), 2u);
        EXPECT_EQ(state->Password, password);
        EXPECT_TRUE(state->RequirePassword);
        EXPECT_EQ(state->sf[0]->FolderTitle(), QStringLiteral("Folder 1"));
        if (c.outcome == kLoads) {
            EXPECT_EQ(state->sf[1]->FolderTitle(), QStringLiteral("Folder 2"));
        }
    }
}

// An item whose alias record damage changed, also into one that finds
// another item, is found where its folder and title say, and the next save
// writes a record that finds it. When it isn't there either, it stays in the
// list as a missing item, looked for there again, and the user is told.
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

        // Damaged while the item was moved away: nothing finds it, and the
        // damaged record that finds another item is not kept.
        ASSERT_TRUE(QDir().rename(paths[c.item], paths[c.item] + QStringLiteral(" moved")));
        ASSERT_NO_FATAL_FAILURE(load(bytes));
        ASSERT_TRUE(problem);
        EXPECT_TRUE(problem->keptAsidePath.isEmpty());
        EXPECT_EQ(problem->damagedItems, std::vector<qint32>{c.item + 1});
        ASSERT_EQ(state->sf.size(), 2u);
        Veilnest& missing = *state->sf[size_t(c.item)];
        Veilnest::Attempts = 0;
        EXPECT_EQ(missing.Folder(), nullptr);
        EXPECT_EQ(missing.FolderTitle(), QFileInfo(paths[c.item]).fileName().remove(QRegularExpression("^\\.")));
        // Back where its folder and title say, it is found again.
        ASSERT_TRUE(QDir().rename(paths[c.item] + QStringLiteral(" moved"), paths[c.item]));
        Veilnest::Attempts = 0;
        ASSERT_TRUE(missing.Folder());
        EXPECT_EQ(missing.Folder()->AbsolutePath(), paths[c.item]);
    }
}

namespace {

// The three items saved by the program.
class ItemDamageTest : public ThreeItemsTest {
protected:
    void SetUp() override {
        ThreeItemsTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(listItems(false));
        state->Password = saved.password = LaunchPassword::Hash(QStringLiteral("Open Sesame"));
        ASSERT_TRUE(FM::SetFoldersInfo());
        std::tie(section, records) = kvfile::recordsOf(kvfile::load(catalogPath()));
        hiddenList = hiddenListOf(scratch.Path());
    }
    // The records as saved with item n's digest in the guard changed.
    Records withItemDigestFlipped(int n) const {
        QByteArray guard = records.back().bytes;
        const qsizetype at = 1 + qsizetype(std::strlen("KeyCatalogDigest")) + 1 + 4 + 1 + 32 + (n - 1) * 24;
        guard[at] = char(guard[at] ^ 0x01);
        return with(records, "KeyCatalogDigest", guard);
    }

    QByteArray section;
    Records records;
    QByteArray hiddenList;
};

}  // namespace

// Damage to one item's own records (a flipped bit in its title among them)
// costs nothing once its alias record finds it: what the list shows of it is
// read from the item, the user is told which item it was, nothing on disk
// changes, and the next save writes records that load as sound.
TEST_F(ItemDamageTest, AnItemWhoseOwnRecordsAreDamagedIsFoundAndReadAnew) {
    const struct {
        const char* what;
        Records records;
        std::vector<qint32> items;  // counted from 1
    } cases[] = {
        {"a flipped bit in a title", with(records, "KeyFolderTitle3", kvfile::recString("KeyFolderTitle3", "Eiary")), {3}},
        {"the state flipped", with(records, "KeyFolderVisible3", kvfile::recBool("KeyFolderVisible3", true)), {3}},
        {"another kind", with(records, "KeyFolderKind2", kvfile::recString("KeyFolderKind2", "Folder")), {2}},
        {"the folder flag flipped",
         with(records, "KeyFolderDirectory2", kvfile::recBool("KeyFolderDirectory2", true)), {2}},
        {"another folder", with(records, "KeyFolderPath1", kvfile::recString("KeyFolderPath1", "/elsewhere")), {1}},
        {"a key missing", without(records, "KeyEnclosedFiles1"), {1}},
        // The record takes its place, and the later one's value: neither
        // item's records are as a save writes them.
        {"a key named for the next item",
         with(records, "KeyFolderTitle2", kvfile::recString("KeyFolderTitle3", "Letter.txt")), {2, 3}},
        {"its digest", withItemDigestFlipped(2), {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(load(kvfile::fileOf(section, c.records)));
        ASSERT_TRUE(problem);
        EXPECT_TRUE(problem->keptAsidePath.isEmpty());
        EXPECT_FALSE(state->CatalogLoadFailed);
        EXPECT_EQ(problem->damagedItems, c.items);
        for (const qint32 n : c.items) {
            EXPECT_TRUE(problem->message.contains(FoldersCatalogTexts::kDamagedItemFound().arg(
                FoldersCatalogTexts::kQuoted().arg(saved.items[size_t(n - 1)].title))))
                << problem->message.toStdString();
        }
        EXPECT_EQ(differenceFrom(*state, saved).toStdString(), "");
        EXPECT_EQ(hiddenListOf(scratch.Path()), hiddenList);
        EXPECT_TRUE(QFileInfo::exists(paths[2]));

        ASSERT_TRUE(FM::SetFoldersInfo());
        ASSERT_NO_FATAL_FAILURE(load(kvfile::load(catalogPath())));
        EXPECT_FALSE(problem) << "the next save left the item damaged";
        EXPECT_EQ(differenceFrom(*state, saved).toStdString(), "");
    }
}

// An item whose own records are damaged and that nothing trustworthy finds
// stays in the list as a missing item, with what was stored of it; the user
// is told its place and stored title. The others load as saved, and the next
// save keeps it listed. What damage left of its folder and title finds it
// later no more than at the load: another file that bears its stored title
// in its stored folder is a namesake, not the item, and hiding the row
// leaves it as it is.
TEST_F(ItemDamageTest, ADamagedItemThatCantBeFoundStaysInTheListMissingAndIsNamed) {
    QByteArray otherRecord = plat::AliasRecord::Create(paths[0]);
    const struct {
        const char* what;
        Records records;
        bool moveAway;  // the item is moved to another folder, where its alias record doesn't reach
    } cases[] = {
        {"its records damaged, the item moved away",
         with(records, "KeyFolderTitle2", kvfile::recString("KeyFolderTitle2", "Lettre.txt")), true},
        {"its records and its alias record damaged",
         with(with(records, "KeyFolderTitle2", kvfile::recString("KeyFolderTitle2", "Lettre.txt")),
              "KeyFolderAliasRecord2", kvfile::recString("KeyFolderAliasRecord2", otherRecord)),
         false},
    };
    const QString namesake = scratch.FilePath(QStringLiteral("Lettre.txt"));
    kvfile::save(namesake, "Another letter\n");
    testsupport::ScratchFolder elsewhere;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.moveAway) {
            ASSERT_TRUE(QFile::rename(paths[1], elsewhere.FilePath(QStringLiteral("Letter.txt"))));
        }
        ASSERT_NO_FATAL_FAILURE(load(kvfile::fileOf(section, c.records)));
        ASSERT_TRUE(problem);
        EXPECT_TRUE(problem->keptAsidePath.isEmpty());
        EXPECT_EQ(problem->damagedItems, std::vector<qint32>{2});
        EXPECT_TRUE(problem->message.contains(
            FoldersCatalogTexts::kDamagedItemMissing().arg(2).arg(FoldersCatalogTexts::kQuoted().arg("Lettre.txt"))))
            << problem->message.toStdString();
        ASSERT_EQ(state->sf.size(), 3u);
        for (const int n : {0, 2}) {
            Veilnest::Attempts = 0;
            ASSERT_TRUE(state->sf[size_t(n)]->Folder());
            EXPECT_EQ(state->sf[size_t(n)]->Folder()->AbsolutePath(), paths[n]);
            EXPECT_EQ(state->sf[size_t(n)]->FolderTitle(), saved.items[size_t(n)].title);
        }
        Veilnest& missing = *state->sf[1];
        // The user's hide looks for a missing item at once.
        EXPECT_EQ(missing.Hide(), Veilnest::kNoItem);
        EXPECT_TRUE(QFileInfo::exists(namesake)) << "the namesake was hidden";
        EXPECT_EQ(hiddenListOf(scratch.Path()).toStdString(), hiddenList.toStdString());
        EXPECT_EQ(missing.GetFolder(), nullptr);
        missing.RefreshFolder();
        Veilnest::Attempts = 0;
        EXPECT_EQ(missing.Folder(), nullptr) << "found by what damage left of it";
        EXPECT_TRUE(missing.FolderPath.isEmpty());
        EXPECT_EQ(missing.FolderTitle().toStdString(), "Lettre.txt");

        ASSERT_TRUE(FM::SetFoldersInfo());
        ASSERT_NO_FATAL_FAILURE(load(kvfile::load(catalogPath())));
        EXPECT_FALSE(problem);
        ASSERT_EQ(state->sf.size(), 3u);
        EXPECT_EQ(state->sf[1]->FolderTitle().toStdString(), "Lettre.txt");
        if (c.moveAway) {
            ASSERT_TRUE(QFile::rename(elsewhere.FilePath(QStringLiteral("Letter.txt")), paths[1]));
        }
    }
}

// An item's own password can't be told from damage once its records are
// damaged, whether its alias record still finds it or is damaged too: it is
// dropped, and the next save writes none.
TEST_F(ItemDamageTest, ADamagedItemsOwnPasswordIsDropped) {
    const QString password = LaunchPassword::Hash(QStringLiteral("Letter's own"));
    state->sf[1]->Password = password;
    ASSERT_TRUE(FM::SetFoldersInfo());
    const Records withPassword = kvfile::recordsOf(kvfile::load(catalogPath())).second;
    const Records titleDamaged =
        with(withPassword, "KeyFolderTitle2", kvfile::recString("KeyFolderTitle2", "Lettre.txt"));
    const struct {
        const char* what;
        Records records;
        bool kept;
    } cases[] = {
        {"as saved", withPassword, true},
        {"its records damaged, its alias record finding it", titleDamaged, false},
        {"its records and its alias record damaged",
         with(titleDamaged, "KeyFolderAliasRecord2",
              kvfile::recString("KeyFolderAliasRecord2", plat::AliasRecord::Create(paths[0]))),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(load(kvfile::fileOf(section, c.records)));
        EXPECT_EQ(problem ? problem->damagedItems : std::vector<qint32>{}, c.kept ? std::vector<qint32>{}
                                                                                  : std::vector<qint32>{2});
        ASSERT_EQ(state->sf.size(), 3u);
        EXPECT_EQ(state->sf[1]->Password.toStdString(), c.kept ? password.toStdString() : "");

        ASSERT_TRUE(FM::SetFoldersInfo());
        const Records saved = kvfile::recordsOf(kvfile::load(catalogPath())).second;
        const auto stored = std::find_if(saved.begin(), saved.end(),
                                         [](const kvfile::Record& r) { return r.key == "KeyFolderPassword2"; });
        ASSERT_NE(stored, saved.end());
        const QByteArray expected = kvfile::recString("KeyFolderPassword2", c.kept ? password.toLatin1() : QByteArray());
        EXPECT_EQ(stored->bytes.toHex().toStdString(), expected.toHex().toStdString())
            << "the next save wrote another password";
    }
}

// Read anew from the item, a damaged item's flag is read, never written: an
// item whose name has two leading dots, which assigning it would list in
// .hidden, stays as the user left it.
TEST_F(FoldersCatalogDamageTest, ADamagedItemReadAnewKeepsItsFlagAsItIs) {
    testsupport::ScratchFolder scratch;
    const QString path = scratch.FilePath(QStringLiteral("..Plans"));
    ASSERT_TRUE(QDir().mkpath(path));
    state->sf = {std::make_shared<Veilnest>(fw::FolderItem::FromPath(path))};
    ASSERT_TRUE(FM::SetFoldersInfo());
    ASSERT_TRUE(QFile::remove(scratch.FilePath(QStringLiteral(".hidden"))));  // the user took its line out
    const auto [section, saved] = kvfile::recordsOf(kvfile::load(catalogPath()));

    ASSERT_NO_FATAL_FAILURE(
        load(kvfile::fileOf(section, with(saved, "KeyFolderTitle1", kvfile::recString("KeyFolderTitle1", "Plant")))));
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->damagedItems, std::vector<qint32>{1});
    ASSERT_EQ(state->sf.size(), 1u);
    Veilnest::Attempts = 0;
    ASSERT_TRUE(state->sf[0]->Folder());
    EXPECT_EQ(state->sf[0]->Folder()->AbsolutePath(), path);
    EXPECT_FALSE(QFileInfo::exists(scratch.FilePath(QStringLiteral(".hidden"))));
}

// The first item's password stands in for an empty launch password: then it
// is the catalog's own, and damage to it costs the catalog; otherwise it is
// the item's, and costs only the item.
TEST_F(FoldersCatalogDamageTest, TheFirstItemsPasswordIsTheCatalogsOwnWhereItStandsInForTheLaunchPassword) {
    for (const bool launchPassword : {false, true}) {
        SCOPED_TRACE(launchPassword ? "a launch password" : "no launch password");
        relaunch();
        state->sf = {storedItem(1), storedItem(2)};
        state->sf[0]->Password = LaunchPassword::Hash(QStringLiteral("Open Sesame"));
        state->Password = launchPassword ? LaunchPassword::Hash(QStringLiteral("Other")) : QString();
        state->RequirePassword = true;
        ASSERT_TRUE(FM::SetFoldersInfo());
        const QString password = launchPassword ? state->Password : state->sf[0]->Password;
        const auto [section, saved] = kvfile::recordsOf(kvfile::load(catalogPath()));
        QByteArray otherSalt = state->sf[0]->Password.toLatin1();
        otherSalt[otherSalt.indexOf("$", otherSalt.indexOf("p=")) + 3] ^= 1;

        ASSERT_NO_FATAL_FAILURE(load(kvfile::fileOf(section, saved)));
        EXPECT_FALSE(problem);
        EXPECT_EQ(state->Password, password);
        ASSERT_NO_FATAL_FAILURE(load(kvfile::fileOf(
            section, with(saved, "KeyFolderPassword1", kvfile::recString("KeyFolderPassword1", otherSalt)))));
        if (!launchPassword) {
            EXPECT_TRUE(reportedDamaged());
            continue;
        }
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->damagedItems, std::vector<qint32>{1});
        EXPECT_EQ(state->Password, password);
        ASSERT_EQ(state->sf.size(), 2u);
        EXPECT_TRUE(state->sf[0]->Password.isEmpty()) << "a damaged password is kept";
    }
}

// The message names the first ten damaged items, in their order, and only
// counts the rest: a message box holds a few lines. Every damaged item is
// still reported.
TEST_F(FoldersCatalogDamageTest, TheMessageNamesTenDamagedItemsAndCountsTheRest) {
    constexpr int kItems = 12;
    for (int n = 1; n <= kItems; ++n) state->sf.push_back(storedItem(n));
    ASSERT_TRUE(FM::SetFoldersInfo());
    const auto [section, saved] = kvfile::recordsOf(kvfile::load(catalogPath()));
    const auto titleOf = [](int n) { return QStringLiteral("Damaged %1").arg(n); };

    const struct {
        int damaged;  // the first items, counted from 1
        const char* more;
    } cases[] = {{10, nullptr}, {11, "1"}, {kItems, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        Records records = saved;
        std::vector<qint32> numbers;
        QStringList lines = {FoldersCatalogTexts::kDamagedItems()};
        for (int n = 1; n <= c.damaged; ++n) {
            const QByteArray key = "KeyFolderTitle" + QByteArray::number(n);
            records = with(records, key, kvfile::recString(key, titleOf(n).toLatin1()));
            numbers.push_back(n);
            if (n <= 10) {
                lines << FoldersCatalogTexts::kDamagedItemMissing().arg(n).arg(
                    FoldersCatalogTexts::kQuoted().arg(titleOf(n)));
            }
        }
        if (c.more) lines << FoldersCatalogTexts::kDamagedItemsMore().arg(QLatin1String(c.more));
        ASSERT_NO_FATAL_FAILURE(load(kvfile::fileOf(section, records)));
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->damagedItems, numbers);
        EXPECT_EQ(problem->message.toStdString(), lines.join(u'\n').toStdString());
        EXPECT_EQ(state->sf.size(), size_t(kItems));
    }
}

namespace {

// The check catalogs carried before items were checked one by one (form 1): a
// digest of every guarded record as stored (its key, its kind, its value),
// then a short digest of each item's alias record. Made here from the records.
QByteArray wholeCatalogCheck(const Records& records, int items) {
    static const QList<QByteArray> guarded = {"KeyHowManyFolders", "KeyFolderPassword", "KeyRequirePasswordcheckboxValue",
                                             "KeyFolderPath",     "KeyFolderTitle",    "KeyFolderKind",
                                             "KeyFolderDirectory", "KeyFolderVisible"};
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    std::vector<QByteArray> aliases(size_t(items) + 1);
    for (const kvfile::Record& r : records) {
        QByteArray base = r.key;
        while (!base.isEmpty() && base.back() >= '0' && base.back() <= '9') base.chop(1);
        const int n = r.key.mid(base.size()).toInt();
        const int keyLength = quint8(r.bytes[0]);
        const char type = r.bytes[1 + keyLength];
        const QByteArray value = r.bytes.mid(2 + keyLength);
        if (base == "KeyFolderAliasRecord") aliases[size_t(n)] = kvfile::scrambled(value.mid(4));
        if (!guarded.contains(base)) continue;
        QByteArray fed = char(r.key.size()) + r.key;
        char bits[8];
        if (type == 8) {
            const QByteArray text = kvfile::scrambled(value.mid(4));
            qToBigEndian(quint64(text.size()), bits);
            fed += char(3) + QByteArray(bits, 8) + text;  // the store's kinds: 0 integer, 3 string, 4 Boolean
        } else {
            qToBigEndian(type == 2 ? quint64(qFromBigEndian<quint32>(value.constData())) : quint64(value[0] != 0), bits);
            fed += char(type == 2 ? 0 : 4) + QByteArray(bits, 8);
        }
        hash.addData(fed);
    }
    QByteArray check = char(1) + hash.result();
    for (int n = 1; n <= items; ++n) {
        check += QCryptographicHash::hash(aliases[size_t(n)], QCryptographicHash::Blake2b_256).first(8);
    }
    return check;
}

}  // namespace

// Catalogs saved with the older check still load as they always did: whole,
// or, since nothing tells which item damage to a guarded record hit, set
// aside; an item's damaged alias record is still found again.
TEST_F(ItemDamageTest, CatalogsWithTheOlderCheckStillLoad) {
    Records withCheck = without(records, "KeyCatalogDigest");
    withCheck.push_back({"KeyCatalogDigest", kvfile::recString("KeyCatalogDigest", wholeCatalogCheck(records, 3))});
    const struct {
        const char* what;
        Records records;
        bool loads;
    } cases[] = {
        {"as saved", withCheck, true},
        {"an alias record of another item",
         with(withCheck, "KeyFolderAliasRecord1",
              kvfile::recString("KeyFolderAliasRecord1", plat::AliasRecord::Create(paths[1]))),
         true},
        {"a flipped bit in a title",
         with(withCheck, "KeyFolderTitle3", kvfile::recString("KeyFolderTitle3", "Eiary")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(load(kvfile::fileOf(section, c.records)));
        if (!c.loads) {
            EXPECT_TRUE(reportedDamaged());
            continue;
        }
        EXPECT_FALSE(problem);
        EXPECT_EQ(differenceFrom(*state, saved).toStdString(), "");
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
