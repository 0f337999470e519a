/*
 * Tests of FM::GetFoldersInfo and FM::SetFoldersInfo, which load and save an AppState's folder
 * list, launch password and require-password flag as a sectioned, keyed catalog file under the XDG
 * data home. Each test starts with both Dranul folders removed and a fresh AppState, and relaunch
 * replaces that state to stand for the next launch, so a save, a relaunch and a load check a round
 * trip. sampleItem fills every field of an item and expectSameItem compares them key by key, while
 * kvfile builds raw catalogs for older sections, damaged files and odd picture records. Later
 * tests follow pictures kept undecoded until drawn, the save lock, and a list changed while a save
 * runs. In these tests a load with nothing to report returns an empty result, and a failed one
 * returns a problem with a message and the path it kept aside.
 */
#include "model/FoldersCatalog.h"

#include "support/DranulPrefsTestFiles.h"
#include "framework/core/CriticalSection.h"
#include "framework/core/Picture.h"
#include "framework/core/Text.h"
#include "framework/core/Thread.h"
#include "framework/core/Yield.h"
#include "model/AppState.h"
#include "model/DranulPrefs.h"
#include "model/LaunchPassword.h"
#include "model/Veilnest.h"
#include "support/FileSystemTestSupport.h"
#include "platform/ItemKind.h"
#include "platform/XdgFolders.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {

namespace FM = FoldersManagement;
using kvfile::recBool;
using kvfile::recDouble;
using kvfile::recInt;
using kvfile::recString;
using kvfile::recString16;

// The current catalog sits under the data home, and each test's SetUp removes the Dranul folder
// above it.
QString productFolder() { return plat::Xdg::DataHome() + QStringLiteral("/Dranul/Veilnest"); }
QString catalogPath() { return productFolder() + QStringLiteral("/Application Settings"); }
// The older place is under the config home; tests move a saved catalog there to check that a load
// copies it in and leaves the original.
QString olderCatalogPath() { return plat::Xdg::ConfigHome() + QStringLiteral("/Dranul/Veilnest/Application Settings"); }

// A picture whose pixels depend on `seed`, so pictures of different items differ.
fw::PicturePtr picture(int seed, int side = 128) {
    // Pixel colours come from x, y and the seed, so seeds give different pictures; for seed 2 the
    // pixel at (3, 5) is red 6, green 7 and blue 3 XOR 5 = 6, each masked to a byte.
    fw::PicturePtr p = fw::Picture::Create(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) p->SetPixel(x, y, qRgb((x * seed) & 0xFF, (y + seed) & 0xFF, (x ^ y) & 0xFF));
    }
    return p;
}

// Every field depends on n, so no two items match. For n = 3: FolderKind "Folder", FolderDirectory
// true, visible because 3 is a multiple of 3, action button disabled, and a size of 37037034. The
// dates carry fractions of a second, so the round-trip comparison also checks that those survive.
std::shared_ptr<Veilnest> sampleItem(int n) {
    auto item = std::make_shared<Veilnest>(nullptr);
    item->FolderPath = QStringLiteral("/home/user/Caf\u00e9 %1").arg(n);
    // The 256-byte alias holds (i + n) mod 256 at byte i, so it runs through every byte value,
    // zero included, and the catalog has to keep binary data whole.
    QByteArray alias(256, '\0');
    for (int i = 0; i < alias.size(); ++i) alias[i] = char((i + n) & 0xFF);
    item->FolderAliasRecord = alias;
    item->SetFolderTitle(QStringLiteral("Titl\u00e9 \u00f1 %1").arg(n));
    item->FolderKind = n % 2 ? QStringLiteral("Folder") : QStringLiteral("plain text document");
    item->FolderDirectory = n % 2 == 1;
    item->SetFolderVisible(n % 3 == 0);
    item->StatusText = QStringLiteral("status %1").arg(n);
    item->ActionButtonCaption = QStringLiteral("Show %1").arg(n);
    item->ActionButtonEnabled = n % 2 == 0;
    item->CreationDate = QStringLiteral("Monday, %1 May").arg(n);
    item->ModificationDate = QStringLiteral("Tuesday, %1 June").arg(n);
    item->SetFolderCreationDate(fw::Date(3786825600.5 + n));
    item->SetFolderModificationDate(fw::Date(3786900000.25 + n));
    item->FoldersText = QStringLiteral("%1 folders").arg(n);
    item->FoldersLongText = QStringLiteral("%1 enclosed folders").arg(n);
    item->FilesText = QStringLiteral("%1 files").arg(n * 2);
    item->FilesLongText = QStringLiteral("%1 enclosed files").arg(n * 2);
    item->FolderSize = 12345678.0 * n;
    item->FolderXImage = picture(n);
    // The mask is the icon's own mask object, not a separate picture, which is what
    // expectSameItem's last check needs the load to rebuild.
    item->FolderXImageMask = item->FolderXImage->Mask();
    fw::PictureGraphics maskGraphics = item->FolderXImageMask->Graphics();
    maskGraphics.SetForeColor(qRgb(255, 255, 255));
    // The white rectangle is n mod 128 + 1 pixels wide and 64 high, so item 1 gets 2 by 64 and
    // each item's mask differs.
    maskGraphics.FillRect(0, 0, n % 128 + 1, 64);
    // Seeding with n + 1000 keeps the dimmed picture different from the same item's icon.
    item->FolderXImageDimmed = picture(n + 1000);
    return item;
}

// Compares each key the catalog stores for an item, pictures by their images, so a field lost in
// either direction shows by name.
void expectSameItem(Veilnest& loaded, Veilnest& saved) {
    EXPECT_EQ(loaded.FolderPath, saved.FolderPath);
    EXPECT_EQ(loaded.FolderAliasRecord, saved.FolderAliasRecord);
    EXPECT_EQ(loaded.Password, saved.Password);
    EXPECT_EQ(loaded.FolderTitle(), saved.FolderTitle());
    EXPECT_EQ(loaded.FolderKind, saved.FolderKind);
    EXPECT_EQ(loaded.FolderDirectory, saved.FolderDirectory);
    EXPECT_EQ(loaded.FolderVisible(), saved.FolderVisible());
    EXPECT_EQ(loaded.StatusText, saved.StatusText);
    EXPECT_EQ(loaded.ActionButtonCaption, saved.ActionButtonCaption);
    EXPECT_EQ(loaded.ActionButtonEnabled, saved.ActionButtonEnabled);
    EXPECT_EQ(loaded.CreationDate, saved.CreationDate);
    EXPECT_EQ(loaded.ModificationDate, saved.ModificationDate);
    EXPECT_EQ(loaded.FolderCreationDate(), saved.FolderCreationDate());
    EXPECT_EQ(loaded.FolderModificationDate(), saved.FolderModificationDate());
    EXPECT_EQ(loaded.FoldersText, saved.FoldersText);
    EXPECT_EQ(loaded.FoldersLongText, saved.FoldersLongText);
    EXPECT_EQ(loaded.FilesText, saved.FilesText);
    EXPECT_EQ(loaded.FilesLongText, saved.FilesLongText);
    EXPECT_EQ(loaded.FolderSize, saved.FolderSize);
    // An ASSERT in a void helper only returns from the helper, so a missing picture skips the
    // image comparisons here instead of dereferencing null.
    ASSERT_TRUE(loaded.FolderXImage && loaded.FolderXImageDimmed && loaded.FolderXImageMask);
    EXPECT_EQ(loaded.FolderXImage->Image(), saved.FolderXImage->Image());
    EXPECT_EQ(loaded.FolderXImageDimmed->Image(), saved.FolderXImageDimmed->Image());
    EXPECT_EQ(loaded.FolderXImageMask->Image(), saved.FolderXImageMask->Image());
    // This compares pointers: after a load, the mask must be the very picture the icon's Mask()
    // returns.
    EXPECT_EQ(loaded.FolderXImageMask, loaded.FolderXImage->Mask()) << "the mask is the icon's own";
}

class FoldersCatalogTest : public ::testing::Test {
protected:
    // Removing both folders before the state is built means no catalog from an earlier test can be
    // read.
    void SetUp() override {
        removeCatalogFolders();
        state = std::make_unique<AppState>();
    }
    // Static so the damaged-catalog test can also clear the folders between its cases, keeping
    // files kept aside by one case out of the next.
    static void removeCatalogFolders() {
        QDir(plat::Xdg::DataHome() + QStringLiteral("/Dranul")).removeRecursively();
        QDir(plat::Xdg::ConfigHome() + QStringLiteral("/Dranul")).removeRecursively();
    }
    void TearDown() override { state.reset(); }

    // The state of a new launch, as the application object starts it.
    AppState& relaunch() {
        // The old state is destroyed before the new one is made, so the two never exist together.
        state.reset();
        state = std::make_unique<AppState>();
        return *state;
    }
    // Numbering starts at 1, as the item keys do, so sampleItem(n) is the item stored under keys
    // ending in n.
    std::vector<std::shared_ptr<Veilnest>> sampleItems(int count) {
        std::vector<std::shared_ptr<Veilnest>> items;
        for (int n = 1; n <= count; ++n) items.push_back(sampleItem(n));
        return items;
    }
    void putCatalog(const QByteArray& bytes) {
        // SetUp removed the product folder, so it is made before raw bytes are written as the
        // catalog.
        ASSERT_TRUE(QDir().mkpath(productFolder()));
        kvfile::save(catalogPath(), bytes);
    }

    std::unique_ptr<AppState> state;
};

// Fifty items with a hashed launch password make a full round trip through save, relaunch and
// load.
TEST_F(FoldersCatalogTest, EveryKeyOfFiftyItemsSurvivesSaveAndLoad) {
    const auto saved = sampleItems(50);
    state->sf = saved;
    state->Password = LaunchPassword::Hash(QStringLiteral("Open Sesame"));
    state->RequirePassword = true;
    ASSERT_TRUE(FM::SetFoldersInfo());

    AppState& next = relaunch();
    // The load of a sound catalog reports no problem.
    EXPECT_FALSE(FM::GetFoldersInfo());
    EXPECT_EQ(next.HowManyFolders, 50);
    EXPECT_TRUE(next.RequirePassword);
    // The password was hashed from "Open Sesame", so accepting "open sesame" shows that the match
    // ignores case.
    EXPECT_TRUE(LaunchPassword::Matches(QStringLiteral("open sesame"), next.Password));
    ASSERT_EQ(next.sf.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        // The trace shows the item's 1-based number, the same one its keys end in.
        SCOPED_TRACE(i + 1);
        expectSameItem(*next.sf[i], *saved[i]);
    }
}

// Texts go into the catalog as Mac OS Roman, which can't hold Cyrillic or
// Greek: once the item is found again its title and location come from the
// disk, not from the '?' the catalog kept.
TEST_F(FoldersCatalogTest, ItemsInFoldersNamedInOtherScriptsShowTheirRealNamesAfterALoad) {
    // The parent folder has a Cyrillic name and the folder itself a Greek one, neither of which
    // Mac OS Roman can hold.
    testsupport::ScratchFolder scratch;
    const QString parent = scratch.FilePath(QStringLiteral("\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b"));
    const QString path = parent + QStringLiteral("/\u03a6\u03ac\u03ba\u03b5\u03bb\u03bf\u03c2");
    ASSERT_TRUE(QDir().mkpath(path));
    state->sf = {std::make_shared<Veilnest>(fw::FolderItem::FromPath(path))};
    // An item made from a folder keeps the parent folder as its FolderPath, not the folder itself.
    ASSERT_EQ(state->sf[0]->FolderPath, parent);
    ASSERT_TRUE(FM::SetFoldersInfo());

    AppState& next = relaunch();
    FM::GetFoldersInfo();
    ASSERT_EQ(next.sf.size(), 1u);
    Veilnest& loaded = *next.sf[0];
    Veilnest::Attempts = 0;  // the shared schedule looks for a missing item now
    // A non-null Folder() means the loaded item was found on disk despite the stored text.
    ASSERT_NE(loaded.Folder(), nullptr);
    // Both the path and the title are the real names, which the catalog could not have kept.
    EXPECT_EQ(loaded.FolderPath, parent);
    EXPECT_EQ(loaded.FolderTitle(), QStringLiteral("\u03a6\u03ac\u03ba\u03b5\u03bb\u03bf\u03c2"));
}

TEST_F(FoldersCatalogTest, ItemNumbersAreDecimalWithoutLeadingZeros) {
    state->sf = sampleItems(10);
    ASSERT_TRUE(FM::SetFoldersInfo());
    // The catalog is opened on its "520" section to read the stored keys directly.
    DranulPrefs store(fw::FolderItem(catalogPath()), QStringLiteral("520"));
    EXPECT_EQ(fw::Encoding::FromMacRoman(store.getStrValue(QStringLiteral("KeyFolderPath1"))),
              QStringLiteral("/home/user/Caf\u00e9 1"));
    // Item 10's size is 12345678 × 10 = 123456780, stored as KeyFolderSize10.
    EXPECT_EQ(store.getDblValue(QStringLiteral("KeyFolderSize10")), 123456780.0);
    // A missing key reads as 0.0 here, so this shows that no zero-padded name was written.
    EXPECT_EQ(store.getDblValue(QStringLiteral("KeyFolderSize010")), 0.0);
    EXPECT_EQ(store.getIntValue(QStringLiteral("KeyHowManyFolders")), 10);
}

// The second save writes over an existing file, so the 0600 mode and the lack of leftovers must
// hold for both a new file and a replaced one.
TEST_F(FoldersCatalogTest, FileIsPrivateAndWrittenWithoutLeftovers) {
    state->sf = sampleItems(3);
    ASSERT_TRUE(FM::SetFoldersInfo());
    ASSERT_TRUE(FM::SetFoldersInfo());  // over an existing file too
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(catalogPath()).constData(), &st), 0);
    // Only the permission bits are compared: owner read and write, nothing for group or others.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Anything beside the catalog, such as a temporary file a save wrote, would show in this list.
    EXPECT_EQ(QDir(productFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Application Settings")});
}

// Going from five items to three must remove the keys of items 4 and 5, picture keys included, and
// not only change the count.
TEST_F(FoldersCatalogTest, EmptyListAndShrunkListLeaveNoStaleItemKeys) {
    state->sf = sampleItems(5);
    ASSERT_TRUE(FM::SetFoldersInfo());
    state->sf.resize(3);
    ASSERT_TRUE(FM::SetFoldersInfo());
    {
        DranulPrefs store(fw::FolderItem(catalogPath()), QStringLiteral("520"));
        EXPECT_EQ(store.getIntValue(QStringLiteral("KeyHowManyFolders")), 3);
        EXPECT_FALSE(store.getStrValue(QStringLiteral("KeyFolderPath3")).isEmpty());
        EXPECT_TRUE(store.getStrValue(QStringLiteral("KeyFolderPath4")).isEmpty());
        EXPECT_TRUE(store.getStrValue(QStringLiteral("KeyFolderPict5")).isEmpty());
    }
    state->sf.clear();
    state->RequirePassword = true;
    ASSERT_TRUE(FM::SetFoldersInfo());

    AppState& next = relaunch();
    // The count is set to 7 before the load, so a 0 afterwards shows that the load writes the
    // stored count rather than leaving the old value.
    next.HowManyFolders = 7;
    FM::GetFoldersInfo();
    EXPECT_TRUE(next.sf.empty());
    EXPECT_EQ(next.HowManyFolders, 0);
    // With an empty list, the require-password flag is still saved and loaded.
    EXPECT_TRUE(next.RequirePassword);
}

// With no catalog anywhere, the load reports nothing, changes no field, and only makes the
// folders.
TEST_F(FoldersCatalogTest, NoCatalogChangesNothing) {
    state->Password = QStringLiteral("kept");
    state->HowManyFolders = 4;
    EXPECT_FALSE(FM::GetFoldersInfo());
    EXPECT_FALSE(state->CatalogLoadFailed);
    EXPECT_TRUE(state->sf.empty());
    EXPECT_EQ(state->Password, QStringLiteral("kept"));
    EXPECT_EQ(state->HowManyFolders, 4);
    EXPECT_TRUE(QFileInfo(productFolder()).isDir()) << "the folders are made when missing";
}

TEST_F(FoldersCatalogTest, RequirePasswordSetBeforeTheLoadStaysSet) {
    const struct {
        bool before, stored, after;
    } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
    for (const auto& c : cases) {
        // Each case saves over the catalog the case before it wrote, with the flag to be stored.
        state->RequirePassword = c.stored;
        ASSERT_TRUE(FM::SetFoldersInfo());
        AppState& next = relaunch();
        // The flag is set on the new launch's state before the load, as the cases' "before"
        // describes.
        next.RequirePassword = c.before;
        FM::GetFoldersInfo();
        EXPECT_EQ(next.RequirePassword, c.after) << c.before << " " << c.stored;
    }
}

TEST_F(FoldersCatalogTest, ClearPasswordsLoadAndAreHashedAtTheNextSave) {
    // An older version: empty launch password, the first item's clear password stands in.
    putCatalog(kvfile::fileOf({{"520",
                                recInt("KeyHowManyFolders", 1) + recString("KeyFolderPassword", "") +
                                    recBool("KeyRequirePasswordcheckboxValue", true) +
                                    recString("KeyFolderPath1", "/home/user/A") +
                                    recString("KeyFolderPassword1", "Caf\x8e pw")}}));
    // A catalog of this older kind loads without a problem.
    ASSERT_FALSE(FM::GetFoldersInfo());
    // The first item's clear password becomes the launch password, since the stored launch
    // password is empty.
    EXPECT_EQ(state->Password, QStringLiteral("Caf\u00e9 pw"));
    // The case-blind match is checked with an upper-case spelling that keeps é as written.
    EXPECT_TRUE(LaunchPassword::Matches(QStringLiteral("CAF\u00e9 PW"), state->Password));

    // The first save after such a load turns the clear launch password into a hash.
    ASSERT_TRUE(FM::SetFoldersInfo());
    EXPECT_TRUE(LaunchPassword::IsHash(state->Password));
    const QByteArray file = kvfile::load(catalogPath());
    // The file must not hold the stored form kvfile::scrambled gives of the clear password.
    EXPECT_FALSE(file.contains(kvfile::scrambled("Caf\x8e pw"))) << "no password is left in the clear";

    AppState& next = relaunch();
    FM::GetFoldersInfo();
    EXPECT_TRUE(LaunchPassword::IsHash(next.Password));
    EXPECT_TRUE(LaunchPassword::Matches(QStringLiteral("caf\u00e9 pw"), next.Password));
    ASSERT_EQ(next.sf.size(), 1u);
    // The item's own password is a hash matching the same text, so it is no longer clear either.
    EXPECT_TRUE(LaunchPassword::Matches(QStringLiteral("caf\u00e9 pw"), next.sf[0]->Password));
}

// After the first save the password is already a hash, and the second save must leave both it and
// the stored key equal to that hash.
TEST_F(FoldersCatalogTest, HashIsMadeOnceNotAtEverySave) {
    state->Password = QStringLiteral("clear");
    ASSERT_TRUE(FM::SetFoldersInfo());
    const QString first = state->Password;
    ASSERT_TRUE(FM::SetFoldersInfo());
    EXPECT_EQ(state->Password, first);
    EXPECT_EQ(DranulPrefs(fw::FolderItem(catalogPath()), QStringLiteral("520"))
                  .getStrValue(QStringLiteral("KeyFolderPassword")),
              first.toLatin1());
}

TEST_F(FoldersCatalogTest, OlderSectionIsImportedAndLoaded) {
    // A "310" section written with recString16 records: item 1 has a Mac OS Roman path and title,
    // visibility and a size, and item 2 has only a path and a 16 by 16 picture.
    const QByteArray older = recInt("KeyHowManyFolders", 2) + recString16("KeyFolderPassword", "pw") +
                             recBool("KeyRequirePasswordcheckboxValue", true) +
                             recString16("KeyFolderPath1", "/home/user/Caf\x8e") +
                             recString16("KeyFolderTitle1", "Caf\x8e") + recBool("KeyFolderVisible1", true) +
                             recDouble("KeyFolderSize1", 12345678) + recString16("KeyFolderPath2", "/srv/B") +
                             recString16("KeyFolderPict2", picture(7, 16)->ToPNG());
    putCatalog(kvfile::fileOf({{"310", older}}));

    // The older section is read as the current one would be, with no problem reported.
    ASSERT_FALSE(FM::GetFoldersInfo());
    EXPECT_EQ(state->Password, QStringLiteral("pw"));
    EXPECT_TRUE(state->RequirePassword);
    ASSERT_EQ(state->sf.size(), 2u);
    EXPECT_EQ(state->sf[0]->FolderPath, QStringLiteral("/home/user/Caf\u00e9"));
    EXPECT_EQ(state->sf[0]->FolderTitle(), QStringLiteral("Caf\u00e9"));
    EXPECT_TRUE(state->sf[0]->FolderVisible());
    EXPECT_EQ(state->sf[0]->FolderSize, 12345678.0);
    ASSERT_TRUE(state->sf[1]->FolderXImage);
    // The stored PNG becomes item 2's icon with the same pixels.
    EXPECT_EQ(state->sf[1]->FolderXImage->Image(), picture(7, 16)->Image());

    const QByteArray file = kvfile::load(catalogPath());
    // The load saves the catalog, and the older section's bytes stay at the start of the file
    // unchanged.
    EXPECT_TRUE(file.startsWith(older)) << "the older section keeps its bytes";
    DranulPrefs current(fw::FolderItem(catalogPath()), QStringLiteral("520"));
    // The current "520" section now holds the imported items.
    EXPECT_EQ(current.getStrValue(QStringLiteral("KeyFolderPath2")), QByteArray("/srv/B"));
}

// Items of the "FolderInfosCatalog" section carry only paths, and each is loaded as a folder with
// the kind of the application's own directory.
TEST_F(FoldersCatalogTest, OldestSectionItemsBecomeFolders) {
    putCatalog(kvfile::fileOf({{"FolderInfosCatalog", recInt("KeyHowManyFolders", 2) +
                                                          recString("KeyFolderPassword", "pw") +
                                                          recString("KeyFolderPath1", "/home/user/A") +
                                                          recString("KeyFolderPath2", "/home/user/B")}}));
    ASSERT_FALSE(FM::GetFoldersInfo());
    const QString folderKind = plat::ItemKind::KindOf(QCoreApplication::applicationDirPath());
    ASSERT_EQ(state->sf.size(), 2u);
    for (const auto& item : state->sf) {
        EXPECT_EQ(item->FolderKind, folderKind);
        EXPECT_TRUE(item->FolderDirectory);
    }
    EXPECT_EQ(state->sf[1]->FolderPath, QStringLiteral("/home/user/B"));
    EXPECT_EQ(state->Password, QStringLiteral("pw"));

    // The oldest section is written back with the kind and directory keys it gained.
    DranulPrefs oldest(fw::FolderItem(catalogPath()), QStringLiteral("FolderInfosCatalog"));
    EXPECT_TRUE(oldest.getBoolValue(QStringLiteral("KeyFolderDirectory2")));
    EXPECT_EQ(fw::Encoding::FromMacRoman(oldest.getStrValue(QStringLiteral("KeyFolderKind1"))), folderKind);
}

// The catalog is moved to the older place under the config home, and the new place is left empty.
TEST_F(FoldersCatalogTest, CatalogOfTheOlderPlaceIsCopiedAndLeftThere) {
    state->sf = sampleItems(2);
    ASSERT_TRUE(FM::SetFoldersInfo());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(olderCatalogPath()).absolutePath()));
    ASSERT_TRUE(QFile::rename(catalogPath(), olderCatalogPath()));
    const QByteArray older = kvfile::load(olderCatalogPath());

    AppState& next = relaunch();
    FM::GetFoldersInfo();
    ASSERT_EQ(next.sf.size(), 2u);
    // Both files must hold the same bytes: the older one was copied, not moved.
    EXPECT_EQ(kvfile::load(catalogPath()), older);
    EXPECT_EQ(kvfile::load(olderCatalogPath()), older);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(catalogPath()).constData(), &st), 0);
    // The copy gets the same owner-only mode a save gives.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(FoldersCatalogTest, UnreadableCatalogIsKeptAsideNeverOverwrittenAndTheListStartsAnew) {
    // The sound catalog from which the "directory outside the file" case is derived.
    const QByteArray valid = kvfile::fileOf({{"520", recInt("KeyHowManyFolders", 1) +
                                                         recString("KeyFolderPassword", "pw") +
                                                         recString("KeyFolderPath1", "/home/user/A")}});
    QByteArray pointsOutside = valid;
    // The last four bytes are overwritten with the 32-bit value 2, the change that case is named
    // for.
    pointsOutside.replace(pointsOutside.size() - 4, 4, kvfile::int32(2));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not a catalog at all", "this is plain text and no catalog whatsoever"},
        {"directory outside the file", pointsOutside},
        {"unknown type code", kvfile::fileOf({{"520", recInt("KeyHowManyFolders", 0) + kvfile::name("X") + char(9)}})},
        {"string longer than its section",
         kvfile::fileOf({{"520", kvfile::name("KeyFolderPath1") + char(8) + kvfile::int32(1 << 30) + "abc"}})},
        {"huge item count", kvfile::fileOf({{"520", recInt("KeyHowManyFolders", INT_MAX)}})},
        {"negative item count", kvfile::fileOf({{"520", recInt("KeyHowManyFolders", -3)}})},
        {"more items than the file holds",
         kvfile::fileOf({{"520", recInt("KeyHowManyFolders", 40) + recString("KeyFolderPath1", "/a")}})},
        {"huge count in the oldest section", kvfile::fileOf({{"FolderInfosCatalog", recInt("KeyHowManyFolders", INT_MAX)}})},
    };
    // Each case must fail the same way: no items, the password untouched, the load marked failed,
    // and the bytes kept aside under a name starting "Application Settings.damaged-", which the
    // message names.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Folders are cleared and the state remade so nothing kept aside in one case reaches the
        // next.
        removeCatalogFolders();
        relaunch();
        state->Password = QStringLiteral("before");
        putCatalog(c.bytes);

        QElapsedTimer timer;
        timer.start();
        const auto problem = FM::GetFoldersInfo();
        // A load that walked the count would take minutes: a bound for a hang.
        EXPECT_LT(timer.elapsed(), 60000);
        EXPECT_TRUE(state->sf.empty());
        EXPECT_EQ(state->Password, QStringLiteral("before"));
        EXPECT_TRUE(state->CatalogLoadFailed);
        ASSERT_TRUE(problem);
        EXPECT_FALSE(problem->message.isEmpty());
        ASSERT_FALSE(problem->keptAsidePath.isEmpty());
        EXPECT_TRUE(QFileInfo(problem->keptAsidePath).fileName().startsWith(QStringLiteral("Application Settings.damaged-")));
        EXPECT_TRUE(problem->message.contains(problem->keptAsidePath));
        // The kept-aside file holds the damaged bytes exactly as they were written.
        EXPECT_EQ(kvfile::load(problem->keptAsidePath), c.bytes);

        // Once it is aside, this launch's list is saved as any other, and the
        // damaged file stays as it was.
        EXPECT_FALSE(state->CatalogWriteRefused);
        state->sf = sampleItems(1);
        EXPECT_TRUE(FM::SetFoldersInfo());
        EXPECT_EQ(kvfile::load(problem->keptAsidePath), c.bytes);
        AppState& next = relaunch();
        // The new catalog then loads cleanly with its one item.
        EXPECT_FALSE(FM::GetFoldersInfo());
        EXPECT_EQ(next.sf.size(), 1u);
    }
}

// Two damaged catalogs in a row must get different names, and neither may overwrite the other.
TEST_F(FoldersCatalogTest, SecondDamagedCatalogGetsANameOfItsOwn) {
    putCatalog("garbage garbage garbage");
    const auto first = FM::GetFoldersInfo();
    ASSERT_TRUE(first && !first->keptAsidePath.isEmpty());

    relaunch();
    putCatalog("other garbage, other garbage");
    const auto second = FM::GetFoldersInfo();
    ASSERT_TRUE(second && !second->keptAsidePath.isEmpty());
    EXPECT_NE(first->keptAsidePath, second->keptAsidePath);
    EXPECT_EQ(kvfile::load(first->keptAsidePath), QByteArray("garbage garbage garbage"));
    EXPECT_EQ(kvfile::load(second->keptAsidePath), QByteArray("other garbage, other garbage"));
}

// A directory at the catalog's path fails to load like a damaged file, and is kept aside as a
// directory.
TEST_F(FoldersCatalogTest, CatalogThatCannotBeOpenedIsKeptAside) {
    ASSERT_TRUE(QDir().mkpath(catalogPath()));  // something that exists but is no file
    const auto problem = FM::GetFoldersInfo();
    EXPECT_TRUE(state->CatalogLoadFailed);
    ASSERT_TRUE(problem);
    EXPECT_TRUE(QFileInfo(problem->keptAsidePath).isDir());
    EXPECT_TRUE(FM::SetFoldersInfo());
    // The save then puts a regular file where the directory stood.
    EXPECT_TRUE(QFileInfo(catalogPath()).isFile());
}

// Runs only as root: the catalog is given to the nobody account inside a folder root keeps, so
// nobody can open it but cannot move it aside.
TEST_F(FoldersCatalogTest, CatalogThatCannotBeMovedAsideStaysUntouched) {
    if (!fstest::IsRoot()) GTEST_SKIP() << fstest::kNoNobodyMessage;
    putCatalog("damaged damaged damaged");
    const QString folder = productFolder();
    // Nobody has to reach the folder through every folder above it; when that cannot be arranged,
    // the test is skipped.
    fstest::SearchableForOthers reach(folder);
    if (!reach.Usable()) GTEST_SKIP() << "a folder above the temporary folder isn't searchable by others";
    if (!fstest::GiveToNobody(catalogPath())) GTEST_SKIP() << fstest::kNoNobodyMessage;
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);  // root's folder: nobody can't rename in it

    // The checks run in a process that has dropped to nobody, and the number of failures comes
    // back as the result.
    const int failures = fstest::RunAsNobody([] {
        fstest::ChildChecks check;
        const auto problem = FM::GetFoldersInfo();
        // In the child, the state is reached through AppState::Instance(), not through the
        // fixture's pointer.
        check(AppState::Instance().CatalogLoadFailed, "load marked failed");
        check(AppState::Instance().CatalogWriteRefused, "list not to be saved over it");
        // Nothing could be moved, so the problem has no kept-aside path, only a message naming the
        // catalog.
        check(problem && problem->keptAsidePath.isEmpty(), "nothing kept aside");
        check(problem && problem->message.contains(catalogPath()), "message names the file");
        AppState::Instance().sf.push_back(sampleItem(1));
        // The save is refused rather than written over the file the load could not read.
        check(!FM::SetFoldersInfo(), "save refused");
        return check.failures;
    });
    // kCouldNotDrop means the child never became nobody, so the test is skipped rather than
    // failed.
    if (failures == fstest::kCouldNotDrop) GTEST_SKIP() << fstest::kNoNobodyMessage;
    EXPECT_EQ(failures, 0);
    // After the child is done, the damaged bytes are still in place.
    EXPECT_EQ(kvfile::load(catalogPath()), QByteArray("damaged damaged damaged"));
}

// Four records: an icon that is no picture, a 2000 by 2000 icon, a broken mask, and a mask smaller
// than its icon.
TEST_F(FoldersCatalogTest, PicturesThatCannotBeRebuiltLeaveTheRecordItsOwnIcon) {
    QImage huge(2000, 2000, QImage::Format_RGB32);
    huge.fill(Qt::red);
    QByteArray hugePNG;
    QBuffer buffer(&hugePNG);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(huge.save(&buffer, "PNG"));

    const fw::PicturePtr smallMask = fw::Picture::Create(64, 32);  // white: clear
    QByteArray paths;
    for (const char* n : {"1", "2", "3", "4"}) {
        paths += recString(QByteArray("KeyFolderPath") + n, QByteArray("/home/user/") + n);
    }
    putCatalog(kvfile::fileOf({{"520", recInt("KeyHowManyFolders", 4) + paths +
                                           recString("KeyFolderPict1", "not a picture") +
                                           recString("KeyFolderPictMask1", picture(1)->ToPNG()) +
                                           recString("KeyFolderPict2", hugePNG) +
                                           recString("KeyFolderPict3", picture(3)->ToPNG()) +
                                           recString("KeyFolderPictMask3", "broken mask") +
                                           recString("KeyFolderPict4", picture(4)->ToPNG()) +
                                           recString("KeyFolderPictMask4", smallMask->ToPNG())}}));
    // A new item supplies the default pictures; EXPECT_EQ on PicturePtr values checks that a
    // record holds that very picture object.
    const auto fresh = std::make_shared<Veilnest>(nullptr);
    ASSERT_FALSE(FM::GetFoldersInfo());
    ASSERT_EQ(state->sf.size(), 4u);
    EXPECT_EQ(state->sf[0]->FolderXImage, fresh->FolderXImage);
    EXPECT_EQ(state->sf[1]->FolderXImage, fresh->FolderXImage);
    ASSERT_TRUE(state->sf[2]->FolderXImage);
    // With its mask unreadable, item 3 still gets a mask, and it is the icon's own.
    EXPECT_EQ(state->sf[2]->FolderXImageMask, state->sf[2]->FolderXImage->Mask());
    EXPECT_EQ(state->sf[2]->FolderXImageMask->Pixel(5, 5), 0u) << "no stored mask: fully opaque";
    // A smaller mask is drawn at the top left corner of the icon's mask.
    const fw::PicturePtr mask4 = state->sf[3]->FolderXImageMask;
    ASSERT_TRUE(mask4 && mask4 == state->sf[3]->FolderXImage->Mask());
    // The 64 by 32 mask covers x 0 to 63 and y 0 to 31, so (63, 31) is its last white pixel, and
    // one step right or one step down lies outside it.
    EXPECT_EQ(mask4->Pixel(63, 31), 0xFFFFFFu);
    EXPECT_EQ(mask4->Pixel(64, 31), 0u);
    EXPECT_EQ(mask4->Pixel(63, 32), 0u);
}

// Each item has three pictures (icon, mask and dimmed), so four items make 4 × 3 = 12 encodings on
// the first save.
TEST_F(FoldersCatalogTest, PicturesAreEncodedOnlyWhenTheyChange) {
    state->sf = sampleItems(4);
    const qint64 before = FM::PictureEncodingCount();
    ASSERT_TRUE(FM::SetFoldersInfo());
    EXPECT_EQ(FM::PictureEncodingCount() - before, 12);
    ASSERT_TRUE(FM::SetFoldersInfo());
    EXPECT_EQ(FM::PictureEncodingCount() - before, 12) << "a second save encodes nothing";

    // Item 1's icon changes and item 2 gets a new dimmed picture; item 1's mask is a separate
    // picture and stays as it was, so the count rises by 2, to 14.
    state->sf[0]->FolderXImage->SetPixel(3, 3, qRgb(1, 2, 3));
    state->sf[1]->FolderXImageDimmed = picture(77);
    ASSERT_TRUE(FM::SetFoldersInfo());
    EXPECT_EQ(FM::PictureEncodingCount() - before, 14);

    AppState& next = relaunch();
    FM::GetFoldersInfo();
    ASSERT_EQ(next.sf.size(), 4u);
    // Pixel returns the colour without the alpha byte qRgb sets, hence the mask on the expected
    // value.
    EXPECT_EQ(next.sf[0]->FolderXImage->Pixel(3, 3), qRgb(1, 2, 3) & 0xFFFFFFu);
    EXPECT_EQ(next.sf[1]->FolderXImageDimmed->Image(), picture(77)->Image());
    const qint64 loaded = FM::PictureEncodingCount();
    ASSERT_TRUE(FM::SetFoldersInfo());
    // Pictures just loaded keep their stored bytes, so saving them encodes nothing.
    EXPECT_EQ(FM::PictureEncodingCount(), loaded) << "loaded pictures keep their stored bytes";
}

TEST_F(FoldersCatalogTest, StoredPicturesAreDecodedOnlyWhenFirstNeededAndSavedBackUntouched) {
    const auto saved = sampleItems(3);
    state->sf = saved;
    ASSERT_TRUE(FM::SetFoldersInfo());
    // Collects the nine stored picture strings, item by item, icon, dimmed and mask, to compare
    // whole saves byte for byte.
    const auto storedPictures = [] {
        DranulPrefs store(fw::FolderItem(catalogPath()), QStringLiteral("520"));
        QList<QByteArray> pictures;
        for (int n = 1; n <= 3; ++n) {
            for (const char* name : {"KeyFolderPict", "KeyFolderPictDimmed", "KeyFolderPictMask"}) {
                pictures.append(store.getStrValue(QLatin1String(name) + QString::number(n)));
            }
        }
        return pictures;
    };
    const QList<QByteArray> before = storedPictures();

    AppState& next = relaunch();
    FM::GetFoldersInfo();
    ASSERT_EQ(next.sf.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        Veilnest& item = *next.sf[size_t(i)];
        // Right after a load, none of the three pictures has been decoded.
        EXPECT_TRUE(item.FolderXImage->IsDeferred()) << i;
        EXPECT_TRUE(item.FolderXImageMask->IsDeferred()) << i;
        EXPECT_TRUE(item.FolderXImageDimmed->IsDeferred()) << i;
        // The width is known while the picture is still undecoded.
        EXPECT_EQ(item.FolderXImage->Width(), 128) << i;
    }
    // Saved without a look at them, the pictures are written back byte for byte.
    ASSERT_TRUE(FM::SetFoldersInfo());
    EXPECT_EQ(storedPictures(), before);
    // The save read the stored bytes without decoding the icon.
    EXPECT_TRUE(next.sf[0]->FolderXImage->IsDeferred());

    // Once needed, they draw as the pictures that were saved, mask included.
    for (int i = 0; i < 3; ++i) {
        Veilnest& loaded = *next.sf[size_t(i)];
        // ToImage decodes the icon, and it must equal the picture that was saved.
        EXPECT_EQ(loaded.FolderXImage->ToImage(), saved[size_t(i)]->FolderXImage->ToImage()) << i;
        EXPECT_EQ(loaded.FolderXImageMask->Image(), saved[size_t(i)]->FolderXImageMask->Image()) << i;
        EXPECT_EQ(loaded.FolderXImageDimmed->Image(), saved[size_t(i)]->FolderXImageDimmed->Image()) << i;
        EXPECT_EQ(loaded.FolderXImageMask, loaded.FolderXImage->Mask()) << i;
    }
    ASSERT_TRUE(FM::SetFoldersInfo());
    // Decoding a picture without changing it keeps its stored bytes for the next save.
    EXPECT_EQ(storedPictures(), before) << "looked at, but not drawn into";
}

// The pictures are most of a catalog's bytes, and a launch shows few of them:
// the load reads no more of a picture than its header and keeps no copy of
// it, and a save copies the stored bytes as they are. From then on they are
// read from the file the save wrote, and the one read at launch is let go.
TEST_F(FoldersCatalogTest, StoredPicturesStayInTheFileUntilDrawnAndMoveToTheFileASaveWrites) {
    const auto saved = sampleItems(2);
    state->sf = saved;
    ASSERT_TRUE(FM::SetFoldersInfo());
    const QByteArray file = kvfile::load(catalogPath());

    AppState& next = relaunch();
    FM::GetFoldersInfo();
    ASSERT_EQ(next.sf.size(), 2u);
    for (const auto& item : next.sf) {
        // Decoding is put off, and the picture keeps no PNG copy; the record's stored bytes point
        // into the file.
        EXPECT_TRUE(item->FolderXImage->IsDeferred());
        EXPECT_TRUE(item->FolderXImage->KeptPNG().isEmpty()) << "no copy of the stored bytes";
        EXPECT_TRUE(item->StoredPict.bytes.inFile());
        EXPECT_TRUE(item->StoredPictDimmed.bytes.inFile());
    }
    // The catalog stays open after the load so that undecoded pictures can be read later.
    EXPECT_TRUE(fstest::OpenFiles().contains(catalogPath())) << "the pictures are read from the file when drawn";

    ASSERT_TRUE(FM::SetFoldersInfo());
    // Every picture was copied as stored, so the whole file is byte-identical to the one first
    // saved.
    EXPECT_EQ(kvfile::load(catalogPath()), file) << "saved as they were read";
    // No handle is left on the replaced launch-time file.
    EXPECT_FALSE(fstest::HoldsGoneFile(catalogPath())) << "the file read at launch is let go";
    // Whatever comes to the catalog's place now, the pictures lie in the file
    // this launch wrote.
    ASSERT_TRUE(fstest::ReplaceAsAnotherProgram(catalogPath(), "not a catalog"));
    // Even with the catalog replaced by other content, each picture still decodes to the image
    // that was saved.
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(next.sf[i]->FolderXImage->ToImage(), saved[i]->FolderXImage->ToImage()) << i;
        EXPECT_EQ(next.sf[i]->FolderXImageDimmed->Image(), saved[i]->FolderXImageDimmed->Image()) << i;
    }
}

// Another program emptied the catalog after the launch read it. Nothing of
// the file is mapped, so nothing faults: a picture not drawn yet shows the
// record's own icon, and the next save keeps the list whole, stores what the
// pictures drawn since show, and no picture for what could no longer be read.
TEST_F(FoldersCatalogTest, ACatalogEmptiedUnderALaunchCostsOnlyThePicturesNotReadYet) {
    const auto saved = sampleItems(2);
    state->sf = saved;
    ASSERT_TRUE(FM::SetFoldersInfo());

    AppState& next = relaunch();
    FM::GetFoldersInfo();
    ASSERT_EQ(next.sf.size(), 2u);
    // Item 1's icon is decoded before the catalog is emptied, and item 2's is not.
    const QImage drawnBefore = next.sf[0]->FolderXImage->ToImage();
    // truncate to zero bytes stands for another program emptying the file.
    ASSERT_EQ(::truncate(QFile::encodeName(catalogPath()).constData(), 0), 0);
    const auto fresh = std::make_shared<Veilnest>(nullptr);
    EXPECT_EQ(drawnBefore, saved[0]->FolderXImage->ToImage());
    // Item 2's icon could no longer be read, so it decodes to the default icon.
    EXPECT_EQ(next.sf[1]->FolderXImage->ToImage(), fresh->FolderXImage->ToImage());

    ASSERT_TRUE(FM::SetFoldersInfo());
    AppState& after = relaunch();
    // The save made after the truncation is a sound catalog with both items.
    EXPECT_FALSE(FM::GetFoldersInfo());
    ASSERT_EQ(after.sf.size(), 2u);
    EXPECT_EQ(after.sf[0]->FolderXImage->ToImage(), saved[0]->FolderXImage->ToImage());
    EXPECT_EQ(after.sf[1]->FolderTitle(), saved[1]->FolderTitle());
    // Item 2 is stored with the default icon that was shown, and its title survives.
    EXPECT_EQ(after.sf[1]->FolderXImage->ToImage(), fresh->FolderXImage->ToImage()) << "as it was shown";
    EXPECT_EQ(after.sf[1]->FolderXImageDimmed->ToImage(), fresh->FolderXImageDimmed->ToImage());
    const DranulPrefs stored(fw::FolderItem(catalogPath()), QStringLiteral("520"));
    // Neither dimmed picture was decoded before the truncation, so both dimmed keys are left
    // empty.
    EXPECT_TRUE(stored.getStrValue(QStringLiteral("KeyFolderPictDimmed1")).isEmpty());
    EXPECT_TRUE(stored.getStrValue(QStringLiteral("KeyFolderPictDimmed2")).isEmpty());
}

// Values long enough to stay in the file while it is read (a long path) are
// read when the check of the records needs them.
TEST_F(FoldersCatalogTest, ItemsOfLongPathsAndTitlesLoadWhole) {
    auto item = sampleItem(1);
    // A 711-character path and a 600-character title.
    item->FolderPath = QStringLiteral("/home/user/") + QString(700, u'p');
    item->SetFolderTitle(QString(600, u't'));
    state->sf = {item};
    ASSERT_TRUE(FM::SetFoldersInfo());

    AppState& next = relaunch();
    EXPECT_FALSE(FM::GetFoldersInfo());
    ASSERT_EQ(next.sf.size(), 1u);
    EXPECT_EQ(next.sf[0]->FolderPath, item->FolderPath);
    EXPECT_EQ(next.sf[0]->FolderTitle(), item->FolderTitle());
}

TEST_F(FoldersCatalogTest, StoredIconDamagedPastItsHeaderLeavesTheRecordItsOwnIcon) {
    // Cutting the PNG in half leaves its header whole but not its pixels.
    QByteArray damaged = picture(5)->ToPNG();
    damaged.truncate(damaged.size() / 2);  // the header promises a picture the rest can't give
    putCatalog(kvfile::fileOf({{"520", recInt("KeyHowManyFolders", 1) +
                                           recString("KeyFolderPath1", "/nowhere/Folder 1") +
                                           recString("KeyFolderPict1", damaged) +
                                           recString("KeyFolderPictDimmed1", damaged)}}));
    const auto fresh = std::make_shared<Veilnest>(nullptr);
    FM::GetFoldersInfo();
    ASSERT_EQ(state->sf.size(), 1u);
    Veilnest& item = *state->sf[0];
    const auto storedIcon = [] {
        return DranulPrefs(fw::FolderItem(catalogPath()), QStringLiteral("520")).getStrValue(QStringLiteral("KeyFolderPict1"));
    };
    // Its header is sound, so the damage shows only once the picture is drawn;
    // a save before that copies the bytes as they are.
    EXPECT_TRUE(item.FolderXImage->IsDeferred());
    EXPECT_TRUE(item.FolderXImageDimmed->IsDeferred());
    ASSERT_TRUE(FM::SetFoldersInfo());
    EXPECT_EQ(storedIcon(), damaged);
    EXPECT_TRUE(item.FolderXImage->IsDeferred()) << "a save decodes nothing";

    // Decoding now fails, and both pictures fall back to the defaults a new item has.
    EXPECT_EQ(item.FolderXImage->ToImage(), fresh->FolderXImage->ToImage());
    EXPECT_EQ(item.FolderXImageDimmed->Image(), fresh->FolderXImageDimmed->Image());
    // What could not be read is not lost at the next save.
    ASSERT_TRUE(FM::SetFoldersInfo());
    // The damaged bytes are written again, not replaced by the default shown.
    EXPECT_EQ(storedIcon(), damaged);
}

// While another holder has CatalogSaveLock, a save must neither finish nor write, and it must save
// the list as it stands once the lock is released.
TEST_F(FoldersCatalogTest, SaveWaitsForTheListToBeReleased) {
    state->sf = sampleItems(2);
    bool saved = false;
    auto saver = std::make_shared<fw::Thread>([&saved] { saved = FM::SetFoldersInfo(); });
    {
        fw::CriticalSectionGuard changingTheList(FM::CatalogSaveLock());
        saver->Start();
        // A condition that never holds makes WaitUntil wait out its full timeout, giving the saver
        // time to reach the lock.
        fw::WaitUntil([] { return false; }, 100);
        EXPECT_FALSE(saved);
        EXPECT_FALSE(QFileInfo::exists(catalogPath()));
        // An item added while the lock is held must appear in the save that was waiting.
        state->sf.push_back(sampleItem(3));
    }
    ASSERT_TRUE(saver->WaitUntilNotRunning(60000));
    EXPECT_TRUE(saved);
    // Three items are stored: the two from the start and the one added under the lock.
    EXPECT_EQ(DranulPrefs(fw::FolderItem(catalogPath()), QStringLiteral("520"))
                  .getIntValue(QStringLiteral("KeyHowManyFolders")),
              3);
}

// The list is cut to 10 while a save of 200 runs, and the file must still hold all 200 as they
// stood when the save began.
TEST_F(FoldersCatalogTest, ListChangedDuringASaveDoesNotMixTwoLists) {
    state->sf = sampleItems(200);
    auto saver = std::make_shared<fw::Thread>([] { FM::SetFoldersInfo(); });
    saver->Start();
    // Waits until the save has begun, so the resize happens during it.
    ASSERT_TRUE(fw::WaitUntil([] { return FM::CatalogSaveInProgress(); }, 60000));
    // The resize is made without taking CatalogSaveLock.
    state->sf.resize(10);  // as an unguarded removal would
    ASSERT_TRUE(saver->WaitUntilNotRunning(60000));

    AppState& next = relaunch();
    ASSERT_FALSE(FM::GetFoldersInfo());
    EXPECT_EQ(next.HowManyFolders, 200);
    ASSERT_EQ(next.sf.size(), 200u);
    // The last item is item 200, which the resize had removed from the live list.
    EXPECT_EQ(next.sf[199]->FolderPath, QStringLiteral("/home/user/Caf\u00e9 200"));
}

}  // namespace
