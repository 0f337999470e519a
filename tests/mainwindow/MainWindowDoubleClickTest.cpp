#include "support/MainWindowFixture.h"

#include "controls/ButtonList.h"
#include "controls/Switch.h"
#include "framework/core/Testing.h"
#include "framework/core/Timer.h"
#include "model/AEFinder.h"

#include <QFileInfo>
#include <QTest>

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
    static std::string Opened(const QString& name) { return "misc/actv  | aevt/odoc " + name.toStdString(); }

    QStringList sent;
    std::optional<AEFinder::SendHookOverride> sendHook;
};

TEST_F(DoubleClickTest, OpensAtOnceOrShowsThenOpensOrDoesNothing) {
    const Qt::KeyboardModifiers none = Qt::NoModifier, option = Qt::AltModifier,
                                optionControl = Qt::AltModifier | Qt::MetaModifier;
    const struct Case {
        bool hidden;
        bool showOnDoubleClick;
        Qt::KeyboardModifiers keys;
        bool opensAtOnce;
        bool opensLater;
        bool endsVisible;
    } cases[] = {
        {false, true, none, true, false, true},
        {false, false, optionControl, true, false, true},
        {true, true, none, false, true, true},
        {true, true, optionControl, false, true, true},
        {true, false, option, true, false, false},  // opened as it is, still hidden
        {true, false, optionControl, false, false, false},
        {true, false, none, false, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const QString name = QStringLiteral("Item%1").arg(n++);
        const QString shown = c.endsVisible ? name : QLatin1Char('.') + name;
        app->sf.clear();
        AddItem(name, true, c.hidden);
        app->ShowOnDoubleClick = c.showOnDoubleClick;
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        fw::testing::ManualClock clock;
        DoubleClickRow(c.keys);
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
