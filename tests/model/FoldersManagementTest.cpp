#include "model/AppState.h"
#include "model/FoldersManagement.h"
#include "model/Veilnest.h"
#include "support/FileSystemTestSupport.h"
#include "support/HomeScope.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <unistd.h>

using fstest::WriteFile;
namespace fm = FoldersManagement;

namespace {

fw::FolderItemPtr itemAt(const QString& path) { return fw::FolderItem::FromPath(path); }

// A fresh HOME and XDG folders, an application object with an empty list,
// and the real executable unless a test says otherwise.
class FoldersManagementTest : public ::testing::Test {
protected:
    void SetUp() override { Veilnest::Attempts = 0; }

    testsupport::HomeScope home;
    AppState app;
    QString Home() const { return home.Home(); }
    QString InHome(const QString& relative) const { return home.In(relative); }
    QString Folder(const QString& relative) const {
        const QString path = InHome(relative);
        EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
        return path;
    }
    void List(const QString& path) { app.sf.push_back(std::make_shared<Veilnest>(itemAt(path))); }
    qint32 Test(const QString& path) { return fm::TestPath(itemAt(path)); }
};

}  // namespace

TEST_F(FoldersManagementTest, FoldersOfTheList) {
    EXPECT_TRUE(app.Folders().empty());
    List(Folder(QStringLiteral("work/a")));
    List(Folder(QStringLiteral("work/b")));
    app.sf.push_back(std::make_shared<Veilnest>());
    const auto folders = app.Folders();
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0]->AbsolutePath(), InHome(QStringLiteral("work/a")));
    EXPECT_EQ(folders[1]->AbsolutePath(), InHome(QStringLiteral("work/b")));
    EXPECT_EQ(folders[2], nullptr);
}

TEST_F(FoldersManagementTest, ListedItemsAndApplications) {
    const QString real = Folder(QStringLiteral("work/real"));
    ASSERT_TRUE(WriteFile(real + QStringLiteral("/file"), "x"));
    ASSERT_TRUE(QFile::link(real, InHome(QStringLiteral("work/through-link"))));
    const QString app1 = Folder(QStringLiteral("work/Editor.app"));
    const QString app2 = Folder(QStringLiteral("work/Viewer.APP"));
    EXPECT_EQ(Test(real), fm::kMayBeAdded);
    EXPECT_EQ(Test(app1), fm::kIsApplication);
    EXPECT_EQ(Test(app2), fm::kIsApplication);
    EXPECT_EQ(Test(Folder(QStringLiteral("work/.app"))), fm::kMayBeAdded);  // a name that is only the ending

    List(real);
    List(real + QStringLiteral("/file"));
    List(app1);
    EXPECT_EQ(Test(InHome(QStringLiteral("work/through-link/file"))), fm::kAlreadyListed);
    EXPECT_EQ(Test(app1), fm::kAlreadyListed);  // listed comes before application
    EXPECT_EQ(Test(app2), fm::kIsApplication);
}

// A batch of additions keeps one view of the list instead of comparing each
// item with the whole list; every answer must be the one the whole list gives,
// as the list changes under the batch: items added by it (a drop that names an
// item twice), an item reached through a link, an item removed meanwhile.
TEST_F(FoldersManagementTest, ABatchsViewOfTheListAnswersAsTheWholeListDoes) {
    const QString real = Folder(QStringLiteral("work/real"));
    const QString sub = Folder(QStringLiteral("work/real/sub"));
    ASSERT_TRUE(WriteFile(real + QStringLiteral("/file"), "x"));
    const QString link = InHome(QStringLiteral("work/through-link"));
    ASSERT_TRUE(QFile::link(real, link));
    const QString kept = Folder(QStringLiteral("work/kept"));
    const QString removed = Folder(QStringLiteral("work/removed"));
    const QString later = Folder(QStringLiteral("work/later"));
    List(sub);
    List(kept);
    List(removed);
    fm::ListedItems listed;
    // Adds `path` to the list as a batch does.
    const auto add = [&](const QString& path) {
        List(path);
        listed.Added(itemAt(path));
    };
    struct Case {
        const char* what;
        std::function<void()> before;
        QString path;
        qint32 expected;
    } cases[] = {
        {"an item not listed", {}, later, fm::kMayBeAdded},
        {"a listed item", {}, kept, fm::kAlreadyListed},
        {"a listed item reached through a link", {}, link + QStringLiteral("/sub"), fm::kAlreadyListed},
        {"the link itself, another object", {}, link, fm::kMayBeAdded},
        {"an item the batch added", [&] { add(later); }, later, fm::kAlreadyListed},
        {"an item the batch added, reached through a link", [&] { add(real + QStringLiteral("/file")); },
         link + QStringLiteral("/file"), fm::kAlreadyListed},
        {"an item removed from the list meanwhile", [&] { app.sf.erase(app.sf.begin() + 2); }, removed,
         fm::kMayBeAdded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) c.before();
        EXPECT_EQ(fm::TestPath(itemAt(c.path), listed), c.expected);
        EXPECT_EQ(Test(c.path), c.expected) << "the whole list's answer";
    }
}

TEST_F(FoldersManagementTest, NamesThatArentUtf8AreRefused) {
    // "\xff" isn't UTF-8: it reads as U+FFFD, the same text as a real U+FFFD.
    const QString work = Folder(QStringLiteral("work"));
    const auto cleanup = qScopeGuard([&] { fstest::RenameNonUtf8Names(work); });
    const QString both = Folder(QStringLiteral("work/both"));
    ASSERT_TRUE(fstest::WriteFileNamed(both, "bad\xff", "bytes"));
    ASSERT_TRUE(fstest::WriteFileNamed(both, "bad\xef\xbf\xbd", "text"));
    ASSERT_TRUE(fstest::WriteFileNamed(work, "lone\xfe", "x"));
    ASSERT_EQ(::mkdir((fstest::native(work) + "/dir\xfe").constData(), 0755), 0);
    ASSERT_TRUE(fstest::WriteFileNamed(work, "dir\xfe/inside", "x"));
    const QString fffd(QChar::ReplacementCharacter);
    const struct {
        QString path;
        qint32 expected;
    } cases[] = {
        {both + QStringLiteral("/bad") + fffd, fm::kNameNotText},            // either of the two
        {work + QStringLiteral("/lone") + fffd, fm::kNameNotText},           // names no object
        {work + QStringLiteral("/dir") + fffd + QStringLiteral("/inside"), fm::kNameNotText},  // a folder above
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Test(c.path), c.expected) << c.path.toStdString();
    }
    // A real U+FFFD with no look-alike beside it is plain text.
    ASSERT_TRUE(fstest::WriteFileNamed(work, "fine\xef\xbf\xbd", "x"));
    EXPECT_EQ(Test(work + QStringLiteral("/fine") + fffd), fm::kMayBeAdded);
}

TEST_F(FoldersManagementTest, FolderHoldingTheProgram) {
    const QString bundle = Folder(QStringLiteral("work/Program/bin"));
    ASSERT_TRUE(WriteFile(bundle + QStringLiteral("/veilnest"), "x"));
    std::optional<fm::ExecutablePathOverride> program;
    program.emplace(bundle + QStringLiteral("/veilnest"));
    EXPECT_EQ(Test(InHome(QStringLiteral("work/Program"))), fm::kHoldsRunningProgram);
    EXPECT_EQ(Test(bundle), fm::kHoldsRunningProgram);
    EXPECT_EQ(Test(InHome(QStringLiteral("work"))), fm::kHoldsRunningProgram);
    EXPECT_FALSE(fm::ContainsApplication(itemAt(bundle + QStringLiteral("/veilnest"))));  // a file next to it

    program.reset();  // the test program itself, elsewhere
    EXPECT_EQ(Test(InHome(QStringLiteral("work/Program"))), fm::kMayBeAdded);
    EXPECT_TRUE(fm::ContainsApplication(itemAt(QCoreApplication::applicationDirPath())));
}

TEST_F(FoldersManagementTest, UserAndSystemFolders) {
    const struct {
        const char* path;  // relative: inside the home folder
        qint32 result;
    } cases[] = {
        {"", fm::kSystemFolder},                   // the home folder
        {"Desktop", fm::kSystemFolder},
        {"Documents", fm::kSystemFolder},
        {"Music", fm::kSystemFolder},
        {"Pictures", fm::kSystemFolder},
        {"Videos", fm::kSystemFolder},
        {"Downloads", fm::kSystemFolder},
        {"Templates", fm::kSystemFolder},
        {"public_html", fm::kSystemFolder},
        {"Documents/Letters", fm::kMayBeAdded},
        {"Documents/Letters/Old", fm::kMayBeAdded},
        {"Desktop/Stuff", fm::kMayBeAdded},
        {"Public", fm::kMayBeAdded},               // only what lies directly inside it is refused
        {"Public/Drop", fm::kSystemFolder},
        {"Public/Drop/Deeper", fm::kMayBeAdded},
        {".local/share", fm::kSystemFolder},       // the data home, holding our catalog
        {".local/share/Dranul/Veilnest", fm::kSystemFolder},
        {".config/Dranul", fm::kSystemFolder},
        {".cache/thumbnails", fm::kSystemFolder},
        {".local/state/app", fm::kSystemFolder},
        {".local", fm::kSystemFolder},             // holds the data home: hiding it would move every program's data
        {".local/bin", fm::kMayBeAdded},
    };
    for (const auto& c : cases) {
        const QString path = Folder(QString::fromUtf8(c.path));
        EXPECT_EQ(Test(QDir::cleanPath(path)), c.result) << c.path;
    }
    EXPECT_EQ(Test(QStringLiteral("/")), fm::kHoldsRunningProgram);  // every program lies inside it
    for (const char* path : {"/usr", "/usr/share", "/etc", "/var/tmp", "/home", "/proc/self"}) {
        if (QFileInfo::exists(QString::fromLatin1(path))) {
            EXPECT_EQ(Test(QString::fromLatin1(path)), fm::kSystemFolder) << path;
        }
    }
    EXPECT_EQ(Test(Folder(QStringLiteral("scratch-folder"))), fm::kMayBeAdded);
}

// Hiding a folder renames everything in it: a folder that holds where programs
// keep their data is refused wherever the XDG variables put that.
TEST_F(FoldersManagementTest, FoldersHoldingTheDataHomesWhereverTheyAreSet) {
    testsupport::ScratchFolder elsewhere;
    const QString data = elsewhere.FilePath(QStringLiteral("data/x/share"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(elsewhere.FilePath(QStringLiteral("data/y"))));
    // The cache home is reached through a link: the link and the folders
    // above where it leads both hold it. Not made yet, as on a new account.
    ASSERT_TRUE(QDir().mkpath(elsewhere.FilePath(QStringLiteral("real/cache-parent"))));
    ASSERT_TRUE(QFile::link(elsewhere.FilePath(QStringLiteral("real")), elsewhere.FilePath(QStringLiteral("linked"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(elsewhere.FilePath(QStringLiteral("linked/cache-parent/cache"))));

    const struct {
        const char* path;  // inside the scratch folder
        qint32 result;
    } cases[] = {
        {"data", fm::kSystemFolder},
        {"data/x", fm::kSystemFolder},
        {"data/x/share", fm::kSystemFolder},
        {"data/y", fm::kMayBeAdded},
        {"linked", fm::kSystemFolder},
        {"real", fm::kSystemFolder},
        {"real/cache-parent", fm::kSystemFolder},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Test(elsewhere.FilePath(QString::fromUtf8(c.path))), c.result) << c.path;
    }
    ASSERT_TRUE(WriteFile(elsewhere.FilePath(QStringLiteral("data/file")), "x"));
    EXPECT_EQ(Test(elsewhere.FilePath(QStringLiteral("data/file"))), fm::kMayBeAdded) << "a file holds nothing";
}

TEST_F(FoldersManagementTest, FilesAreRefusedOnlyInsideLibraryAndSystemFolders) {
    const QString catalogFolder = Folder(QStringLiteral(".local/share/Dranul/Veilnest"));
    const QString catalog = catalogFolder + QStringLiteral("/Application Settings");
    ASSERT_TRUE(WriteFile(catalog, "x"));
    ASSERT_TRUE(WriteFile(Folder(QStringLiteral("Documents")) + QStringLiteral("/letter.txt"), "x"));
    ASSERT_TRUE(WriteFile(InHome(QStringLiteral("note.txt")), "x"));
    EXPECT_EQ(Test(catalog), fm::kSystemFolder);
    EXPECT_EQ(Test(InHome(QStringLiteral("Documents/letter.txt"))), fm::kMayBeAdded);
    EXPECT_EQ(Test(InHome(QStringLiteral("note.txt"))), fm::kMayBeAdded);  // files aren't compared with home
    // A folder's list of hidden names is the file managers', not an item.
    ASSERT_TRUE(WriteFile(InHome(QStringLiteral("Documents/.hidden")), "letter.txt\n"));
    EXPECT_EQ(Test(InHome(QStringLiteral("Documents/.hidden"))), fm::kSystemFolder);
    EXPECT_EQ(Test(Folder(QStringLiteral("Documents/.hidden-not"))), fm::kMayBeAdded);
    if (QFileInfo::exists(QStringLiteral("/etc/hostname"))) {
        EXPECT_EQ(Test(QStringLiteral("/etc/hostname")), fm::kSystemFolder);
    }
}

// Some systems keep homes in /var (/var/home): what lies above the home
// folder must not refuse everything in it.
TEST(FoldersManagementHomes, AHomeInsideASystemFolderHoldsItemsThatMayBeAdded) {
    if (!QFileInfo(QStringLiteral("/var/tmp")).isWritable()) GTEST_SKIP() << "/var/tmp can't be written here";
    testsupport::HomeScope home(QStringLiteral("/var/tmp"));
    AppState app;
    const QString projects = home.In(QStringLiteral("Projects"));
    const QString data = home.In(QStringLiteral(".local/share/stuff"));
    ASSERT_TRUE(QDir().mkpath(projects));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(WriteFile(home.In(QStringLiteral("note.txt")), "x"));
    EXPECT_EQ(fm::TestPath(itemAt(projects)), fm::kMayBeAdded);
    EXPECT_EQ(fm::TestPath(itemAt(home.In(QStringLiteral("note.txt")))), fm::kMayBeAdded);
    EXPECT_EQ(fm::TestPath(itemAt(data)), fm::kSystemFolder) << "the home's own library stays refused";
    EXPECT_EQ(fm::TestPath(itemAt(home.Home())), fm::kSystemFolder);
    // Beside the home, /var still holds the system's files.
    const QString beside = QFileInfo(home.Home()).path() + QStringLiteral("/beside");
    ASSERT_TRUE(QDir().mkpath(beside));
    EXPECT_EQ(fm::TestPath(itemAt(beside)), fm::kSystemFolder);
}

TEST_F(FoldersManagementTest, FoldersReachedThroughLinks) {
    // A link in the home folder that leads into the data home, and a
    // Documents folder that is itself a link.
    const QString data = Folder(QStringLiteral(".local/share/stuff"));
    ASSERT_TRUE(QFile::link(data, InHome(QStringLiteral("shortcut"))));
    const QString papers = Folder(QStringLiteral("papers"));
    ASSERT_TRUE(QFile::link(papers, InHome(QStringLiteral("Documents"))));
    ASSERT_TRUE(WriteFile(data + QStringLiteral("/file"), "x"));

    EXPECT_EQ(Test(InHome(QStringLiteral("shortcut/file"))), fm::kSystemFolder);
    EXPECT_EQ(Test(InHome(QStringLiteral("Documents"))), fm::kSystemFolder);
    EXPECT_EQ(Test(papers), fm::kSystemFolder);
}

TEST_F(FoldersManagementTest, LockedState) {
    const QString folder = Folder(QStringLiteral("locks/folder"));
    const QString file = InHome(QStringLiteral("locks/file"));
    ASSERT_TRUE(WriteFile(file, "x"));
    EXPECT_FALSE(fm::isLocked(itemAt(folder)));
    EXPECT_FALSE(fm::isLocked(itemAt(file)));
    EXPECT_FALSE(fm::isLocked(nullptr));
    fstest::ImmutableGuard folderLock(folder);
    fstest::ImmutableGuard fileLock(file);
    if (!folderLock.Set() || !fileLock.Set()) GTEST_SKIP() << fstest::kNoImmutableMessage;
    EXPECT_TRUE(fm::isLocked(itemAt(folder)));
    EXPECT_TRUE(fm::isLocked(itemAt(file)));
}

TEST_F(FoldersManagementTest, PermissionsOfItemAndParent) {
    EXPECT_FALSE(fm::GetFolderPermissions(nullptr));
    EXPECT_FALSE(fm::GetFolderPermissions(itemAt(QStringLiteral("/"))));
    if (!fstest::IsRoot()) GTEST_SKIP() << "needs root to prepare owners and drop to an unprivileged user";
    testsupport::ScratchFolder dir;
    fstest::SearchableForOthers reach(dir.Path());
    if (!reach.Usable()) GTEST_SKIP() << "the temporary folder can't be made reachable for another user";
    const auto chownToNobody = [](const QString& path) {
        return ::chown(fstest::native(path).constData(), fstest::kNobody, fstest::kNoGroup) == 0;
    };
    const QString mine = dir.FilePath("mine"), theirs = dir.FilePath("theirs");
    ASSERT_TRUE(QDir().mkdir(mine) && QDir().mkdir(theirs) && chownToNobody(mine));
    ASSERT_TRUE(WriteFile(mine + "/own", "x") && chownToNobody(mine + "/own"));
    ASSERT_TRUE(WriteFile(mine + "/roots", "x"));
    ASSERT_TRUE(WriteFile(theirs + "/own", "x") && chownToNobody(theirs + "/own"));
    ASSERT_TRUE(QDir().mkdir(mine + "/unsearchable") && chownToNobody(mine + "/unsearchable"));
    ASSERT_TRUE(WriteFile(mine + "/unsearchable/own", "x") && chownToNobody(mine + "/unsearchable/own"));
    ASSERT_TRUE(QFile::setPermissions(mine + "/unsearchable", QFile::ReadOwner | QFile::WriteOwner));

    for (const fstest::Drop drop : {fstest::Drop::RealAndEffective, fstest::Drop::EffectiveOnly}) {
        const int failures = fstest::RunAsNobody(
            [&] {
                fstest::ChildChecks check;
                check(fm::GetFolderPermissions(itemAt(mine + "/own")), "own item, own folder");
                check(!fm::GetFolderPermissions(itemAt(mine + "/roots")), "root's item, own folder");
                check(!fm::GetFolderPermissions(itemAt(theirs + "/own")), "own item, root's folder");
                check(!fm::GetFolderPermissions(itemAt(mine + "/unsearchable/own")), "folder not searchable");
                check(!fm::GetFolderPermissions(itemAt(mine + "/missing")), "missing item");
                return check.failures;
            },
            drop);
        ASSERT_GE(failures, 0) << "could not run as an unprivileged user";
        EXPECT_EQ(failures, 0) << (drop == fstest::Drop::EffectiveOnly ? "effective only" : "real and effective");
    }
}
