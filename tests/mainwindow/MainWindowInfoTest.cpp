#include "support/MainWindowFixture.h"

#include "app/App.h"
#include "app/MainMenu.h"
#include "controls/InfoCanvas.h"
#include "controls/PictButton.h"
#include "framework/core/Semaphore.h"
#include "framework/core/Testing.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/StaticText.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowTexts.h"
#include "model/Veilnest.h"
#include "platform/DirectorySize.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// The file system as this test program sees it. Every statx and open goes to
// the kernel; a test can make one item answer a birth time of 0, as file
// systems that never recorded it do, can make the folders of one name refuse to
// be listed (as root, every folder can be), and can hold a folder walk on one
// entry's stat until it lets the walk go on.
namespace fsseam {
std::atomic<bool> armed{false};  // one of them is in use; until then calls only pass through
std::mutex mutex;
std::condition_variable changed;
std::string unknownBirth;  // absolute path
std::string refusedFolder;  // last component of the folder's path
std::string holdName;      // entry name, as the walker asks for it
bool holding = false;
bool held = false;
}  // namespace fsseam

extern "C" int statx(int dirfd, const char* __restrict path, int flags, unsigned int mask,
                     struct statx* __restrict buf) noexcept {
    const int result = static_cast<int>(::syscall(SYS_statx, dirfd, path, flags, mask, buf));
    if (!fsseam::armed.load()) return result;
    std::unique_lock lock(fsseam::mutex);
    if (result == 0 && !fsseam::unknownBirth.empty() && path == fsseam::unknownBirth) {
        buf->stx_mask |= STATX_BTIME;
        std::memset(&buf->stx_btime, 0, sizeof buf->stx_btime);
    }
    if (fsseam::holding && path == fsseam::holdName) {
        fsseam::held = true;
        fsseam::changed.notify_all();
        fsseam::changed.wait(lock, [] { return !fsseam::holding; });
    }
    return result;
}

extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (fsseam::armed.load()) {
        const std::lock_guard lock(fsseam::mutex);
        const std::string_view p(path);
        const std::string& name = fsseam::refusedFolder;
        if (!name.empty() && p.size() > name.size() && p.ends_with(name) && p[p.size() - name.size() - 1] == '/') {
            errno = EACCES;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

namespace {

// Sets one of the seam's names while it lives.
class SeamName {
public:
    SeamName(std::string& name, const std::string& value) : mName(name) {
        const std::lock_guard lock(fsseam::mutex);
        mName = value;
        fsseam::armed = true;
    }
    ~SeamName() {
        const std::lock_guard lock(fsseam::mutex);
        mName.clear();
    }
    SeamName(const SeamName&) = delete;
    SeamName& operator=(const SeamName&) = delete;

private:
    std::string& mName;
};

// Makes one item's file system answer a birth time of 0 while it lives.
class UnknownBirthTime : SeamName {
public:
    explicit UnknownBirthTime(const QString& path) : SeamName(fsseam::unknownBirth, QFile::encodeName(path).toStdString()) {}
};

// Every folder named `name` refuses to be listed while this lives.
class UnreadableFolders : SeamName {
public:
    explicit UnreadableFolders(const std::string& name) : SeamName(fsseam::refusedFolder, name) {}
};

// Holds a walk at the stat of the entry `name` until Release (or its end).
class HeldStat {
public:
    explicit HeldStat(const std::string& name) {
        const std::lock_guard lock(fsseam::mutex);
        fsseam::holdName = name;
        fsseam::held = false;
        fsseam::holding = true;
        fsseam::armed = true;
    }
    ~HeldStat() { Release(); }
    HeldStat(const HeldStat&) = delete;
    HeldStat& operator=(const HeldStat&) = delete;

    // Whether a walk has come to the entry; the event loop runs meanwhile.
    bool WaitHeld() {
        return QTest::qWaitFor([] {
            const std::lock_guard lock(fsseam::mutex);
            return fsseam::held;
        }, 60000);
    }
    void Release() {
        const std::lock_guard lock(fsseam::mutex);
        fsseam::holding = false;
        fsseam::holdName.clear();
        fsseam::changed.notify_all();
    }
};

class MainWindowInfoTest : public MainWindowTest {
protected:
    QString Path(const QString& name) const { return scratch.FilePath(name); }
    void MakeFile(const QString& path, int bytes = 3000) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }
    void MakeFolder(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }

    // "Tree": one file and 2 visible subfolders, each holding 3 folders and 4
    // files, plus the invisible ".secret" with 2 files. Returns its size.
    std::int64_t MakeTree() {
        const QString root = Path(QStringLiteral("Tree"));
        std::int64_t size = 0;
        MakeFolder(root);
        MakeFile(root + "/file");
        size += plat::PhysicalFileLength(root + "/file");
        for (int i = 0; i < 2; ++i) {
            const QString sub = root + QStringLiteral("/sub%1").arg(i);
            for (int j = 0; j < 3; ++j) MakeFolder(sub + QStringLiteral("/in%1").arg(j));
            for (int j = 0; j < 4; ++j) {
                MakeFile(sub + QStringLiteral("/f%1").arg(j), 9000 * (j + 1));
                size += plat::PhysicalFileLength(sub + QStringLiteral("/f%1").arg(j));
            }
        }
        MakeFolder(root + "/.secret");
        for (int j = 0; j < 2; ++j) {
            MakeFile(root + QStringLiteral("/.secret/s%1").arg(j));
            size += plat::PhysicalFileLength(root + QStringLiteral("/.secret/s%1").arg(j));
        }
        return size;
    }

    // A folder big enough that its walks are still running when the test acts.
    void MakeBigTree(const QString& name) {
        for (int i = 0; i < 40; ++i) {
            const QString dir = Path(name) + QStringLiteral("/d%1").arg(i);
            MakeFolder(dir);
            for (int j = 0; j < 150; ++j) MakeFile(dir + QStringLiteral("/f%1").arg(j), 10);
        }
    }

    void Open(const QString& name, bool panelOpen = true) {
        app->sf.push_back(std::make_shared<Veilnest>(fw::FolderItem::FromPath(Path(name))));
        app->SelectedItem = 0;
        window = std::make_shared<MainWindow>();
        app->SetMainWin(window);
        InfoTriangle().SetValue(panelOpen);
        window->InitWin();
        ShowActive(*window);
    }

    // A folder in a place deep enough that "Where:" takes several lines, its
    // info computed and shown.
    void OpenAnItemWhosePlaceWraps() {
        QString place;
        for (const char* part : {"Holiday photos from the summer", "Sorted by the month they were taken",
                                 "Only the ones worth keeping", "And some more of them"}) {
            place += QString::fromLatin1(part) + QLatin1Char('/');
        }
        MakeFolder(Path(place + QStringLiteral("Album")));
        MakeFile(Path(place + QStringLiteral("Album/picture")));
        Open(place + QStringLiteral("Album"));
        ASSERT_TRUE(WaitProcessed());
        QApplication::processEvents();
    }

    Veilnest& item() { return *Probe::Current(*window); }
    QString Row(const QString& key) const { return FolderInfo().Data.Value(key); }
    bool WaitProcessed() {
        return QTest::qWaitFor([&] { return Probe::Computation(*window) == nullptr && fw::testing::RunningThreadCount() == 0 && item().InfoProcessed(); }, 60000);
    }
    bool WaitIdle() {
        return QTest::qWaitFor([&] { return fw::testing::RunningThreadCount() == 0; }, 60000);
    }

    // A computation that waited more than 60 ticks for the one before it, so
    // its progress and cancel button show as soon as it runs, held in its
    // walk at the stat `hold` holds.
    void StartLateComputation(fw::testing::ManualClock& clock, HeldStat& hold) {
        ASSERT_TRUE(Probe::Processing(*window).TrySignal());
        Probe::MenuUpdateInfo(*window);
        ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
        clock.Advance(1100);
        Probe::Processing(*window).Release();
        ASSERT_TRUE(hold.WaitHeld());
        ASSERT_NE(Probe::Computation(*window), nullptr);
        ASSERT_TRUE(CancelCalcButton().Visible());
    }

    // What a computation stopped before it used its walk leaves: the
    // first-level visible counts and no size, the item unprocessed, the
    // progress put away, the semaphore free.
    void ExpectStoppedAtFirstLevel(const char* folders, const char* files) {
        EXPECT_EQ(Probe::Computation(*window), nullptr);
        EXPECT_FALSE(item().InfoProcessed());
        EXPECT_EQ(Row(MainWindowTexts::kSize()), "");
        EXPECT_EQ(Row(MainWindowTexts::kenclosedfolders()), folders);
        EXPECT_EQ(Row(MainWindowTexts::kenclosedfiles()), files);
        EXPECT_FALSE(CalcText().Visible());
        EXPECT_FALSE(CancelCalcButton().Visible());
        EXPECT_EQ(CalcText().Text(), MainWindowTexts::kNeedUpdate());
        EXPECT_EQ(Probe::Processing(*window).Count(), 1);
    }

    // The Option key held while a computation runs changes no row.
    void ExpectOptionKeyLeftAlone(const char* folders) {
        fw::testing::KeyboardScope option(Qt::AltModifier);
        Probe::CursorTimerTick(*window);
        EXPECT_FALSE(Probe::OptionPressed(*window));
        EXPECT_EQ(Row(MainWindowTexts::kenclosedfolders()), folders);
    }

};

TEST_F(MainWindowInfoTest, ComputesAFolderInTheBackgroundAndCachesIt) {
    const std::int64_t size = MakeTree();
    Open(QStringLiteral("Tree"));
    ASSERT_TRUE(WaitProcessed());

    EXPECT_EQ(Row(MainWindowTexts::kenclosedfolders()), "2 (+ 6 nested folders)");
    EXPECT_EQ(Row(MainWindowTexts::kenclosedfiles()), "1 (+ 8 in nested folders)");
    EXPECT_EQ(item().FoldersLongText, "3 (+ 6 nested folders)");
    EXPECT_EQ(item().FilesLongText, "1 (+ 10 in nested folders)");
    EXPECT_EQ(item().FolderSize, static_cast<double>(size));
    EXPECT_EQ(Row(MainWindowTexts::kSize()), item().FolderSizeText());
    EXPECT_EQ(Row(MainWindowTexts::kWhere()), scratch.Path());
    EXPECT_FALSE(Row(MainWindowTexts::kCreated()).isEmpty());
    EXPECT_EQ(Row(MainWindowTexts::kModified()), item().ModificationDate);
    EXPECT_EQ(FolderInfo().Data.Keys().size(), 9);
    EXPECT_EQ(Probe::Processing(*window).Count(), 1);
    EXPECT_FALSE(Probe::TooManyFolders(*window));

    // Shown again, the item is filled from its cache without a computation.
    FolderInfo().Data = InfoCanvas::Rows();
    Probe::UpdateFolderInfos(*window, true);
    EXPECT_EQ(fw::testing::RunningThreadCount(), 0);
    EXPECT_EQ(Row(MainWindowTexts::kenclosedfiles()), "1 (+ 8 in nested folders)");
    EXPECT_EQ(Row(MainWindowTexts::kSize()), item().FolderSizeText());

    // The table's picture shows the values: it was rebuilt after they came.
    EXPECT_GT(FolderInfo().CachedPicture()->Height(), 60);
    if (const QString path = testsupport::ShotPath(QStringLiteral("main-window-info.png")); !path.isEmpty()) {
        Grab(window->Widget()).save(path);
    }
}

// Each kind of tree through the whole computation, with every figure it
// shows: the first-level counts (the number before the brackets), the visible
// counts that leave out the content of invisible folders, the counts with
// invisible items, the size, and whether the folder holds too many visible
// folders to be recounted on its own.
TEST_F(MainWindowInfoTest, EveryFigureOfEveryKindOfTree) {
    struct Case {
        const char* name;
        // Makes the tree in the folder and returns the size expected: every
        // item but the folders, each object once.
        std::function<std::int64_t(const QString&)> make;
        const char* folders;
        const char* files;
        const char* foldersLong;
        const char* filesLong;
        bool tooMany = false;
        const char* unreadable = "";  // the name of the folders that can't be listed
    };
    const auto folder = [&](const QString& path) {
        EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
        return std::int64_t(0);
    };
    const auto file = [&](const QString& path, const QByteArray& data = QByteArray(3000, 'x')) {
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(data) == data.size()) << path.toStdString();
        out.close();
        return plat::PhysicalFileLength(path);
    };
    const auto symlink = [&](const char* target, const QString& path) {
        EXPECT_EQ(::symlink(target, QFile::encodeName(path).constData()), 0) << path.toStdString();
        return plat::PhysicalFileLength(path);
    };
    const auto manyFolders = [&](const QString& path, int count) {
        for (int i = 0; i < count; ++i) folder(path + QStringLiteral("/n%1").arg(i));
        return std::int64_t(0);
    };

    const std::vector<Case> cases = {
        {"empty", [&](const QString&) { return std::int64_t(0); },
         "0 (+ 0 nested folders)", "0 (+ 0 in nested folders)", "0 (+ 0 nested folders)", "0 (+ 0 in nested folders)"},
        // One file and 2 subfolders, each with 3 folders and 4 files; below
        // the first of these, a chain of 4 folders with a file at its end.
        {"nested", [&](const QString& root) {
             std::int64_t size = file(root + "/file");
             for (int i = 0; i < 2; ++i) {
                 const QString sub = root + QStringLiteral("/sub%1").arg(i);
                 for (int j = 0; j < 3; ++j) folder(sub + QStringLiteral("/in%1").arg(j));
                 for (int j = 0; j < 4; ++j) size += file(sub + QStringLiteral("/f%1").arg(j), QByteArray(9000 * (j + 1), 'y'));
             }
             folder(root + "/sub0/in0/a/b/c/d");
             return size + file(root + "/sub0/in0/a/b/c/d/deep");
         },
         "2 (+ 10 nested folders)", "1 (+ 9 in nested folders)", "2 (+ 10 nested folders)", "1 (+ 9 in nested folders)"},
        // Invisible by a dot and by the folder's list, files and folders, and
        // visible names inside invisible folders.
        {"invisible", [&](const QString& root) {
             std::int64_t size = file(root + "/.dotfile") + file(root + "/listedfile") + file(root + "/shown") +
                                 file(root + "/.hidden", "listedfile\nlisteddir\n");
             folder(root + "/.dotdir/inner");
             size += file(root + "/.dotdir/a") + file(root + "/.dotdir/b") + file(root + "/.dotdir/inner/deep");
             folder(root + "/listeddir/d");
             size += file(root + "/listeddir/c") + file(root + "/listeddir/d/e");
             folder(root + "/open/.z");
             size += file(root + "/open/.hidden", "x\n") + file(root + "/open/x") + file(root + "/open/y") +
                     file(root + "/open/.z/w");
             return size;
         },
         "1 (+ 0 nested folders)", "1 (+ 1 in nested folders)", "3 (+ 3 nested folders)", "4 (+ 9 in nested folders)"},
        // The item itself is invisible: its own content counts as visible.
        {".invisible-item", [&](const QString& root) {
             folder(root + "/sub");
             folder(root + "/.inv/x");
             return file(root + "/v") + file(root + "/sub/w");
         },
         "1 (+ 0 nested folders)", "1 (+ 1 in nested folders)", "2 (+ 1 nested folders)", "1 (+ 1 in nested folders)"},
        // Links are files and never followed; an object with two names adds
        // its size once.
        {"links", [&](const QString& root) {
             std::int64_t size = file(root + "/data", QByteArray(50000, 'z'));
             folder(root + "/sub");
             EXPECT_EQ(::link(QFile::encodeName(root + "/data").constData(), QFile::encodeName(root + "/sub/again").constData()), 0);
             size += symlink("data", root + "/tofile") + symlink("sub", root + "/todir") +
                     symlink("nowhere", root + "/dangling") + symlink("sub", root + "/.lnk");
             return size;
         },
         "1 (+ 0 nested folders)", "4 (+ 1 in nested folders)", "1 (+ 0 nested folders)", "5 (+ 1 in nested folders)"},
        // A folder that can't be listed counts, its content does not.
        {"unreadable", [&](const QString& root) {
             folder(root + "/closed/z");
             folder(root + "/open");
             file(root + "/closed/y");
             folder(root + "/.inv/closed");
             file(root + "/.inv/closed/q");
             return file(root + "/top") + file(root + "/open/x");
         },
         "2 (+ 0 nested folders)", "1 (+ 1 in nested folders)", "3 (+ 1 nested folders)", "1 (+ 1 in nested folders)",
         false, "closed"},
        // More than 300 visible nested folders; the folders inside an
        // invisible one are not among them.
        {"many", [&](const QString& root) { return manyFolders(root + "/top", 301) + manyFolders(root + "/.many", 400); },
         "1 (+ 301 nested folders)", "0 (+ 0 in nested folders)", "2 (+ 701 nested folders)", "0 (+ 0 in nested folders)",
         true},
        {"300", [&](const QString& root) { return manyFolders(root + "/top", 300) + manyFolders(root + "/.many", 400); },
         "1 (+ 300 nested folders)", "0 (+ 0 in nested folders)", "2 (+ 700 nested folders)", "0 (+ 0 in nested folders)"},
    };

    fw::testing::ManualClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = Path(QString::fromLatin1(c.name));
        folder(root);
        const std::int64_t size = c.make(root);
        const UnreadableFolders unreadable(c.unreadable);
        app->sf.clear();
        Open(QString::fromLatin1(c.name));
        ASSERT_TRUE(WaitProcessed());

        EXPECT_EQ(item().FoldersText.toStdString(), c.folders);
        EXPECT_EQ(item().FilesText.toStdString(), c.files);
        EXPECT_EQ(item().FoldersLongText.toStdString(), c.foldersLong);
        EXPECT_EQ(item().FilesLongText.toStdString(), c.filesLong);
        EXPECT_EQ(item().FolderSize, static_cast<double>(size));
        EXPECT_EQ(Probe::TooManyFolders(*window), c.tooMany);
        EXPECT_EQ(Row(MainWindowTexts::kenclosedfolders()).toStdString(), c.folders);
        EXPECT_EQ(Row(MainWindowTexts::kenclosedfiles()).toStdString(), c.files);
        EXPECT_EQ(Row(MainWindowTexts::kSize()), item().FolderSizeText());
        EXPECT_FALSE(CalcText().Visible());
        window->Close();
        window.reset();
    }
}

TEST_F(MainWindowInfoTest, TheWindowStaysResponsiveWhileABigFolderIsCounted) {
    MakeBigTree(QStringLiteral("Big"));
    int ticks = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
    probe.start(0);
    Open(QStringLiteral("Big"));
    const int before = ticks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Probe::Computation(*window) != nullptr; }, 60000));
    ASSERT_TRUE(WaitProcessed());
    EXPECT_GT(ticks, before);  // events kept flowing while the walks ran
    EXPECT_EQ(item().FilesText, "0 (+ 6000 in nested folders)");
    EXPECT_EQ(item().FoldersText, "40 (+ 0 nested folders)");
}

TEST_F(MainWindowInfoTest, CancelButtonStopsTheComputationAfterProgressIsShown) {
    MakeTree();
    MakeBigTree(QStringLiteral("Tree/zbig"));
    fw::testing::ManualClock clock;
    Open(QStringLiteral("Tree"), false);
    EXPECT_EQ(fw::testing::RunningThreadCount(), 0);

    // The computation waits for another one (the test holds the semaphore)
    // for more than 60 ticks, so it shows its progress as soon as it runs.
    ASSERT_TRUE(Probe::Processing(*window).TrySignal());
    Probe::MenuUpdateInfo(*window);
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    EXPECT_FALSE(CalcText().Visible());
    clock.Advance(1100);
    Probe::Processing(*window).Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Probe::Computation(*window) != nullptr; }, 60000));
    EXPECT_TRUE(CalcText().Visible());
    EXPECT_TRUE(CancelCalcButton().Visible());
    EXPECT_EQ(CalcText().Text(), MainWindowTexts::KUpdateSize());
    EXPECT_TRUE(Probe::ShowInfoText(*window));

    fw::testing::Click(CancelCalcButton());
    ASSERT_TRUE(WaitIdle());
    ExpectStoppedAtFirstLevel("3", "1");

    // The next request computes the item again, to the end.
    Probe::MenuUpdateInfo(*window);
    ASSERT_TRUE(WaitProcessed());
    EXPECT_EQ(item().FoldersText, "3 (+ 46 nested folders)");
}

TEST_F(MainWindowInfoTest, ACancelReachesTheRunningComputationNotTheWaitingOne) {
    MakeBigTree(QStringLiteral("Big"));
    Open(QStringLiteral("Big"));
    ASSERT_TRUE(WaitProcessed());
    Probe::MenuUpdateInfo(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Probe::Computation(*window) != nullptr; }, 60000));
    const auto running = Probe::Computation(*window);
    Probe::MenuUpdateInfo(*window);  // waits for the running one
    Probe::CancelCalc(*window);
    EXPECT_TRUE(running->Cancelled());
    ASSERT_TRUE(WaitProcessed());  // the waiting one ran to the end
    EXPECT_EQ(item().FilesText, "0 (+ 6000 in nested folders)");
}

TEST_F(MainWindowInfoTest, AChangeInTheFolderCountsItAgain) {
    MakeTree();
    Open(QStringLiteral("Tree"));
    ASSERT_TRUE(WaitProcessed());
    ASSERT_EQ(item().FilesText, "1 (+ 8 in nested folders)");

    MakeFile(Path(QStringLiteral("Tree/new")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item().FilesText == "2 (+ 8 in nested folders)"; }, 60000));
    ASSERT_TRUE(WaitProcessed());
    EXPECT_EQ(Row(MainWindowTexts::kenclosedfiles()), "2 (+ 8 in nested folders)");
}

TEST_F(MainWindowInfoTest, TriangleOpensAndClosesThePanel) {
    MakeTree();
    Open(QStringLiteral("Tree"));
    ASSERT_TRUE(WaitProcessed());
    EXPECT_EQ(Hideandshow().Text(), MainWindowTexts::kHideinfolabel());
    EXPECT_TRUE(InfoGroup().Visible());

    fw::testing::Click(InfoTriangle());
    EXPECT_FALSE(InfoTriangle().Value());
    EXPECT_EQ(Hideandshow().Text(), MainWindowTexts::kShowinfolabel());
    EXPECT_FALSE(InfoGroup().Visible());

    // Item Info opens it again and fills it from the cache.
    FolderInfo().Data = InfoCanvas::Rows();
    EXPECT_FALSE(Probe::MenuGetInfo(*window));
    EXPECT_TRUE(InfoTriangle().Value());
    EXPECT_EQ(Hideandshow().Text(), MainWindowTexts::kHideinfolabel());
    EXPECT_TRUE(InfoGroup().Visible());
    EXPECT_EQ(Row(MainWindowTexts::kenclosedfolders()), "2 (+ 6 nested folders)");
    EXPECT_EQ(fw::testing::RunningThreadCount(), 0);
}

TEST_F(MainWindowInfoTest, ClosingThePanelCancelsAndReopeningComputesAgain) {
    MakeBigTree(QStringLiteral("Big"));
    Open(QStringLiteral("Big"));
    // The selection and the activation each asked for a computation; once
    // they are done, one more runs alone.
    ASSERT_TRUE(WaitProcessed());
    Probe::MenuUpdateInfo(*window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Probe::Computation(*window) != nullptr; }, 60000));
    fw::testing::Click(InfoTriangle());
    EXPECT_FALSE(InfoGroup().Visible());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Probe::Computation(*window), nullptr);
    EXPECT_FALSE(item().InfoProcessed());

    fw::testing::Click(InfoTriangle());
    ASSERT_TRUE(WaitProcessed());
    EXPECT_EQ(Row(MainWindowTexts::kenclosedfiles()), "0 (+ 6000 in nested folders)");
}

TEST_F(MainWindowInfoTest, OptionKeyShowsTheCountsWithInvisibleItems) {
    MakeTree();
    // The computation takes no time on this clock, however slow the machine
    // (a sanitized build, a loaded one): it never shows its "takes long" text.
    fw::testing::ManualClock clock;
    Open(QStringLiteral("Tree"));
    ASSERT_TRUE(WaitProcessed());
    {
        fw::testing::KeyboardScope option(Qt::AltModifier);
        Probe::CursorTimerTick(*window);
        EXPECT_TRUE(Probe::OptionPressed(*window));
        EXPECT_EQ(Row(MainWindowTexts::kenclosedfolders()), "3 (+ 6 nested folders)");
        EXPECT_EQ(Row(MainWindowTexts::kenclosedfiles()), "1 (+ 10 in nested folders)");
        EXPECT_TRUE(CalcText().Visible());
        EXPECT_EQ(CalcText().Text(), MainWindowTexts::kInvisibleIncluded());

        // Closed and opened again with Option held, the panel is filled from
        // the cache with the counts that include invisible items.
        fw::testing::Click(InfoTriangle());
        fw::testing::Click(InfoTriangle());
        ASSERT_TRUE(InfoGroup().Visible());
        EXPECT_EQ(fw::testing::RunningThreadCount(), 0) << "nothing is counted again";
        EXPECT_EQ(Row(MainWindowTexts::kenclosedfolders()), "3 (+ 6 nested folders)");
        EXPECT_EQ(Row(MainWindowTexts::kenclosedfiles()), "1 (+ 10 in nested folders)");
    }
    Probe::CursorTimerTick(*window);
    EXPECT_FALSE(Probe::OptionPressed(*window));
    EXPECT_EQ(Row(MainWindowTexts::kenclosedfolders()), "2 (+ 6 nested folders)");
    EXPECT_FALSE(CalcText().Visible());
}

TEST_F(MainWindowInfoTest, MoreThan300NestedFoldersAreNotRecountedOnRefresh) {
    // Only the folder count may bring up the status line, not a slow machine.
    fw::testing::ManualClock clock;
    for (const int nested : {300, 301}) {
        SCOPED_TRACE(nested);
        const QString name = QStringLiteral("Many%1").arg(nested);
        for (int i = 0; i < nested; ++i) MakeFolder(Path(name) + QStringLiteral("/top/n%1").arg(i));
        app->sf.clear();
        Open(name);
        ASSERT_TRUE(WaitProcessed());
        EXPECT_EQ(Probe::TooManyFolders(*window), nested > 300);
        EXPECT_EQ(item().FoldersText, QStringLiteral("1 (+ %1 nested folders)").arg(nested));

        // The refresh re-reads a normal folder (from its cache) but leaves one
        // with too many folders alone and only shows the status line.
        FolderInfo().Data = InfoCanvas::Rows();
        Probe::RefreshWin(*window);
        EXPECT_EQ(FolderInfo().Data.Count(), nested > 300 ? 0 : 9);
        EXPECT_EQ(CalcText().Visible(), nested > 300);
        EXPECT_EQ(Probe::ShowInfoText(*window), nested > 300);
        if (nested > 300) {
            // Option adds its line above the one that stays.
            {
                fw::testing::KeyboardScope option(Qt::AltModifier);
                Probe::CursorTimerTick(*window);
                EXPECT_TRUE(CalcText().Visible());
                EXPECT_EQ(CalcText().Text(), MainWindowTexts::kInvisibleIncluded() + QLatin1Char('\n') + MainWindowTexts::kNeedUpdate());
            }
            Probe::CursorTimerTick(*window);
            EXPECT_TRUE(CalcText().Visible());
            EXPECT_EQ(CalcText().Text(), MainWindowTexts::kNeedUpdate());
        }
        ASSERT_TRUE(WaitIdle());
        window->Close();
        window.reset();
    }
}

TEST_F(MainWindowInfoTest, AComputationWhoseItemWasDeselectedWhileItWaitedDoesNothing) {
    MakeTree();
    Open(QStringLiteral("Tree"), false);
    ASSERT_TRUE(Probe::Processing(*window).TrySignal());
    Probe::MenuUpdateInfo(*window);
    ASSERT_TRUE(fw::testing::RunThreadsUntilIdle());
    Probe::Current(*window) = std::make_shared<Veilnest>(nullptr);
    Probe::UpdateFolderInfos(*window, false);
    ASSERT_EQ(Probe::File(*window), nullptr);
    Probe::Processing(*window).Release();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(FolderInfo().Data.Count(), 6);
    EXPECT_EQ(Probe::Processing(*window).Count(), 1);
}

TEST_F(MainWindowInfoTest, AFileIsNeverMarkedProcessed) {
    MakeFile(Path(QStringLiteral("note.txt")), 20000);
    Open(QStringLiteral("note.txt"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(item().InfoProcessed());
    EXPECT_EQ(FolderInfo().Data.Keys().size(), 6);
    EXPECT_EQ(item().FolderSize, static_cast<double>(plat::PhysicalFileLength(Path(QStringLiteral("note.txt")))));
    EXPECT_EQ(Row(MainWindowTexts::kSize()), item().FolderSizeText());
    Probe::UpdateFolderInfos(*window, true);
    EXPECT_EQ(fw::testing::RunningThreadCount(), 1);  // computed again
    ASSERT_TRUE(WaitIdle());
}

TEST_F(MainWindowInfoTest, ABirthTimeOfZeroIsNoDateAndLeavesTheCreatedRowEmpty) {
    MakeFile(Path(QStringLiteral("note.txt")));
    const UnknownBirthTime unknown(Path(QStringLiteral("note.txt")));
    EXPECT_EQ(fw::FolderItem::FromPath(Path(QStringLiteral("note.txt")))->CreationDate().TotalSeconds(), 0);

    Open(QStringLiteral("note.txt"), false);
    item().CreationDate = QStringLiteral("known before");
    Probe::MenuUpdateInfo(*window);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Row(MainWindowTexts::kCreated()), "");
    EXPECT_EQ(item().CreationDate, "known before") << "the cache keeps what it knew";
    EXPECT_FALSE(Row(MainWindowTexts::kModified()).isEmpty());
    EXPECT_EQ(Row(MainWindowTexts::kModified()), item().ModificationDate);
}

// While the first-level count runs, the computation is already the running
// one: a cancel reaches it, the Option key does not rewrite its rows and an
// activation does not start another computation.
TEST_F(MainWindowInfoTest, TheFirstLevelCountIsSeenAsTheRunningComputation) {
    MakeTree();
    MakeFile(Path(QStringLiteral("Tree/held")));
    fw::testing::ManualClock clock;
    Open(QStringLiteral("Tree"));
    ASSERT_TRUE(WaitProcessed());

    HeldStat hold("held");
    StartLateComputation(clock, hold);

    ExpectOptionKeyLeftAlone("");
    Probe::RefreshWin(*window);
    EXPECT_EQ(fw::testing::RunningThreadCount(), 1);

    fw::testing::Click(CancelCalcButton());
    EXPECT_TRUE(Probe::Computation(*window)->Cancelled());
    hold.Release();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Probe::Computation(*window), nullptr);
    EXPECT_FALSE(item().InfoProcessed());
    EXPECT_EQ(Row(MainWindowTexts::kSize()), "") << "no pass started";
    EXPECT_EQ(Row(MainWindowTexts::kenclosedfolders()), "2") << "the first-level counts, whole";
    EXPECT_EQ(Row(MainWindowTexts::kenclosedfiles()), "2");
    EXPECT_FALSE(CalcText().Visible());
}

// A cancel while the tree below the folder is walked: the first-level counts
// stay, nothing of the walk is written, and the next request counts again.
TEST_F(MainWindowInfoTest, ACancelDuringTheWalkLeavesTheFirstLevelCounts) {
    MakeTree();
    MakeFile(Path(QStringLiteral("Tree/sub1/held")));
    fw::testing::ManualClock clock;
    Open(QStringLiteral("Tree"));
    ASSERT_TRUE(WaitProcessed());
    const QString longFolders = item().FoldersLongText;

    HeldStat hold("held");
    StartLateComputation(clock, hold);
    // The walk is held below the first level; the computation shows the
    // first-level counts once it has seen that level done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Row(MainWindowTexts::kenclosedfiles()) == "1"; }, 60000))
        << "the first-level counts show while the walk runs";
    EXPECT_EQ(Row(MainWindowTexts::kenclosedfolders()), "2");
    EXPECT_EQ(Row(MainWindowTexts::kSize()), "");
    ExpectOptionKeyLeftAlone("2");

    fw::testing::Click(CancelCalcButton());
    EXPECT_TRUE(Probe::Computation(*window)->Cancelled());
    hold.Release();
    ASSERT_TRUE(WaitIdle());
    ExpectStoppedAtFirstLevel("2", "1");
    EXPECT_EQ(item().FoldersText, "2");
    EXPECT_EQ(item().FoldersLongText, longFolders) << "the cancelled walk wrote nothing";

    Probe::MenuUpdateInfo(*window);
    ASSERT_TRUE(WaitProcessed());
    EXPECT_EQ(Row(MainWindowTexts::kenclosedfolders()), "2 (+ 6 nested folders)");
    EXPECT_EQ(Row(MainWindowTexts::kenclosedfiles()), "1 (+ 9 in nested folders)");
    EXPECT_EQ(Row(MainWindowTexts::kSize()), item().FolderSizeText());
}

// A walk that runs past a second brings up the progress and its cancel
// button while it runs, not only once it has ended.
TEST_F(MainWindowInfoTest, AWalkThatTakesLongShowsItsProgressWhileItRuns) {
    MakeTree();
    MakeFile(Path(QStringLiteral("Tree/sub1/held")));
    fw::testing::ManualClock clock;
    Open(QStringLiteral("Tree"));
    ASSERT_TRUE(WaitProcessed());

    HeldStat hold("held");
    Probe::MenuUpdateInfo(*window);
    ASSERT_TRUE(hold.WaitHeld());
    EXPECT_FALSE(CancelCalcButton().Visible());
    clock.Advance(1100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CancelCalcButton().Visible(); }, 60000));
    EXPECT_TRUE(CalcText().Visible());
    EXPECT_EQ(CalcText().Text(), MainWindowTexts::KUpdateSize());

    hold.Release();
    ASSERT_TRUE(WaitProcessed());
    EXPECT_FALSE(CancelCalcButton().Visible());
    EXPECT_FALSE(CalcText().Visible());
    EXPECT_TRUE(Probe::ShowInfoText(*window));
    EXPECT_EQ(item().FilesText, "1 (+ 9 in nested folders)");
}

TEST_F(MainWindowInfoTest, ASelectionMadeDuringTheComputationKeepsItsOwnInfo) {
    MakeBigTree(QStringLiteral("Big"));
    MakeFile(Path(QStringLiteral("other.txt")));
    Open(QStringLiteral("Big"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Probe::Computation(*window) != nullptr; }, 60000));
    const auto big = Probe::Current(*window);
    // Another item becomes current while the folder is counted.
    Probe::Current(*window) = std::make_shared<Veilnest>(fw::FolderItem::FromPath(Path(QStringLiteral("other.txt"))));
    Probe::UpdateFolderInfos(*window, false);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Probe::Current(*window)->FoldersText.isEmpty());
    EXPECT_EQ(big->FilesText, "0 (+ 6000 in nested folders)");
    EXPECT_TRUE(big->InfoProcessed());
}

// A folder still being counted, another item shown from its stored info,
// then the folder again: the table never mixes the two items' rows.
TEST_F(MainWindowInfoTest, AnItemShownAgainWhileStillCountedNeverShowsAnotherItemsRows) {
    MakeBigTree(QStringLiteral("Big"));
    Open(QStringLiteral("Big"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Probe::Computation(*window) != nullptr; }, 60000));
    const auto big = Probe::Current(*window);

    MakeFolder(Path(QStringLiteral("Counted")));
    auto stored = std::make_shared<Veilnest>(fw::FolderItem::FromPath(Path(QStringLiteral("Counted"))));
    stored->SetInfoProcessed(true);
    stored->FolderPath = QStringLiteral("/somewhere/else");
    stored->CreationDate = QStringLiteral("long ago");
    Probe::Current(*window) = stored;
    Probe::UpdateFolderInfos(*window, true);
    ASSERT_EQ(Row(MainWindowTexts::kWhere()), "/somewhere/else");

    Probe::Current(*window) = big;
    Probe::UpdateFolderInfos(*window, true);
    EXPECT_NE(Row(MainWindowTexts::kWhere()), "/somewhere/else");
    EXPECT_NE(Row(MainWindowTexts::kCreated()), "long ago");
    bool mixed = false;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        mixed = mixed || Row(MainWindowTexts::kWhere()) == "/somewhere/else" || Row(MainWindowTexts::kCreated()) == "long ago";
        return fw::testing::RunningThreadCount() == 0 && Probe::Computation(*window) == nullptr;
    }, 60000));
    EXPECT_FALSE(mixed);
    EXPECT_EQ(Row(MainWindowTexts::kWhere()), scratch.Path());
    EXPECT_EQ(Row(MainWindowTexts::kenclosedfiles()), "0 (+ 6000 in nested folders)");
}

}  // namespace

// The table's width depends on whether its scroll bar shows, and its height
// (the values wrap) on its width: however the window loses the focus and gets
// it back, to another window of ours or to another program's, the table
// comes back as it was, with the bar exactly when the rows overflow.
TEST_F(MainWindowInfoTest, TheTableKeepsItsLayoutWhenTheWindowLosesAndRegainsTheFocus) {
    fw::testing::ManualClock clock;
    ASSERT_NO_FATAL_FAILURE(OpenAnItemWhosePlaceWraps());

    struct Layout {
        int tableWidth;
        bool bar;
        QImage pixels;
    };
    const auto layout = [&] {
        QApplication::processEvents();
        return Layout{FolderInfo().Width(), CanvasScrollBar1().Visible(), Grab(InfoGroup().Widget())};
    };
    const auto expectConsistent = [&](const char* when) {
        EXPECT_EQ(CanvasScrollBar1().Visible(), FolderInfo().scHeight > FolderInfo().Height()) << when;
        EXPECT_EQ(FolderInfo().CachedPicture()->Width(), FolderInfo().Width()) << when;
    };
    expectConsistent("after the computation");
    const Layout before = layout();
    ASSERT_GT(FolderInfo().scHeight, FolderInfo().Height()) << "the rows overflow the table";
    if (const QString path = testsupport::ShotPath(QStringLiteral("main-window-info-overflow.png")); !path.isEmpty()) {
        Grab(window->Widget()).save(path);
    }

    const auto ours = [&] {
        auto other = std::make_shared<RecordingMenuWindow>(QStringLiteral("Other"));
        ShowActive(*other);
        other->Close();
    };
    const auto foreign = [&] {
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 60000));
    };
    const struct {
        const char* name;
        std::function<void()> away;
    } cases[] = {{"another window of ours", ours}, {"another program's window", foreign}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.away();
        ASSERT_FALSE(window->Widget()->isActiveWindow());
        ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
        ASSERT_TRUE(WaitIdle());
        const Layout after = layout();
        expectConsistent(c.name);
        EXPECT_EQ(after.tableWidth, before.tableWidth);
        EXPECT_EQ(after.bar, before.bar);
        EXPECT_TRUE(after.pixels == before.pixels) << "the panel looks as it did";
    }
}

// The table's width follows its scroll bar, which comes and goes as the window
// is made shorter or taller: after each resize the table is wrapped for the
// room it has, its values 8 pixels clear of the bar, as its next rendering
// (the window's next activation) would lay it out.
TEST_F(MainWindowInfoTest, AfterAResizeTheTableIsWrappedForTheRoomItHas) {
    fw::testing::ManualClock clock;
    ASSERT_NO_FATAL_FAILURE(OpenAnItemWhosePlaceWraps());
    ASSERT_TRUE(CanvasScrollBar1().Visible()) << "the rows overflow the table at the window's first size";

    // Resized as the user's drag does, by the window system.
    const auto resizeBy = [&](int dh) {
        QWidget* widget = window->Widget();
        const int height = window->Height() + dh;
        widget->resize(widget->width(), widget->height() + dh);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Height() == height; }, 60000));
        QApplication::processEvents();
    };
    const auto expectFitted = [&](bool bar) {
        const InfoCanvas& table = FolderInfo();
        EXPECT_EQ(CanvasScrollBar1().Visible(), bar);
        EXPECT_EQ(table.scHeight > table.Height(), bar) << "the bar shows exactly while the rows overflow";
        EXPECT_EQ(table.CachedPicture()->Width(), table.Width()) << "rendered at the width it is shown at";
        const QImage pixels = Grab(table.Widget());
        const QRgb background = pixels.pixel(pixels.width() - 1, 0);
        // Ink, not the faint edge of a glyph's smoothing. A glyph's ink may
        // reach a pixel past its advance (an "r" or a "/" where a long path is
        // broken, depending on the random temporary path), so the margin kept
        // clear starts a pixel inside the 8 the layout leaves.
        const auto ink = [&](QRgb pixel) { return qGray(background) - qGray(pixel) > 48; };
        int inMargin = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = pixels.width() - 7; x < pixels.width(); ++x) inMargin += ink(pixels.pixel(x, y));
        }
        EXPECT_EQ(inMargin, 0) << "no value runs into the last pixels, beside the bar";
    };

    ASSERT_NO_FATAL_FAILURE(resizeBy(400));
    {
        SCOPED_TRACE("taller: the rows fit and the bar goes");
        expectFitted(false);
    }
    // Drawn afresh at this size, as a refresh of the item draws it.
    Probe::UpdateFolderInfos(*window, false);
    ASSERT_TRUE(WaitIdle());
    ASSERT_FALSE(CanvasScrollBar1().Visible());
    ASSERT_NO_FATAL_FAILURE(resizeBy(-400));
    {
        SCOPED_TRACE("shorter again: the bar comes back");
        expectFitted(true);
    }
}
