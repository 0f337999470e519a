#include "framework/core/Exceptions.h"
#include "model/Veilnest.h"
#include "platform/AliasRecord.h"
#include "support/FileSystemTestSupport.h"
#include "platform/HiddenList.h"
#include "platform/OneLook.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <fcntl.h>
#include <sys/stat.h>

using fstest::WriteFile;

namespace {

fw::FolderItemPtr itemAt(const QString& path) { return fw::FolderItem::FromPath(path); }

bool listedHidden(const QString& folder, const QString& name) { return plat::HiddenList::Contains(folder, name); }

class VeilnestTest : public ::testing::Test {
protected:
    void SetUp() override { Veilnest::Attempts = 0; }
    testsupport::ScratchFolder dir;
    QString Path(const QString& name) const { return dir.FilePath(name); }
};

// Counts assignments made after construction.
class CountingVeilnest : public Veilnest {
public:
    using Veilnest::Veilnest;
    void SetFolder(const fw::FolderItemPtr& f) override {
        ++assignments;
        Veilnest::SetFolder(f);
    }
    int assignments = 0;
};

}  // namespace

TEST_F(VeilnestTest, SizeTexts) {
    const double KB = 1024, MB = KB * KB, GB = MB * KB, TB = GB * KB;
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {0, "0 KB"},        {500, "0.49 KB"},     {1536, "1.5 KB"},    {MB, "1024 KB"},
        {MB + 1, "1 MB"},   {GB, "1024 MB"},      {GB + 1, "1 GB"},    {5 * TB, "5120 GB"},
        {12345678, "11.77 MB"},
    };
    Veilnest record;
    for (const auto& c : cases) {
        record.FolderSize = c.bytes;
        EXPECT_EQ(record.FolderSizeText(), QString::fromLatin1(c.text)) << c.bytes;
    }
}

TEST_F(VeilnestTest, RecordWithoutItem) {
    const qint32 before = Veilnest::Attempts;
    Veilnest record;
    EXPECT_EQ(Veilnest::Attempts, before + 1);  // the icon refresh looked for the item once
    EXPECT_EQ(record.Folder(), nullptr);
    EXPECT_TRUE(record.FolderTitle().isEmpty());
    EXPECT_TRUE(record.FolderKind.isEmpty());
    EXPECT_TRUE(record.FolderAliasRecord.isEmpty());
    EXPECT_FALSE(record.FolderDirectory);
    EXPECT_FALSE(record.FolderVisible());
    EXPECT_FALSE(record.FolderCreationDate().has_value());
    EXPECT_EQ(record.ItemCount(), 0);
    EXPECT_EQ(record.Hide(), Veilnest::kNoItem);
    EXPECT_EQ(record.Show(), Veilnest::kNoItem);

    // The catalog fills a record this way; cached values come back while there is no item.
    record.SetFolderTitle(QStringLiteral("Stored"));
    record.SetFolderVisible(true);
    record.SetFolderModificationDate(fw::Date(1000.5));
    EXPECT_EQ(record.FolderTitle(), QStringLiteral("Stored"));
    EXPECT_TRUE(record.FolderVisible());
    EXPECT_EQ(record.FolderModificationDate()->TotalSeconds(), 1000.5);
    EXPECT_THROW(record.SetFolderCreationDate(std::nullopt), fw::NilObjectException);
}

TEST_F(VeilnestTest, AssigningReadsTheItem) {
    ASSERT_TRUE(QDir().mkdir(Path("Notes")));
    ASSERT_TRUE(WriteFile(Path("Notes/one"), "1"));
    ASSERT_TRUE(WriteFile(Path("paper.txt"), "words\n"));

    Veilnest folder(itemAt(Path("Notes")));
    EXPECT_EQ(folder.FolderTitle(), QStringLiteral("Notes"));
    EXPECT_EQ(folder.FolderPath, dir.Path());
    EXPECT_EQ(folder.FolderKind, QStringLiteral("Folder"));
    EXPECT_TRUE(folder.FolderDirectory);
    EXPECT_TRUE(folder.FolderVisible());
    EXPECT_EQ(plat::AliasRecord::Resolve(folder.FolderAliasRecord).path, Path("Notes"));

    Veilnest file(itemAt(Path("paper.txt")));
    EXPECT_FALSE(file.FolderDirectory);
    EXPECT_FALSE(file.FolderKind.isEmpty());
    EXPECT_NE(file.FolderKind, QStringLiteral("Folder"));
    EXPECT_EQ(file.ItemCount(), 0);
}

TEST_F(VeilnestTest, TitleAndVisibleStateFollowTheDotAndTheFlag) {
    const struct {
        const char* name;
        bool listedBefore;   // named in .hidden before the item is assigned
        const char* title;
        bool visible;
        bool listedAfter;
    } cases[] = {
        {"Notes", false, "Notes", true, false},
        {"Notes", true, "Notes", false, true},       // hidden by its flag alone
        {".notes", false, "notes", false, false},    // the flag is left as it was
        {"..notes", false, ".notes", false, true},   // still dotted after the first dot: flagged hidden
    };
    for (const auto& c : cases) {
        testsupport::ScratchFolder sub;
        const QString name = QString::fromUtf8(c.name);
        ASSERT_TRUE(WriteFile(sub.FilePath(name), "x"));
        if (c.listedBefore) {
            ASSERT_EQ(plat::HiddenList::Set(sub.Path(), name, true), 0);
        }
        Veilnest record(itemAt(sub.FilePath(name)));
        EXPECT_EQ(record.FolderTitle(), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(record.FolderVisible(), c.visible) << c.name;
        EXPECT_EQ(listedHidden(sub.Path(), name), c.listedAfter) << c.name;
    }
}

// What a save stores of an item is what the four getters give, called one
// after the other, and the look-up count moves as it would: for an item in
// reach (shown, hidden, named with two dots), one out of reach, a link that
// leads nowhere, and a record that never had one.
TEST_F(VeilnestTest, TheStateASaveStoresIsWhatTheGettersGive) {
    enum Kind { File, Gone, DanglingLink };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"Notes", File}, {".Notes", File}, {"..Notes", File}, {"Notes", Gone}, {"Notes", DanglingLink}, {nullptr, File}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "no item");
        testsupport::ScratchFolder sub;
        std::unique_ptr<Veilnest> byGetters;
        std::unique_ptr<Veilnest> forSave;
        if (c.name) {
            const QString path = sub.FilePath(QString::fromUtf8(c.name));
            ASSERT_TRUE(WriteFile(path, "x"));
            byGetters = std::make_unique<Veilnest>(itemAt(path));
            forSave = std::make_unique<Veilnest>(itemAt(path));
            if (c.kind != File) {
                ASSERT_TRUE(QFile::remove(path));
            }
            if (c.kind == DanglingLink) {
                ASSERT_TRUE(QFile::link(sub.FilePath(QStringLiteral("nowhere")), path));
            }
        } else {
            byGetters = std::make_unique<Veilnest>();
            forSave = std::make_unique<Veilnest>();
        }
        for (const qint32 attempts : {0, 3, 9}) {
            Veilnest::Attempts = attempts;
            byGetters->FolderMissing = forSave->FolderMissing = true;
            const QString title = byGetters->FolderTitle();
            const bool visible = byGetters->FolderVisible();
            const auto created = byGetters->FolderCreationDate();
            const auto modified = byGetters->FolderModificationDate();
            const qint32 attemptsAfterGetters = Veilnest::Attempts;
            Veilnest::Attempts = attempts;
            const Veilnest::StateToSave state = forSave->CurrentStateToSave();
            EXPECT_EQ(state.title, title) << attempts;
            EXPECT_EQ(state.visible, visible) << attempts;
            EXPECT_EQ(state.created, created) << attempts;
            EXPECT_EQ(state.modified, modified) << attempts;
            EXPECT_EQ(Veilnest::Attempts, attemptsAfterGetters) << attempts;
            EXPECT_EQ(forSave->FolderMissing, byGetters->FolderMissing) << attempts;
            EXPECT_EQ(forSave->FolderTitle(), title) << "kept as the getters keep it";
        }
    }
}

// A save reads its items folder by folder (each folder opened once, its
// .hidden list read once while nothing else runs); what it stores of each
// item is still what the item's own look gives: items spread over many
// folders and many in one, shown, listed, dotted, missing, links that lead
// somewhere and nowhere, a folder that is a link, in the list's order and
// mixed up, and after lists changed between two saves, by this program and
// behind its back.
TEST_F(VeilnestTest, StatesReadFolderByFolderAreThoseEachItemGives) {
    ASSERT_TRUE(QDir().mkdir(Path("Shared")));
    ASSERT_TRUE(QFile::link(Path("Shared"), Path("Through")));
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        const QString folder = Path(QStringLiteral("Own %1").arg(i));
        ASSERT_TRUE(QDir().mkdir(folder));
        paths << folder + QStringLiteral("/Item");
        ASSERT_TRUE(WriteFile(paths.back(), "x"));
        if (i % 3 == 0) {
            ASSERT_EQ(plat::HiddenList::Set(folder, QStringLiteral("Item"), true), 0);
        }
    }
    for (const char* name : {"Shown", "Listed", ".Dotted", "Gone", "Link", "Dangling", "Folder"}) {
        paths << Path(QStringLiteral("Shared/") + QLatin1String(name));
    }
    paths << Path("Through/Shown") << Path("Through/Listed") << Path("No folder/Item");
    ASSERT_TRUE(WriteFile(Path("Shared/Shown"), "x"));
    ASSERT_TRUE(WriteFile(Path("Shared/Listed"), "x"));
    ASSERT_TRUE(WriteFile(Path("Shared/.Dotted"), "x"));
    ASSERT_TRUE(QDir().mkdir(Path("Shared/Folder")));
    ASSERT_TRUE(WriteFile(Path("Target"), "target"));
    ASSERT_TRUE(QFile::link(Path("Target"), Path("Shared/Link")));
    ASSERT_TRUE(QFile::link(Path("Nowhere"), Path("Shared/Dangling")));
    ASSERT_TRUE(WriteFile(Path("Shared/Gone"), "x"));
    for (const char* name : {"Listed", "Link", "Dangling", "Gone"}) {
        ASSERT_EQ(plat::HiddenList::Set(Path("Shared"), QLatin1String(name), true), 0);
    }
    // The target's dates differ from the link's own.
    ::utimensat(AT_FDCWD, QFile::encodeName(Path("Target")).constData(),
                std::array<timespec, 2>{timespec{0, UTIME_OMIT}, timespec{1000000000, 0}}.data(), 0);

    std::vector<std::unique_ptr<Veilnest>> forSave;
    std::vector<std::unique_ptr<Veilnest>> byItself;
    for (const QString& path : paths) {
        forSave.push_back(std::make_unique<Veilnest>(itemAt(path)));
        byItself.push_back(std::make_unique<Veilnest>(itemAt(path)));
    }
    ASSERT_TRUE(QFile::remove(Path("Shared/Gone")));

    std::vector<size_t> order(size_t(paths.size()));
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto compare = [&](const char* when) {
        SCOPED_TRACE(when);
        const plat::OneLook::Scope scope;
        fw::FolderLooks looks;
        std::vector<Veilnest::StateToSave> states(order.size());
        for (const size_t i : order) states[i] = forSave[i]->CurrentStateToSave(&looks);
        for (size_t i = 0; i < order.size(); ++i) {
            SCOPED_TRACE(paths[qsizetype(i)].toStdString());
            Veilnest::Attempts = 0;
            const Veilnest::StateToSave expected = byItself[i]->CurrentStateToSave();
            EXPECT_EQ(states[i].title, expected.title);
            EXPECT_EQ(states[i].visible, expected.visible);
            EXPECT_EQ(states[i].created, expected.created);
            EXPECT_EQ(states[i].modified, expected.modified);
        }
    };
    compare("in the list's order");
    std::reverse(order.begin(), order.end());
    std::swap(order[1], order[7]);
    compare("mixed up");
    const Veilnest::StateToSave listed = forSave[size_t(paths.indexOf(Path("Shared/Listed")))]->CurrentStateToSave();
    ASSERT_FALSE(listed.visible);

    // Between the reads of one save: what this program changes is seen at
    // once, and a change behind its back after the save gave way.
    {
        const plat::OneLook::Scope scope;
        fw::FolderLooks looks;
        // Item `name`'s state as the save reads it, checked against its own look.
        const auto read = [&](const QString& path) {
            const size_t i = size_t(paths.indexOf(path));
            const Veilnest::StateToSave state = forSave[i]->CurrentStateToSave(&looks);
            const Veilnest::StateToSave expected = byItself[i]->CurrentStateToSave();
            EXPECT_EQ(state.title, expected.title) << path.toStdString();
            EXPECT_EQ(state.visible, expected.visible) << path.toStdString();
            EXPECT_EQ(state.created, expected.created) << path.toStdString();
            EXPECT_EQ(state.modified, expected.modified) << path.toStdString();
            return state;
        };
        EXPECT_TRUE(read(Path("Shared/Shown")).visible);
        EXPECT_FALSE(read(Path("Shared/Listed")).visible);
        EXPECT_FALSE(read(paths[0]).visible);
        ASSERT_EQ(plat::HiddenList::Set(Path("Shared"), QStringLiteral("Shown"), true), 0);
        EXPECT_FALSE(read(Path("Shared/Shown")).visible) << "listed by this program";
        ASSERT_TRUE(WriteFile(Path("Shared/.hidden"), "Shown\n"));
        ASSERT_TRUE(WriteFile(Path("Own 0/.hidden"), ""));
        {
            const plat::OneLook::Paused gaveWay;
        }
        EXPECT_TRUE(read(Path("Shared/Listed")).visible) << "dropped behind the program's back";
        EXPECT_TRUE(read(paths[0]).visible) << "dropped behind the program's back";
        // The folder moved away and another took its place, with another
        // item of the name, listed there.
        ASSERT_TRUE(QFile::rename(Path("Shared"), Path("Moved")));
        ASSERT_TRUE(QDir().mkdir(Path("Shared")));
        ASSERT_TRUE(WriteFile(Path("Shared/Listed"), "another"));
        ASSERT_TRUE(WriteFile(Path("Shared/.hidden"), "Listed\n"));
        ::utimensat(AT_FDCWD, QFile::encodeName(Path("Shared/Listed")).constData(),
                    std::array<timespec, 2>{timespec{0, UTIME_OMIT}, timespec{2000000000, 0}}.data(), 0);
        {
            const plat::OneLook::Paused gaveWay;
        }
        EXPECT_FALSE(read(Path("Shared/Listed")).visible);
        for (const QString& path : paths) read(path);
    }
}

TEST_F(VeilnestTest, MissingItemIsLookedForOnEveryTenthCall) {
    testsupport::ScratchFolder away;
    ASSERT_TRUE(QDir().mkdir(Path("Item")));
    ASSERT_TRUE(QDir().mkdir(Path("Other")));
    Veilnest record(itemAt(Path("Item")));
    Veilnest present(itemAt(Path("Other")));
    record.FolderMissing = true;

    // Gone out of reach: the 1st call looks and finds nothing.
    ASSERT_TRUE(QFile::rename(Path("Item"), away.FilePath("Item")));
    present.Folder();
    ASSERT_EQ(Veilnest::Attempts, 0);
    EXPECT_EQ(record.Folder(), nullptr);
    // Back within reach under a new name: calls 2 to 10 don't look, the 11th does.
    ASSERT_TRUE(QFile::rename(away.FilePath("Item"), Path("Renamed")));
    for (int call = 2; call <= 10; ++call) EXPECT_EQ(record.Folder(), nullptr) << call;
    const fw::FolderItemPtr found = record.Folder();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->AbsolutePath(), Path("Renamed"));
    EXPECT_FALSE(record.FolderMissing);
    EXPECT_EQ(Veilnest::Attempts, 11);
    // The lookup renewed the record, so it now names the new path.
    EXPECT_EQ(plat::AliasRecord::Decode(record.FolderAliasRecord)->path, Path("Renamed"));

    // A call for an existing item restarts the count: the next miss looks at once.
    ASSERT_TRUE(QFile::rename(Path("Renamed"), Path("Again")));
    record.Folder();  // mFolder is missing now, Attempts 11: no look
    present.Folder();
    EXPECT_EQ(Veilnest::Attempts, 0);
    ASSERT_NE(record.Folder(), nullptr);
    EXPECT_EQ(record.Folder()->AbsolutePath(), Path("Again"));
}

// A record from a catalog whose alias record can't be read (damaged, or of
// another make) or leads nowhere is found again where its folder and title
// say, as the item's name is when it is shown or hidden, and gets a record
// that finds it.
TEST_F(VeilnestTest, ItemWhoseAliasRecordLeadsNowhereIsFoundFromItsFolderAndTitle) {
    ASSERT_TRUE(QDir().mkdir(Path("Notes")));
    ASSERT_TRUE(QDir().mkdir(Path(".Diary")));
    ASSERT_TRUE(QDir().mkdir(Path("Both")));
    ASSERT_TRUE(QDir().mkdir(Path(".Both")));
    ASSERT_TRUE(QDir().mkdir(Path("Gone")));
    const QByteArray elsewhere = plat::AliasRecord::Create(Path("Gone"));
    ASSERT_TRUE(QDir().rmdir(Path("Gone")));
    const QByteArray unreadable = plat::AliasRecord::Create(Path("Notes")).mid(1);
    const struct {
        const char* what;
        QByteArray alias;
        const char* title;
        bool visible;
        const char* found;  // nullptr: nothing
    } cases[] = {
        {"an alias record that can't be read", unreadable, "Notes", true, "Notes"},
        {"no alias record", QByteArray(), "Notes", true, "Notes"},
        {"an alias record that leads nowhere", elsewhere, "Notes", true, "Notes"},
        {"a hidden item", unreadable, "Diary", false, ".Diary"},
        {"a hidden item stored as shown", unreadable, "Diary", true, ".Diary"},
        {"both names taken, shown", unreadable, "Both", true, "Both"},
        {"both names taken, hidden", unreadable, "Both", false, ".Both"},
        {"nothing there", unreadable, "Gone", true, nullptr},
        {"no title", unreadable, "", true, nullptr},
        {"a title that is a path", unreadable, "../Notes", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Veilnest record(nullptr);
        record.FolderAliasRecord = c.alias;
        record.FolderPath = dir.Path();
        record.SetFolderTitle(QString::fromUtf8(c.title));
        record.SetFolderVisible(c.visible);
        Veilnest::Attempts = 0;
        const fw::FolderItemPtr found = record.Folder();
        if (!c.found) {
            EXPECT_EQ(found, nullptr);
            EXPECT_EQ(record.FolderAliasRecord, c.alias) << "the record is kept";
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->AbsolutePath(), Path(c.found));
        EXPECT_EQ(plat::AliasRecord::Resolve(record.FolderAliasRecord).path, Path(c.found));
    }
}

TEST_F(VeilnestTest, RefreshFolderFollowsTheAliasRecordOnlyToAnotherObject) {
    ASSERT_TRUE(QDir().mkdir(Path("Notes")));
    CountingVeilnest record(itemAt(Path("Notes")));
    record.RefreshFolder();
    EXPECT_EQ(record.assignments, 0);

    // Moved aside within its folder, and a new item took the old name.
    ASSERT_TRUE(QFile::rename(Path("Notes"), Path("Moved")));
    ASSERT_TRUE(QDir().mkdir(Path("Notes")));
    EXPECT_EQ(record.Folder()->AbsolutePath(), Path("Notes"));  // the path still names something
    record.RefreshFolder();
    EXPECT_EQ(record.assignments, 1);
    EXPECT_EQ(record.Folder()->AbsolutePath(), Path("Moved"));
    EXPECT_EQ(record.FolderTitle(), QStringLiteral("Moved"));
    EXPECT_EQ(record.FolderPath, dir.Path());
    record.RefreshFolder();
    EXPECT_EQ(record.assignments, 1);
}

TEST_F(VeilnestTest, InfoProcessedTurnsFalseWhenTheDatesChange) {
    const QString path = Path("doc");
    ASSERT_TRUE(WriteFile(path, "x"));
    Veilnest record(itemAt(path));
    record.SetInfoProcessed(true);

    const auto touch = [&](double secondsLater) {
        struct stat st {};
        ASSERT_EQ(::stat(fstest::native(path).constData(), &st), 0);
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        times[1].tv_sec += time_t(secondsLater);
        ASSERT_EQ(::utimensat(AT_FDCWD, fstest::native(path).constData(), times, 0), 0);
    };
    // No dates cached yet: nothing to compare with.
    touch(1);
    EXPECT_TRUE(record.InfoProcessed());

    const double cached = record.FolderModificationDate()->TotalSeconds();
    EXPECT_TRUE(record.InfoProcessed());
    touch(1);
    EXPECT_FALSE(record.InfoProcessed());
    EXPECT_NEAR(record.FolderModificationDate()->TotalSeconds(), cached + 1, 1e-6);
}

TEST_F(VeilnestTest, ItemCountIsOneLevelOfVisibleItems) {
    ASSERT_TRUE(QDir().mkpath(Path("Box/inner/deeper")));
    ASSERT_TRUE(WriteFile(Path("Box/a"), "1"));
    ASSERT_TRUE(WriteFile(Path("Box/.dot"), "1"));
    ASSERT_TRUE(WriteFile(Path("Box/flagged"), "1"));
    ASSERT_EQ(plat::HiddenList::Set(Path("Box"), QStringLiteral("flagged"), true), 0);
    Veilnest box(itemAt(Path("Box")));
    EXPECT_EQ(box.ItemCount(), 2);  // inner, a
}

TEST_F(VeilnestTest, RootFolderHasNoParentPathAndIsNeverChanged) {
    Veilnest root(itemAt(QStringLiteral("/")));
    EXPECT_TRUE(root.FolderPath.isEmpty());
    EXPECT_EQ(root.FolderKind, QStringLiteral("Folder"));
    EXPECT_EQ(root.Hide(), Veilnest::kRootLevel);
    EXPECT_EQ(root.Show(), Veilnest::kRootLevel);
}
