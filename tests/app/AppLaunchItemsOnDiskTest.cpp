// What a launch and a quit do to the listed items on disk when nobody asks
// for a change: nothing. The catalog's stored state is what the items were
// at the last save; the user may have shown or hidden them since with a file
// manager, and the list must then show the items as they are.
#include "support/ShellTestSupport.h"

#include "app/App.h"
#include "controls/ButtonList.h"
#include "framework/core/CriticalSection.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowTexts.h"
#include "model/FoldersCatalog.h"
#include "model/FoldersCatalogTexts.h"
#include "model/LaunchPassword.h"
#include "model/Veilnest.h"
#include "platform/PreferenceDomain.h"
#include "support/MainWindowFixture.h"
#include "support/DranulPrefsTestFiles.h"
#include "support/MainWindowProbe.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <string>

namespace {

QString NameOf(int i) { return QStringLiteral("item%1").arg(i, 3, 10, QLatin1Char('0')); }

class AppLaunchItemsOnDiskTest : public LaunchTest {
protected:
    // `count` folders, hidden (a leading dot and a line in .hidden) or shown.
    void MakeItems(int count, bool hidden) {
        mCount = count;
        for (int i = 0; i < count; ++i) ASSERT_TRUE(QDir().mkpath(mFolder->FilePath(NameOf(i))));
        if (hidden) {
            ASSERT_NO_FATAL_FAILURE(HideOutside());
        }
    }
    // A catalog of the items as they are now, as the quit of an earlier run leaves it.
    void WriteCatalog(const QString& password = {}) {
        App writer;
        for (int i = 0; i < mCount; ++i) {
            const QString name = QFileInfo::exists(mFolder->FilePath(NameOf(i))) ? NameOf(i) : u'.' + NameOf(i);
            writer.sf.push_back(std::make_shared<Veilnest>(fw::FolderItem::FromPath(mFolder->FilePath(name))));
        }
        writer.RequirePassword = !password.isEmpty();
        writer.Password = password.isEmpty() ? QString() : LaunchPassword::Hash(password);
        ASSERT_TRUE(FoldersManagement::SetFoldersInfo());
    }
    // Item `n`'s title in the catalog file becomes `title`, which its check
    // doesn't vouch for: the launch finds the item anew and names it.
    static void DamageTitle(int n, const char* title) {
        const QString catalog = FoldersManagement::GetFolderInfoCatalog()->NativePath();
        auto [section, records] = kvfile::recordsOf(kvfile::load(catalog));
        const QByteArray key = "KeyFolderTitle" + QByteArray::number(n);
        const auto record = std::find_if(records.begin(), records.end(),
                                         [&](const kvfile::Record& r) { return r.key == key; });
        ASSERT_NE(record, records.end());
        record->bytes = kvfile::recString(key.constData(), title);
        kvfile::save(catalog, kvfile::fileOf(section, records));
    }
    // The catalog file's bytes as they are now.
    static QByteArray CatalogBytes() {
        QFile file(FoldersManagement::GetFolderInfoCatalog()->NativePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no catalog>");
    }
    // What a file manager does: the dot and the line go on or come off together.
    void HideOutside() {
        QByteArray lines;
        for (int i = 0; i < mCount; ++i) {
            ASSERT_TRUE(QDir(mFolder->Path()).rename(NameOf(i), u'.' + NameOf(i)));
            lines += '.' + NameOf(i).toUtf8() + '\n';
        }
        QFile list(mFolder->FilePath(QStringLiteral(".hidden")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(lines);
    }
    void ShowOutside() {
        for (int i = 0; i < mCount; ++i) ASSERT_TRUE(QDir(mFolder->Path()).rename(u'.' + NameOf(i), NameOf(i)));
        ASSERT_TRUE(QFile::remove(mFolder->FilePath(QStringLiteral(".hidden"))));
    }

    // Every name in the items' folder and the bytes of its .hidden list.
    std::string DiskState() const {
        QStringList names = QDir(mFolder->Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                           QDir::Name);
        QFile list(mFolder->FilePath(QStringLiteral(".hidden")));
        const QByteArray lines = list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray("<none>");
        return (names.join(u' ') + QStringLiteral("\n.hidden:\n") + QString::fromUtf8(lines)).toStdString();
    }

    // The items neither shown nor hidden whole: a dot without its line, or a
    // line without its dot.
    QStringList HalfHidden() const {
        QFile list(mFolder->FilePath(QStringLiteral(".hidden")));
        const QList<QByteArray> lines = list.open(QIODevice::ReadOnly) ? list.readAll().split('\n') : QList<QByteArray>();
        QStringList half;
        for (int i = 0; i < mCount; ++i) {
            const bool dotted = QFileInfo::exists(mFolder->FilePath(u'.' + NameOf(i)));
            const bool listed = lines.contains('.' + NameOf(i).toUtf8()) || lines.contains(NameOf(i).toUtf8());
            if (dotted != listed) half << NameOf(i);
        }
        return half;
    }
    int CountShown() const {
        int shown = 0;
        for (int i = 0; i < mCount; ++i) shown += QFileInfo::exists(mFolder->FilePath(NameOf(i))) ? 1 : 0;
        return shown;
    }

    ButtonList& FoldersList() const { return testsupport::ControlNamed<ButtonList>(*app->MainWin(), "FoldersList"); }

    void Launch() {
        app = std::make_unique<App>();
        app->Open();
        ASSERT_NE(app->MainWin(), nullptr);
        ASSERT_TRUE(app->MainWin()->Visible());
        app->MainWin()->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->MainWin()->Widget()));
    }

    static void WriteSettings(bool visibleAtOpen) {
        plat::PreferenceDomain settings(QStringLiteral("Dranul"), QStringLiteral("Veilnest"));
        settings.SetBoolean(QStringLiteral("AllVisibleAtOpen"), visibleAtOpen);
        settings.SetBoolean(QStringLiteral("AllInvisibleAtQuit"), false);
        ASSERT_TRUE(settings.Sync());
    }

    // The items' folder, made anew for each case.
    std::unique_ptr<testsupport::ScratchFolder> mFolder = std::make_unique<testsupport::ScratchFolder>();
    int mCount = 0;
};

}  // namespace

// The catalog says one thing and the disk, changed by the user outside the
// program, the other. With neither launch nor quit option, the launch and the
// quit leave every name and every .hidden byte as they were, and the list
// shows the items as they are on disk.
TEST_F(AppLaunchItemsOnDiskTest, AnIdleLaunchAndQuitChangeNoItemWhateverTheCatalogSays) {
    constexpr int kItems = 123;
    const struct {
        const char* what;
        bool listedHidden;
    } cases[] = {{"listed hidden, shown outside since", true}, {"listed shown, hidden outside since", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TemporaryHome caseHome;
        mFolder = std::make_unique<testsupport::ScratchFolder>();
        ASSERT_NO_FATAL_FAILURE(MakeItems(kItems, c.listedHidden));
        ASSERT_NO_FATAL_FAILURE(WriteCatalog());
        ASSERT_NO_FATAL_FAILURE(WriteSettings(false));
        if (c.listedHidden) {
            ASSERT_NO_FATAL_FAILURE(ShowOutside());
        } else {
            ASSERT_NO_FATAL_FAILURE(HideOutside());
        }
        const std::string before = DiskState();

        ASSERT_NO_FATAL_FAILURE(Launch());
        QTest::qWait(50);  // whatever the activation set going
        EXPECT_EQ(DiskState(), before) << "changed by the launch";
        ASSERT_EQ(FoldersList().ListCount(), kItems);
        const QString onDisk =
            c.listedHidden ? MainWindowTexts::kListStatusVisible() : MainWindowTexts::kListStatusInvisible();
        QStringList otherwise;
        for (int row = 0; row < kItems; ++row) {
            EXPECT_EQ(FoldersList().Cell(row, 0).toStdString(), NameOf(row).toStdString());
            if (FoldersList().Cell(row, 1) != onDisk) otherwise << NameOf(row);
        }
        EXPECT_TRUE(otherwise.isEmpty()) << "rows showing the catalog's state: " << otherwise.join(u' ').toStdString();

        EXPECT_TRUE(app->Quit());
        EXPECT_EQ(app->MainWin(), nullptr);
        EXPECT_EQ(DiskState(), before) << "changed by the quit";
        app.reset();
    }
}

// An item gone from disk, at the head of the list: the rows after it still
// look for their items and show them as they are, not as the catalog
// remembered them.
TEST_F(AppLaunchItemsOnDiskTest, RowsAfterAMissingItemShowTheirItemsAsTheyAre) {
    constexpr int kItems = 12;
    ASSERT_NO_FATAL_FAILURE(MakeItems(kItems, true));
    ASSERT_NO_FATAL_FAILURE(WriteCatalog());  // listed hidden...
    ASSERT_NO_FATAL_FAILURE(ShowOutside());   // ...and shown since
    ASSERT_TRUE(QDir(mFolder->FilePath(NameOf(0))).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(WriteSettings(false));

    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_EQ(FoldersList().ListCount(), kItems);
    EXPECT_EQ(FoldersList().Cell(0, 1), MainWindowTexts::kListStatusInvisible()) << "the missing item as listed";
    QStringList otherwise;
    for (int row = 1; row < kItems; ++row) {
        if (FoldersList().Cell(row, 1) != MainWindowTexts::kListStatusVisible()) otherwise << NameOf(row);
    }
    EXPECT_TRUE(otherwise.isEmpty()) << "rows showing the catalog's state: " << otherwise.join(u' ').toStdString();
    EXPECT_TRUE(app->Quit());
    app.reset();
}

// A termination signal in the middle of the launch's show-all stops it
// between two items: every item is left shown or hidden whole, with its dot
// and its line together, whatever state the catalog remembered.
TEST_F(AppLaunchItemsOnDiskTest, ASignalDuringTheShowAllOfTheLaunchLeavesNoItemHalfHidden) {
    constexpr int kItems = 300;
    ASSERT_NO_FATAL_FAILURE(MakeItems(kItems, false));
    ASSERT_NO_FATAL_FAILURE(WriteCatalog());  // listed shown...
    ASSERT_NO_FATAL_FAILURE(HideOutside());   // ...and hidden since
    ASSERT_NO_FATAL_FAILURE(WriteSettings(true));

    bool signalled = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const std::shared_ptr<MainWindow> main = app ? app->MainWin() : nullptr;
        if (signalled || !main || !MainWindowProbe::Busy(*main).IsHeld() || CountShown() == 0) return;
        signalled = true;
        app->QuitUnattended();
    });
    watch.start(1);
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->QuitRequested() && app->MainWin() == nullptr; }, 60000))
        << "the show-all ran to its end before the signal";
    ASSERT_TRUE(signalled);
    const int shown = CountShown();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, kItems) << "the show-all went on after the signal";
    EXPECT_EQ(HalfHidden().join(u' ').toStdString(), "");
}

// One item's record damaged in the file: the launch lists every item, tells
// the user which one was damaged as it tells of a catalog it set aside, and
// keeps nothing aside; the quit saves sound records.
TEST_F(AppLaunchItemsOnDiskTest, TheLaunchNamesAnItemWhoseRecordWasDamagedAndListsThemAll) {
    ASSERT_NO_FATAL_FAILURE(MakeItems(3, false));
    ASSERT_NO_FATAL_FAILURE(WriteCatalog());
    const QString catalog = FoldersManagement::GetFolderInfoCatalog()->NativePath();
    ASSERT_NO_FATAL_FAILURE(DamageTitle(2, "itel001"));  // one bit off "item001"

    QStringList texts;
    fw::testing::ResetModalCount();
    fw::testing::AnswerNextModal([&texts](fw::testing::Modal& modal) {
        texts = modal.Texts();
        EXPECT_TRUE(modal.Click("OK"));
    });
    ASSERT_NO_FATAL_FAILURE(Launch());
    EXPECT_EQ(fw::testing::ModalCount(), 1);
    const QString shown = texts.join(u'\n');
    EXPECT_TRUE(shown.contains(FoldersCatalogTexts::kDamagedItemFound().arg(FoldersCatalogTexts::kQuoted().arg(NameOf(1)))))
        << shown.toStdString();
    EXPECT_FALSE(app->CatalogLoadFailed);
    ASSERT_EQ(FoldersList().ListCount(), 3);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(FoldersList().Cell(row, 0).toStdString(), NameOf(row).toStdString());
    EXPECT_TRUE(QDir(QFileInfo(catalog).absolutePath()).entryList({QStringLiteral("*.damaged-*")}).isEmpty());

    EXPECT_TRUE(app->Quit());
    app.reset();
    App next;
    EXPECT_FALSE(FoldersManagement::GetFoldersInfo());
    ASSERT_EQ(next.sf.size(), 3u);
    EXPECT_EQ(next.sf[1]->FolderTitle().toStdString(), NameOf(1).toStdString());
}

// While the launch asks for the password, nothing of the list shows before
// it was given: the damaged item is named once the prompt has accepted, and
// a refused prompt names nothing and writes nothing.
TEST_F(AppLaunchItemsOnDiskTest, ADamagedItemIsNamedOnlyOnceThePasswordWasGiven) {
    ASSERT_NO_FATAL_FAILURE(MakeItems(3, false));
    // Every text of every window on screen, titles included.
    const auto onScreen = [] {
        QStringList texts;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            texts << window->windowTitle() << fw::testing::Modal{window}.Texts();
        }
        return texts.join(u'\n');
    };
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given ? "the password given" : "the prompt cancelled");
        ASSERT_NO_FATAL_FAILURE(WriteCatalog(QStringLiteral("sesame")));
        ASSERT_NO_FATAL_FAILURE(DamageTitle(2, "itel001"));
        const QByteArray bytes = CatalogBytes();

        fw::testing::ResetModalCount();
        QString atThePrompt = QStringLiteral("<no prompt>");
        int modalsBeforeThePrompt = -1;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            modalsBeforeThePrompt = fw::testing::ModalCount() - 1;
            atThePrompt = onScreen();
            auto* field = modal.widget->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            if (given) QTest::keyClicks(field, QStringLiteral("sesame"));
            EXPECT_TRUE(modal.Click(given ? QStringLiteral("OK") : QStringLiteral("Cancel")));
        });
        QString message = QStringLiteral("<none>");
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            message = modal.Texts().join(u'\n');
            EXPECT_TRUE(modal.Click("OK"));
        });
        app = std::make_unique<App>();
        app->Open();

        EXPECT_EQ(modalsBeforeThePrompt, 0);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(atThePrompt.contains(NameOf(i))) << atThePrompt.toStdString();
        EXPECT_FALSE(atThePrompt.contains(QStringLiteral("itel001"))) << atThePrompt.toStdString();
        if (given) {
            EXPECT_TRUE(message.contains(FoldersCatalogTexts::kDamagedItemFound().arg(FoldersCatalogTexts::kQuoted().arg(NameOf(1)))))
                << message.toStdString();
            ASSERT_TRUE(app->MainWin()->Visible());
            EXPECT_EQ(FoldersList().ListCount(), 3);
            app->Kill = true;  // the teardown of this case writes nothing
            app->MainWin()->Close();
        } else {
            EXPECT_EQ(message.toStdString(), "<none>");
            fw::testing::ClearModalAnswers();
            EXPECT_TRUE(app->Kill);
            EXPECT_FALSE(app->MainWin()->Visible());
            EXPECT_EQ(CatalogBytes(), bytes) << "a refused launch writes nothing";
        }
        app.reset();
    }
}

// A logout (or a termination signal) while the message naming a damaged
// item is up, after the password was given: the launch stops there. The
// message closes unanswered, no window shows afterwards and the catalog is
// left as it was.
TEST_F(AppLaunchItemsOnDiskTest, AQuitDuringTheDamagedItemsMessageAfterThePasswordStopsTheLaunch) {
    ASSERT_NO_FATAL_FAILURE(MakeItems(3, false));
    ASSERT_NO_FATAL_FAILURE(WriteCatalog(QStringLiteral("sesame")));
    ASSERT_NO_FATAL_FAILURE(DamageTitle(2, "itel001"));
    const QByteArray bytes = CatalogBytes();

    fw::testing::ResetModalCount();
    fw::testing::AnswerNextModal([](fw::testing::Modal& modal) {
        auto* field = modal.widget->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, QStringLiteral("sesame"));
        EXPECT_TRUE(modal.Click(QStringLiteral("OK")));
    });
    QString message = QStringLiteral("<none>");
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        message = modal.Texts().join(u'\n');
        app->QuitUnattended();
    });
    app = std::make_unique<App>();
    app->Open();

    EXPECT_TRUE(message.contains(FoldersCatalogTexts::kDamagedItemFound().arg(FoldersCatalogTexts::kQuoted().arg(NameOf(1)))))
        << message.toStdString();
    EXPECT_EQ(fw::testing::ModalCount(), 2) << "something was shown after the quit";
    EXPECT_TRUE(app->Kill);
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_FALSE(app->Launched);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(window->isVisible()) << window->windowTitle().toStdString() << " shows after the quit";
    }
    EXPECT_EQ(CatalogBytes(), bytes) << "the stopped launch wrote the catalog";
    app.reset();
}
