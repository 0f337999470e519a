#include "support/ControlsTestSupport.h"
#include "support/DesktopKeys.h"

#include "controls/ChooseFolderItems.h"
#include "framework/core/Application.h"
#include "framework/core/Exceptions.h"
#include "framework/ui/Keyboard.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QScopeGuard>

#include <unistd.h>

namespace {

class AddingWindow : public fw::Window, public ChooseFolderItemsParent {
public:
    AddingWindow() {
        SetTitle(QStringLiteral("Veilnest"));
        SetBounds(80, 80, 640, 420);
    }
    void AddFolderItems(const std::vector<fw::FolderItemPtr>& items) override {
        ++calls;
        dialogsLeft = 0;
        for (QWidget* widget : QApplication::allWidgets()) dialogsLeft += qobject_cast<QFileDialog*>(widget) != nullptr;
        if (failAdding) throw fw::IOException(QStringLiteral("the list could not take them"));
        added.clear();
        for (const auto& item : items) added << item->NativePath();
    }
    int calls = 0;
    int dialogsLeft = -1;  // open dialogs, closed or not, when the items came
    bool failAdding = false;
    QStringList added;
};

// The list or the detail view, whichever the dialog shows.
QAbstractItemView* ShownView(QWidget* dialog) {
    for (const char* name : {"listView", "treeView"}) {
        auto* view = dialog->findChild<QAbstractItemView*>(QString::fromLatin1(name));
        if (view != nullptr && view->isVisible()) return view;
    }
    return nullptr;
}

// The names the dialog lists in its current folder, once it has read them.
QStringList ListedNames(QFileDialog* dialog, const QString& expected) {
    QAbstractItemView* view = ShownView(dialog);
    if (view == nullptr) return {};
    QStringList names;
    (void)QTest::qWaitFor(
        [&] {
            names.clear();
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                names << model->index(row, 0, view->rootIndex()).data().toString();
            }
            return names.contains(expected);
        },
        60000);
    names.sort();
    return names;
}

class ChooseFolderItemsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        const QDir folder(scratch.Path());
        folder.mkpath(QStringLiteral("Letters"));
        for (const char* name : {"a.txt", ".secret", "listed.txt"}) {
            QFile file(folder.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QFile hiddenList(folder.filePath(QStringLiteral(".hidden")));
        ASSERT_TRUE(hiddenList.open(QIODevice::WriteOnly));
        hiddenList.write("listed.txt\n");
        hiddenList.close();
        ASSERT_EQ(::symlink("Letters", folder.filePath(QStringLiteral("link")).toLocal8Bit().constData()), 0);
        window.Show();
    }

    // Opens the dialog as the main window's add command does, in the scratch
    // folder or the one given.
    std::weak_ptr<ChooseFolderItems> Add(const QString& start = QString()) { return Add(window, start); }
    std::weak_ptr<ChooseFolderItems> Add(AddingWindow& to, const QString& start = QString()) {
        auto chooser = std::make_shared<ChooseFolderItems>();
        to.cfm = chooser;
        chooser->DontResolveAlias = true;
        chooser->Multiple = true;
        chooser->AllowHiddenItems = fw::Keyboard::AsyncOptionKey();
        chooser->Message = QStringLiteral("Pick an item");
        chooser->StartLocation = fw::FolderItem::FromPath(start.isEmpty() ? scratch.Path() : start);
        chooser->Parent = &to;
        chooser->Show();
        return chooser;
    }
    void WaitForTheEnd() { ASSERT_TRUE(QTest::qWaitFor([&] { return window.calls > 0; }, 60000)); }
    // Clicks the names in the dialog's list (Ctrl adds to the selection) and then its action button.
    static void Choose(const fw::testing::Modal& modal, const QStringList& names) {
        QAbstractItemView* view = ShownView(modal.widget);
        ASSERT_NE(view, nullptr);
        const QAbstractItemModel* model = view->model();
        for (const QString& name : names) {
            QModelIndex found;
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, view->rootIndex());
                if (index.data().toString() == name) found = index;
            }
            ASSERT_TRUE(found.isValid()) << name.toStdString();
            view->scrollTo(found);
            const Qt::KeyboardModifiers keys = name == names.front() ? Qt::NoModifier : Qt::ControlModifier;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->visualRect(found).center());
        }
        EXPECT_TRUE(modal.Click(QStringLiteral("Open")));
    }

    testsupport::ScratchFolder scratch;
    AddingWindow window;
};

TEST_F(ChooseFolderItemsTest, FilesAndFoldersAreChosenTogetherAsASheet) {
    QStringList texts;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal.widget);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->parentWidget(), window.Widget());
        ListedNames(dialog, QStringLiteral("a.txt"));
        texts = modal.Texts();
        controlstest::SaveShot(dialog->grab().toImage(), QStringLiteral("open-dialog"));
        Choose(modal, {QStringLiteral("a.txt"), QStringLiteral("Letters")});
    });
    const auto chooser = Add();
    EXPECT_EQ(window.calls, 0) << "Show returns while the sheet is open";
    WaitForTheEnd();
    EXPECT_TRUE(texts.contains(QStringLiteral("Pick an item")));
    const QDir folder(scratch.Path());
    EXPECT_EQ(window.added.join(QLatin1Char('|')).toStdString(),
              (folder.filePath(QStringLiteral("a.txt")) + QLatin1Char('|') + folder.filePath(QStringLiteral("Letters"))).toStdString());
    EXPECT_EQ(window.cfm, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(chooser.expired()) << "nothing holds the dialog's object after it ended";
}

// Left to itself, the dialog opens in the home folder, not in whatever folder
// the program was started from; the next one opens where the last one was
// left, chosen from or cancelled; a start folder given goes first.
TEST_F(ChooseFolderItemsTest, TheDialogOpensAtHomeThenWhereTheLastOneWasLeft) {
    const QString started = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(started); });
    const QString letters = QDir(scratch.Path()).filePath(QStringLiteral("Letters"));
    ASSERT_TRUE(QDir::setCurrent(letters));
    ASSERT_NE(QDir::homePath(), letters);

    const struct {
        const char* name;
        QString start;  // empty: none given
        QString expected;
        QString leaveIn;
    } cases[] = {
        {"the window's first", {}, QDir::homePath(), scratch.Path()},
        {"the next", {}, scratch.Path(), letters},
        {"with a start folder", QDir::homePath(), QDir::homePath(), scratch.Path()},
        {"after that", {}, scratch.Path(), scratch.Path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.calls = 0;
        QString opened;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal.widget);
            ASSERT_NE(dialog, nullptr);
            opened = dialog->directory().absolutePath();
            dialog->setDirectory(c.leaveIn);
            EXPECT_TRUE(modal.Click(QStringLiteral("Cancel")));
        });
        auto chooser = std::make_shared<ChooseFolderItems>();
        window.cfm = chooser;
        if (!c.start.isEmpty()) chooser->StartLocation = fw::FolderItem::FromPath(c.start);
        chooser->Parent = &window;
        chooser->Show();
        chooser.reset();
        WaitForTheEnd();
        EXPECT_EQ(opened.toStdString(), c.expected.toStdString());
        EXPECT_TRUE(window.added.isEmpty());
    }
}

TEST_F(ChooseFolderItemsTest, AddingThatFailsIsReportedAndTheWindowForgetsTheDialog) {
    window.failAdding = true;
    QStringList reported;
    fw::Application::SetUnhandledExceptionHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            reported << QString::fromUtf8(e.what());
        }
    });
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal.widget);
        ASSERT_NE(dialog, nullptr);
        ListedNames(dialog, QStringLiteral("a.txt"));
        Choose(modal, {QStringLiteral("a.txt")});
    });
    Add();
    WaitForTheEnd();
    fw::Application::SetUnhandledExceptionHandler(nullptr);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.front().contains(QStringLiteral("could not take them")));
    EXPECT_EQ(window.cfm, nullptr) << "the add button isn't left waiting for a dialog that is gone";
}

TEST_F(ChooseFolderItemsTest, HiddenItemsAreListedOnlyWithOption) {
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option ? "with Option" : "without Option");
        window.calls = 0;
        QStringList names;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            names = ListedNames(qobject_cast<QFileDialog*>(modal.widget), QStringLiteral("a.txt"));
            modal.Click(QStringLiteral("Cancel"));
        });
        fw::testing::KeyboardScope keys(option ? Qt::AltModifier : Qt::NoModifier);
        Add();
        WaitForTheEnd();
        EXPECT_EQ(names.contains(QStringLiteral(".secret")), option);
        EXPECT_EQ(names.contains(QStringLiteral("listed.txt")), option) << "named in the folder's .hidden";
        EXPECT_TRUE(names.contains(QStringLiteral("a.txt")));
        EXPECT_TRUE(window.added.isEmpty()) << "a cancel hands over no items";
        EXPECT_EQ(window.cfm, nullptr);
    }
}

// What the window does with the items (a refusal's alert, a batch that
// gives the event loop its turns) runs once the dialog is gone, not inside
// its closing signal while a screen reader may still ask after its models.
TEST_F(ChooseFolderItemsTest, TheItemsComeOnceTheDialogIsGone) {
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "chosen" : "cancelled");
        window.calls = 0;
        QPointer<QFileDialog> shown;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            shown = qobject_cast<QFileDialog*>(modal.widget);
            ListedNames(shown, QStringLiteral("a.txt"));
            if (chosen) {
                Choose(modal, {QStringLiteral("a.txt")});
            } else {
                EXPECT_TRUE(modal.Click(QStringLiteral("Cancel")));
            }
            EXPECT_EQ(window.calls, 0) << "handed over inside the dialog's own answer";
        });
        const auto chooser = Add();
        WaitForTheEnd();
        EXPECT_EQ(window.calls, 1);
        EXPECT_TRUE(shown.isNull());
        EXPECT_EQ(window.dialogsLeft, 0);
        EXPECT_EQ(window.added.size(), chosen ? 1 : 0);
    }
}

// The window that asked may go while its dialog is open (the dialog stays,
// a window of its own), or between the dialog's end and the turn of the
// event loop that would hand it the items: nothing is then written into the
// window that has gone, not even the folder the dialog was left in, and the
// items go nowhere.
TEST_F(ChooseFolderItemsTest, ItemsChosenForAWindowThatWentGoNowhere) {
    for (const bool goesFirst : {false, true}) {
        SCOPED_TRACE(goesFirst ? "gone while the dialog was open" : "gone before the items came");
        auto asking = std::make_unique<AddingWindow>();
        asking->Show();
        QPointer<QFileDialog> shown;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            shown = qobject_cast<QFileDialog*>(modal.widget);
            ListedNames(shown, QStringLiteral("a.txt"));
            if (goesFirst) {
                // The window's going hides the dialog: it is ended unseen.
                asking.reset();
                EXPECT_TRUE(modal.Click(QStringLiteral("Cancel")));
            } else {
                Choose(modal, {QStringLiteral("a.txt")});
                asking.reset();
            }
        });
        const std::weak_ptr<ChooseFolderItems> left = Add(*asking);
        ASSERT_TRUE(QTest::qWaitFor([&] { return left.expired() && shown.isNull(); }, 60000))
            << "the dialog or its object is kept";
        EXPECT_EQ(asking, nullptr);
    }
}

// The window knows a dialog's items are on their way from its end until
// they come, so that it can wait for them.
TEST_F(ChooseFolderItemsTest, TheWindowCountsTheHandOversOnTheirWay) {
    int waitingAtTheEnd = -1;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        ListedNames(qobject_cast<QFileDialog*>(modal.widget), QStringLiteral("a.txt"));
        Choose(modal, {QStringLiteral("a.txt")});
        waitingAtTheEnd = window.HandOversWaiting;
    });
    Add();
    WaitForTheEnd();
    EXPECT_EQ(waitingAtTheEnd, 1);
    EXPECT_EQ(window.HandOversWaiting, 0);
    EXPECT_EQ(window.added.size(), 1);
}

TEST_F(ChooseFolderItemsTest, AChosenLinkIsTheLinkItself) {
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        ListedNames(qobject_cast<QFileDialog*>(modal.widget), QStringLiteral("link"));
        Choose(modal, {QStringLiteral("link")});
    });
    Add();
    WaitForTheEnd();
    EXPECT_EQ(window.added, QStringList{QDir(scratch.Path()).filePath(QStringLiteral("link"))});
}

}  // namespace

// A letter held in the dialog's list of files goes on through the names
// that begin with it, as the item list goes on with a name typed at it,
// however the keyboard reports the repeats.
TEST_F(ChooseFolderItemsTest, ALetterHeldInTheListOfFilesGoesOnThroughTheNamesThatBeginWithIt) {
    for (const char* name : {"b1.txt", "b2.txt", "b3.txt", "b4.txt"}) {
        QFile file(QDir(scratch.Path()).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    using Repeats = testsupport::HeldKey::Repeats;
    for (const Repeats how : {Repeats::Marked, Repeats::AsFreshPresses}) {
        SCOPED_TRACE(how == Repeats::Marked ? "repeats marked" : "repeats as fresh presses");
        window.calls = 0;
        QString current;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            ListedNames(qobject_cast<QFileDialog*>(modal.widget), QStringLiteral("b4.txt"));
            QAbstractItemView* view = ShownView(modal.widget);
            ASSERT_NE(view, nullptr);
            view->setFocus(Qt::TabFocusReason);
            testsupport::HeldKey held(Qt::Key_B, QStringLiteral("b"), Qt::NoModifier, view);
            held.Press();
            held.Repeat(2, how);
            held.Release();
            current = view->currentIndex().data().toString();
            modal.Click(QStringLiteral("Cancel"));
        });
        Add();
        WaitForTheEnd();
        EXPECT_EQ(current.toStdString(), "b3.txt");
    }
}

// Backspace held in the dialog's list of files goes up one folder, however
// the keyboard reports the repeats: the list types a name's characters, not
// Backspace, which takes the user up a folder at each repeat.
TEST_F(ChooseFolderItemsTest, BackspaceHeldInTheListOfFilesGoesUpOneFolder) {
    const QDir folder(scratch.Path());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("one/two/three")));
    using Repeats = testsupport::HeldKey::Repeats;
    for (const Repeats how : {Repeats::Marked, Repeats::AsFreshPresses}) {
        SCOPED_TRACE(how == Repeats::Marked ? "repeats marked" : "repeats as fresh presses");
        window.calls = 0;
        QString shown;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal.widget);
            ASSERT_NE(dialog, nullptr);
            QAbstractItemView* view = ShownView(dialog);
            ASSERT_NE(view, nullptr);
            view->setFocus(Qt::TabFocusReason);
            testsupport::HeldKey held(Qt::Key_Backspace, QStringLiteral("\b"), Qt::NoModifier, view);
            held.Press();
            held.Repeat(3, how);
            held.Release();
            shown = dialog->directory().absolutePath();
            modal.Click(QStringLiteral("Cancel"));
        });
        Add(folder.filePath(QStringLiteral("one/two/three")));
        WaitForTheEnd();
        EXPECT_EQ(shown.toStdString(), folder.filePath(QStringLiteral("one/two")).toStdString());
    }
}
