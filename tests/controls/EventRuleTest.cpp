// A control class that handles an event of its base takes that event out of
// its owner's reach: the owner either gets the class's own event of the same
// name, raised after the class's handling, or none at all.

#include "support/ListTestSupport.h"

#include "controls/BaseListBox.h"
#include "controls/ButtonList.h"
#include "controls/EmbossedText.h"
#include "controls/FolderDescription.h"
#include "controls/InfoCanvas.h"
#include "controls/ListBoxTimer.h"
#include "controls/NotifyTimer.h"
#include "controls/PictButton.h"
#include "controls/ScrollableCanvas.h"
#include "controls/Switch.h"
#include "framework/core/TCPSocket.h"
#include "framework/core/Thread.h"
#include "framework/core/Timer.h"

#include <QStringList>

namespace {

// Whether an owner holding the control can set the handler of that event.
#define OWNER_SETS(Event) \
    template <typename T> \
    concept OwnerSets##Event = requires(T& control) { control.On##Event = nullptr; };
OWNER_SETS(Paint)
OWNER_SETS(MouseDown)
OWNER_SETS(MouseMove)
OWNER_SETS(MouseWheel)
OWNER_SETS(CellTextPaint)
OWNER_SETS(EditCopy)
OWNER_SETS(Activate)
OWNER_SETS(Open)
OWNER_SETS(Action)
OWNER_SETS(Run)
OWNER_SETS(Error)
#undef OWNER_SETS

// A handler set there would never run: the class handles the event and
// raises nothing for it.
TEST(EventRuleTest, EventsThatEndInTheClassCannotBeSetByTheOwner) {
    EXPECT_FALSE(OwnerSetsPaint<PictButton>);
    EXPECT_FALSE(OwnerSetsMouseDown<PictButton>);
    EXPECT_FALSE(OwnerSetsPaint<Switch>);
    EXPECT_FALSE(OwnerSetsActivate<Switch>);
    EXPECT_FALSE(OwnerSetsPaint<EmbossedText>);
    EXPECT_FALSE(OwnerSetsPaint<FolderDescription>);
    EXPECT_FALSE(OwnerSetsMouseMove<FolderDescription>);
    EXPECT_FALSE(OwnerSetsPaint<InfoCanvas>);
    EXPECT_FALSE(OwnerSetsMouseWheel<ScrollableCanvas>);
    EXPECT_FALSE(OwnerSetsEditCopy<BaseListBox>);
    EXPECT_FALSE(OwnerSetsMouseMove<ButtonList>);
    EXPECT_FALSE(OwnerSetsCellTextPaint<ButtonList>);

    // What a class raises again stays the owner's to handle.
    EXPECT_TRUE(OwnerSetsPaint<fw::Canvas>);
    EXPECT_TRUE(OwnerSetsOpen<PictButton>);
    EXPECT_TRUE(OwnerSetsMouseDown<Switch>);
    EXPECT_TRUE(OwnerSetsMouseDown<BaseListBox>);
    EXPECT_TRUE(OwnerSetsCellTextPaint<BaseListBox>);
    EXPECT_TRUE(OwnerSetsOpen<ButtonList>);
}

// Timers, sockets and threads raise their events the way controls do.
TEST(EventRuleTest, TimersSocketsAndThreadsRaiseOnlyCallbacks) {
    EXPECT_TRUE(OwnerSetsAction<fw::Timer>);
    EXPECT_TRUE(OwnerSetsError<fw::TCPSocket>);
    EXPECT_TRUE(OwnerSetsRun<fw::Thread>);

    EXPECT_FALSE(OwnerSetsAction<ListBoxTimer>);
    EXPECT_FALSE(OwnerSetsAction<NotifyTimer>);
}

class EventRuleListTest : public UiTest {};

// The owner's handlers of the events the list handles itself run, and the
// list's own handling still happens: neither replaces the other.
TEST_F(EventRuleListTest, OwnerHandlersOfEventsTheListHandlesRunAfterTheList) {
    ListForm form;
    auto& list = form.Make<BaseListBox>();
    list.SetBounds(10, 10, 360, 240);
    list.AddRow(QStringList{"Alpha"});
    list.AddRow(QStringList{"Beta"});
    QStringList log;
    list.OnOpen = [&] { log << (list.mTimer ? "open after the timer" : "open before the timer"); };
    list.OnGotFocus = [&] { log << (list.HasFocus() ? "focus after the list" : "focus before the list"); };
    list.OnLostFocus = [&] { log << (list.HasFocus() ? "blur before the list" : "blur after the list"); };
    list.OnKeyDown = [&](const QString& key) {
        log << (list.KeyTyped.endsWith(key) ? "key after the list" : "key before the list");
        return true;
    };
    list.OnChange = [&] { log << "change"; };
    auto& other = form.Make<BaseListBox>();
    other.SetBounds(10, 260, 100, 30);
    ASSERT_NO_FATAL_FAILURE(ShowActive(form));

    list.SetFocus();
    QTest::keyClick(list.Widget(), Qt::Key_B);
    list.SetListIndex(1);
    list.SetListIndex(1);  // the same selection again: the list's filter holds it back
    other.SetFocus();

    EXPECT_EQ(log, QStringList({"open after the timer", "focus after the list", "key after the list", "change",
                                "blur after the list"}));
}

}  // namespace
