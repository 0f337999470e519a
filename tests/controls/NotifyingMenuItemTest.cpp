/*
 * Tests a menu item that hands its enabling and its command to a list of attached handlers. An
 * enabling pass disables the item, then asks each handler in order to claim it. A handler that
 * applies makes itself active and enables the item, so a later claim replaces an earlier one.
 * Choosing the item runs only the active handler and returns that handler's answer, and only while
 * it is still attached.
 */
#include "controls/DBCModule.h"
#include "controls/NotifyingMenuItem.h"

#include <gtest/gtest.h>

namespace {

// A handler that claims the item when told to, and counts what it was asked.
class FakeHandler : public MenuHandler, public std::enable_shared_from_this<FakeHandler> {
public:
    // applies makes MenuEnable claim the item, throwOnEnable makes it throw before claiming, and
    // result is what PerformAction returns.
    bool applies = false;
    bool throwOnEnable = false;
    bool result = true;
    int enables = 0;
    int actions = 0;

    bool PerformAction(NotifyingMenuItem* item) override {
        (void)item;
        ++actions;
        return result;
    }
    void MenuEnable(NotifyingMenuItem* item) override {
        ++enables;
        if (throwOnEnable) throw fw::OutOfBoundsException();
        if (!applies) return;
        // shared_from_this needs the handler to be owned by a shared_ptr, which the tests do
        // through make_shared.
        item->SetActiveHandler(shared_from_this());
        item->Enable();
    }
};

// The enabling pass and the command as the menu runs them.
class TestItem : public NotifyingMenuItem {
public:
    void Pass() {
        // Disabling first keeps the item disabled when no handler claims it.
        SetEnabled(false);
        EnableMenu();
    }
    bool Choose() { return Action(); }
    int IndexOfHandler(const MenuHandler* h) const { return IndexOf(h); }
};

}  // namespace

TEST(NotifyingMenuItem, WithoutHandlersNothingIsActiveAndChoosingDoesNothing) {
    TestItem item;
    item.Pass();
    EXPECT_EQ(item.ActiveHandler(), nullptr);
    EXPECT_FALSE(item.Enabled());
    EXPECT_FALSE(item.Choose());
    EXPECT_EQ(item.IndexOfHandler(nullptr), -1);
    EXPECT_EQ(item.ParentMenu, nullptr);
}

TEST(NotifyingMenuItem, HandlersAreAttachedOnceAndDetachedQuietly) {
    TestItem item;
    auto a = std::make_shared<FakeHandler>();
    auto b = std::make_shared<FakeHandler>();
    item.AddHandler(a);
    // Adding the same handler again leaves only one entry.
    item.AddHandler(a);
    EXPECT_EQ(item.HandlerCount(), 1);
    EXPECT_NO_THROW(item.RemoveHandler(b));  // never attached: the postcondition still holds
    EXPECT_EQ(item.IndexOfHandler(b.get()), -1);
    item.AddHandler(b);
    EXPECT_EQ(item.IndexOfHandler(b.get()), 1);
    item.RemoveHandler(a);
    EXPECT_EQ(item.HandlerCount(), 1);
    EXPECT_EQ(item.HandlerAt(0), b);
    EXPECT_THROW(item.AddHandler(nullptr), RequireException);
    EXPECT_THROW(item.RemoveHandler(nullptr), RequireException);
    EXPECT_EQ(item.HandlerCount(), 1);
}

TEST(NotifyingMenuItem, TheLastHandlerThatAppliesIsActiveAndOnlyItRuns) {
    struct Case {
        bool first, second;
        int active;  // -1 none, 0 first, 1 second
    };
    // Each case sets which of two handlers applies. The second returns false from its action, so
    // Choose's answer tells which one ran.
    const Case cases[] = {{false, false, -1}, {true, false, 0}, {false, true, 1}, {true, true, 1}};
    for (const Case& c : cases) {
        TestItem item;
        std::shared_ptr<FakeHandler> handlers[] = {std::make_shared<FakeHandler>(), std::make_shared<FakeHandler>()};
        handlers[0]->applies = c.first;
        handlers[1]->applies = c.second;
        handlers[1]->result = false;
        for (auto& h : handlers) item.AddHandler(h);
        item.Pass();
        // Every attached handler is asked once per pass, whether or not it claims the item.
        EXPECT_EQ(handlers[0]->enables + handlers[1]->enables, 2);
        EXPECT_EQ(item.Enabled(), c.active >= 0);
        if (c.active < 0) {
            EXPECT_EQ(item.ActiveHandler(), nullptr);
            EXPECT_FALSE(item.Choose());
        } else {
            EXPECT_EQ(item.ActiveHandler(), handlers[c.active]);
            EXPECT_EQ(item.Choose(), c.active == 0);  // the handler's own answer
        }
        EXPECT_EQ(handlers[0]->actions, c.active == 0 ? 1 : 0);
        EXPECT_EQ(handlers[1]->actions, c.active == 1 ? 1 : 0);
    }
}

TEST(NotifyingMenuItem, ADetachedActiveHandlerStaysUntilThePassButNoLongerActs) {
    TestItem item;
    auto a = std::make_shared<FakeHandler>();
    a->applies = true;
    item.AddHandler(a);
    item.Pass();
    item.RemoveHandler(a);
    EXPECT_EQ(item.ActiveHandler(), a);
    // Its window has gone: choosing the item must not reach it.
    EXPECT_FALSE(item.Choose());
    EXPECT_EQ(a->actions, 0);
    // The next pass no longer asks the removed handler, so nothing claims the item.
    item.Pass();
    EXPECT_EQ(item.ActiveHandler(), nullptr);
}

TEST(NotifyingMenuItem, AHandlerFailingInThePassEndsItKeepingEarlierClaims) {
    TestItem item;
    auto first = std::make_shared<FakeHandler>();
    auto failing = std::make_shared<FakeHandler>();
    auto last = std::make_shared<FakeHandler>();
    first->applies = true;
    failing->throwOnEnable = true;
    last->applies = true;
    for (auto& h : {first, failing, last}) item.AddHandler(h);
    // The throw ends the pass at the failing handler: the earlier claim stays and the last handler
    // is never asked.
    EXPECT_THROW(item.Pass(), fw::OutOfBoundsException);
    EXPECT_EQ(last->enables, 0);
    EXPECT_EQ(item.ActiveHandler(), first);
}

TEST(NotifyingMenuItem, SettingTheActiveHandlerReadsBack) {
    TestItem item;
    auto a = std::make_shared<FakeHandler>();
    // Set directly, outside any pass.
    item.SetActiveHandler(a);
    EXPECT_EQ(item.ActiveHandler(), a);
    item.SetActiveHandler(nullptr);
    EXPECT_EQ(item.ActiveHandler(), nullptr);
}
