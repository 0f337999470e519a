#include "support/MainWindowFixture.h"

#include "controls/ButtonList.h"
#include "controls/Switch.h"
#include "framework/core/Testing.h"
#include "framework/core/Timer.h"
#include "model/AEFinder.h"

#include <QAccessible>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace {

// A double-click on the current item's row: the requests the file manager
// got at once and half a second later, on the window's own timer.
class DoubleClickTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        sendHook.emplace([this](const AEFinder::AppleEvent& event) {
            sent << QString::fromLatin1(event.eventClass + "/" + event.eventID) + QLatin1Char(' ') +
                        (event.directObject ? event.directObject->Name() : QString());
            return true;
        });
    }
    void TearDown() override {
        sendHook.reset();
        MainWindowTest::TearDown();
    }

    void DoubleClickRow(Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QTest::mouseDClick(FoldersList().Viewport(), Qt::LeftButton, keys,
                           FoldersList().CellBounds(0, 0).center());
    }
    std::string Requests() { return std::exchange(sent, {}).join(QStringLiteral(" | ")).toStdString(); }
    // Each case on a window of its own, the row opened the way `open` does
    // it; with keysHeld false only the cases where no key is held.
    void RunCases(const std::function<void(Qt::KeyboardModifiers keys)>& open, bool keysHeld = true);
    static std::string Opened(const QString& name) { return "misc/actv  | aevt/odoc " + name.toStdString(); }

    QStringList sent;
    std::optional<AEFinder::SendHookOverride> sendHook;
    int made = 0;
};

// What a double-click on a row does, by the item's state, the option to
// show a hidden item on a double-click and the modifier keys held.
struct Case {
    bool hidden;
    bool showOnDoubleClick;
    Qt::KeyboardModifiers keys;
    bool opensAtOnce;
    bool opensLater;
    bool endsVisible;
};
const Qt::KeyboardModifiers kNone = Qt::NoModifier, kOption = Qt::AltModifier,
                            kOptionControl = Qt::AltModifier | Qt::MetaModifier;
const Case kCases[] = {
    {false, true, kNone, true, false, true},
    {false, false, kOptionControl, true, false, true},
    {true, true, kNone, false, true, true},
    {true, true, kOptionControl, false, true, true},
    {true, false, kOption, true, false, false},  // opened as it is, still hidden
    {true, false, kOptionControl, false, false, false},
    {true, false, kNone, false, false, false},
};

void DoubleClickTest::RunCases(const std::function<void(Qt::KeyboardModifiers keys)>& open, bool keysHeld) {
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(n++);
        if (!keysHeld && c.keys != Qt::NoModifier) continue;
        // A name of its own in every run: showing an item whose plain name is
        // taken would give it another.
        const QString name = QStringLiteral("Item%1").arg(made++);
        const QString shown = c.endsVisible ? name : QLatin1Char('.') + name;
        app->sf.clear();
        AddItem(name, true, c.hidden);
        app->ShowOnDoubleClick = c.showOnDoubleClick;
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        fw::testing::ManualClock clock;
        open(c.keys);
        EXPECT_EQ(Requests(), c.opensAtOnce ? Opened(shown) : "");
        clock.Advance(499);
        EXPECT_EQ(Requests(), "");
        clock.Advance(1);
        EXPECT_EQ(Requests(), c.opensLater ? Opened(shown) : "");
        EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(shown)));
        EXPECT_EQ(SwitchButton().Value(), c.endsVisible);
        app->Kill = true;  // not a quit: nothing is saved
        window->Close();
        app->Kill = false;
    }
}

TEST_F(DoubleClickTest, OpensAtOnceOrShowsThenOpensOrDoesNothing) {
    RunCases([this](Qt::KeyboardModifiers keys) { DoubleClickRow(keys); });
}

// Return and the keypad's Enter on the list, with the same keys held, do
// what the double-click does; so does a screen reader's default action on
// the row, which holds no keys.
TEST_F(DoubleClickTest, ReturnEnterAndAReadersActionOnTheRowDoWhatADoubleClickDoes) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        RunCases([&](Qt::KeyboardModifiers keys) {
            ASSERT_TRUE(FoldersList().HasFocus());
            if (key == Qt::Key_Enter) keys |= Qt::KeypadModifier;
            fw::testing::PressKey(nullptr, key, keys, QStringLiteral("\r"));
        });
    }
    RunCases(
        [&](Qt::KeyboardModifiers) {
            QAccessibleInterface* row = QAccessible::queryAccessibleInterface(FoldersList().Widget())->child(0);
            ASSERT_NE(row, nullptr);
            row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QApplication::processEvents();
        },
        false);
}

// A double-click while the show-all at launch is pending takes its place: the
// item asked for opens, the other items stay hidden, and nothing follows.
TEST_F(DoubleClickTest, DelayedActionsAreOneAtATimeAndClearedAfterTheTick) {
    AddItem(QStringLiteral("Asked"), true, true);
    AddItem(QStringLiteral("Other"), true, true);
    app->AllVisibleAtOpen = true;
    app->ShowOnDoubleClick = true;
    fw::testing::ManualClock clock;
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    clock.Advance(200);
    DoubleClickRow();
    clock.Advance(499);
    EXPECT_EQ(Requests(), "");
    clock.Advance(1);
    EXPECT_EQ(Requests(), Opened(QStringLiteral("Asked")));
    clock.Advance(2000);
    EXPECT_EQ(Requests(), "");
    EXPECT_TRUE(QFileInfo::exists(scratch.FilePath(QStringLiteral(".Other")))) << "the show-all never ran";
    EXPECT_EQ(Probe::DelayedAction(*window), 0);
    EXPECT_EQ(Probe::DelayTimer(*window).Mode(), fw::Timer::ModeOff);
}

}  // namespace
