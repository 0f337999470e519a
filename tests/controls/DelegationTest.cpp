/*
 * Tests how a delegated window hands activation and deactivation to its registered canvases before
 * raising its own events. Canvases are registered by the time the window opens, in construction
 * order. A canvas in a plain window, or one with automatic deactivation switched off before
 * opening, is made active at opening instead and stays active. LoggingWindow and LoggingCanvas
 * write every event into one shared list, so each test compares the full order of calls, while the
 * fixture's second window takes activation away. Further tests cover raw delegate pairs, a
 * delegate that throws, and destruction order.
 */
#include "support/ControlsTestSupport.h"
#include "support/MenuWindowTestSupport.h"

#include "controls/DelegatedWindow.h"
#include "controls/DelegatingCanvas.h"

#include <QStringList>

#include <stdexcept>

namespace {

using ActivateDelegation::Delegate;

class LoggingWindow : public DelegatedWindow {
public:
    explicit LoggingWindow(QStringList& log) : DelegatedWindow(Kind::Document), mLog(log) {
        SetTitle("Delegated");
        SetBackColor(Qt::white);
        SetBounds(60, 60, 200, 120);
    }

protected:
    // These run only after every registered canvas has handled the same event, as the logged order
    // shows.
    void ActivateEvent() override { mLog << "window Activate"; }
    void DeactivateEvent() override { mLog << "window Deactivate"; }

private:
    // Held by reference, so the list must outlive the window; every test declares the list first.
    QStringList& mLog;
};

// A window without delegation, used both as a canvas host and as the window that takes activation
// away.
class PlainWindow : public fw::Window {
public:
    PlainWindow() {
        SetTitle("Plain");
        SetBounds(300, 60, 200, 120);
    }
};

// Draws green while active and grey while not, as the program's canvases
// draw themselves dimmed in an inactive window.
class LoggingCanvas : public DelegatingCanvas {
public:
    // Each handler logs "<name> Activate" or "<name> Deactivate" and requests a repaint, so a grab
    // taken after a switch shows the new colour. The counter opened records how often the open
    // handler ran.
    LoggingCanvas(fw::Window& window, QStringList& log, QString name)
        : DelegatingCanvas(window), mLog(log), mName(std::move(name)) {
        SetBounds(10, 10, 40, 30);
        OnOpen = [this] { ++opened; };
        OnActivate = [this] {
            mLog << mName + " Activate";
            Refresh();
        };
        OnDeactivate = [this] {
            mLog << mName + " Deactivate";
            Refresh();
        };
        // Fills the whole canvas, so any pixel inside it, such as 20,15, shows the state.
        OnPaint = [this](fw::Graphics& g) {
            g.SetForeColor(isActive() ? QColor(0, 160, 0) : QColor(150, 150, 150));
            g.FillRect(0, 0, Width(), Height());
        };
    }
    int opened = 0;

private:
    using DelegatingCanvas::OnActivate;
    using DelegatingCanvas::OnDeactivate;
    using DelegatingCanvas::OnOpen;
    using DelegatingCanvas::OnPaint;

    QStringList& mLog;
    QString mName;
};

// Says, as it goes, whether its window's delegating part had gone by then.
class OwnedCanvas : public LoggingCanvas {
public:
    // The window must be a DelegatedWindow, since a dynamic_cast to a reference throws
    // std::bad_cast otherwise. The life watch lets the destructor tell whether that window's
    // delegating part was already destroyed.
    OwnedCanvas(fw::Window& window, QStringList& log)
        : LoggingCanvas(window, log, QStringLiteral("owned")),
          mLog(log),
          mWindowLife(dynamic_cast<DelegatedWindow&>(window).Life()) {}
    // Writes exactly one line, so the test can compare the joined log with a single message.
    ~OwnedCanvas() override { mLog << (!mWindowLife.Alive() ? "owned gone after its window" : "owned gone first"); }

private:
    QStringList& mLog;
    fw::LifeWatch mWindowLife;
};

class DelegationTest : public MenuWindowTest {
protected:
    // Makes another window the active one, so the first is deactivated.
    void ActivateOther() { ASSERT_NO_FATAL_FAILURE(ShowActive(other)); }
    // A fixture member, so it outlives each test's local windows.
    PlainWindow other;
};

TEST_F(DelegationTest, CanvasesHearActivationInRegistrationOrderBeforeTheWindow) {
    QStringList log;
    LoggingWindow window(log);
    LoggingCanvas a(window, log, "a"), b(window, log, "b"), c(window, log, "c");
    // Making them inactive first shows that opening leaves registered canvases alone, unlike the
    // plain-window case further down.
    for (LoggingCanvas* canvas : {&a, &b, &c}) canvas->setIsActive(false);  // as the layout leaves them
    window.EnsureOpen();
    EXPECT_EQ(window.DelegateCount(), 3);
    EXPECT_FALSE(a.isActive()) << "a registered canvas keeps its layout value until the first activation";
    // Opening ran each open handler exactly once.
    EXPECT_EQ(a.opened, 1);

    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    // Canvases come in construction order, and the window comes last.
    EXPECT_EQ(log, QStringList({"a Activate", "b Activate", "c Activate", "window Activate"}));
    EXPECT_TRUE(c.isActive());

    log.clear();
    ASSERT_NO_FATAL_FAILURE(ActivateOther());
    // Deactivation uses the same order as activation, not the reverse.
    EXPECT_EQ(log, QStringList({"a Deactivate", "b Deactivate", "c Deactivate", "window Deactivate"}));
    EXPECT_FALSE(b.isActive());
}

TEST_F(DelegationTest, CanvasDrawsActiveAndInactiveWithItsWindow) {
    QStringList log;
    LoggingWindow window(log);
    LoggingCanvas canvas(window, log, "canvas");
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    const QImage active = Grab(canvas.Widget());
    EXPECT_EQ(active.pixel(20, 15), qRgb(0, 160, 0));

    ASSERT_NO_FATAL_FAILURE(ActivateOther());
    const QImage inactive = Grab(canvas.Widget());
    // Grey only after the other window took activation and the canvas repainted.
    EXPECT_EQ(inactive.pixel(20, 15), qRgb(150, 150, 150));

    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    EXPECT_EQ(Grab(canvas.Widget()).pixel(20, 15), qRgb(0, 160, 0));
}

TEST_F(DelegationTest, WindowWithoutCanvasesRaisesItsOwnEventsAtOnce) {
    QStringList log;
    LoggingWindow window(log);
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    ASSERT_NO_FATAL_FAILURE(ActivateOther());
    // With no delegates registered, the window's events have nothing before them.
    EXPECT_EQ(log, QStringList({"window Activate", "window Deactivate"}));
}

TEST_F(DelegationTest, CanvasOutsideADelegatedWindowOrWithoutAutoDeactivateStaysActive) {
    QStringList log;
    PlainWindow plain;
    LoggingCanvas inPlain(plain, log, "plain");
    // Opening a plain window makes the canvas active again, without registering it anywhere.
    inPlain.setIsActive(false);
    plain.EnsureOpen();
    EXPECT_TRUE(inPlain.isActive());
    EXPECT_EQ(inPlain.opened, 1);

    LoggingWindow window(log);
    LoggingCanvas unregistered(window, log, "unregistered");
    // Cleared before opening, so the canvas is never registered and the count stays 0.
    unregistered.SetAutoDeactivate(false);
    unregistered.setIsActive(false);
    window.EnsureOpen();
    EXPECT_EQ(window.DelegateCount(), 0);
    EXPECT_TRUE(unregistered.isActive());
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    ASSERT_NO_FATAL_FAILURE(ActivateOther());
    EXPECT_TRUE(unregistered.isActive());
    EXPECT_EQ(log, QStringList({"window Activate", "window Deactivate"}));
}

TEST_F(DelegationTest, AutoDeactivateClearedAfterOpeningKeepsActivationOnly) {
    QStringList log;
    LoggingWindow window(log);
    LoggingCanvas canvas(window, log, "canvas");
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    // Cleared after opening, when the canvas is already registered. It still hears activation, as
    // the log shows, but deactivation no longer reaches it, so it stays active.
    canvas.SetAutoDeactivate(false);
    ASSERT_NO_FATAL_FAILURE(ActivateOther());
    EXPECT_TRUE(canvas.isActive());
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    EXPECT_EQ(log, QStringList({"canvas Activate", "window Activate", "window Deactivate", "canvas Activate",
                                "window Activate"}));
}

// Counts calls on one bound object; Throw makes a delegate that fails when called.
struct Counter {
    int on = 0, off = 0;
    void On() { ++on; }
    void Off() { ++off; }
    void Throw() { throw std::runtime_error("delegate failed"); }
};

TEST_F(DelegationTest, NilPairsAreIgnoredAndRemovalMatchesTheActivationDelegateOnly) {
    QStringList log;
    LoggingWindow window(log);
    Counter first, second;
    const Delegate on1 = Delegate::Bind(first, &Counter::On), off1 = Delegate::Bind(first, &Counter::Off);
    const Delegate on2 = Delegate::Bind(second, &Counter::On), off2 = Delegate::Bind(second, &Counter::Off);
    // Delegates are equal only when both the object and the member match.
    EXPECT_EQ(on1, Delegate::Bind(first, &Counter::On));
    EXPECT_FALSE(on1 == on2);
    EXPECT_FALSE(on1 == off1);

    // A pair with either half empty is not added.
    window.addActivationDelegates(on1, Delegate());
    window.addActivationDelegates(Delegate(), off1);
    EXPECT_EQ(window.DelegateCount(), 0);

    window.addActivationDelegates(on1, off1);
    window.addActivationDelegates(on2, off2);
    window.addActivationDelegates(on1, off1);
    // Matching uses on1 alone, so every pair bound to first goes and only the pair bound to second
    // is left.
    window.removeActivationDelegates(on1, off2);  // the deactivation delegate is not compared
    EXPECT_EQ(window.DelegateCount(), 1);
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    ASSERT_NO_FATAL_FAILURE(ActivateOther());
    EXPECT_EQ(first.on + first.off, 0);
    EXPECT_EQ(second.on, 1);
    EXPECT_EQ(second.off, 1);
}

TEST_F(DelegationTest, FailingDelegateEndsThePassWithoutTheWindowEvent) {
    // Declared first, so its handler is installed before any event and removed only after the
    // window is destroyed.
    controlstest::CollectedErrors errors;
    QStringList log;
    LoggingWindow window(log);
    Counter failing, later;
    window.addActivationDelegates(Delegate::Bind(failing, &Counter::Throw), Delegate::Bind(failing, &Counter::Off));
    window.addActivationDelegates(Delegate::Bind(later, &Counter::On), Delegate::Bind(later, &Counter::Off));
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    // One throw reaches the handler; the later delegate and the window's Activate are skipped for
    // that pass.
    EXPECT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(later.on, 0);
    EXPECT_FALSE(log.contains("window Activate"));
}

TEST_F(DelegationTest, CanvasDestroyedBeforeItsWindowIsNoLongerCalled) {
    QStringList log;
    LoggingWindow window(log);
    auto canvas = std::make_unique<LoggingCanvas>(window, log, "gone");
    window.EnsureOpen();
    EXPECT_EQ(window.DelegateCount(), 1);
    // Destroying the canvas removes its delegate pair from the window at once.
    canvas.reset();
    EXPECT_EQ(window.DelegateCount(), 0);
    ASSERT_NO_FATAL_FAILURE(ShowActive(window));
    EXPECT_EQ(log, QStringList({"window Activate"}));
}

TEST_F(DelegationTest, WindowMayGoBeforeItsOwnCanvases) {
    QStringList log;
    auto window = std::make_unique<LoggingWindow>(log);
    // Make creates the canvas owned by the window, so the window's destruction destroys it.
    window->Make<OwnedCanvas>(log);
    window->EnsureOpen();
    window.reset();  // the owned canvas goes with the window's base part, after the delegates
    EXPECT_EQ(log.join(u'|').toStdString(), "owned gone after its window");
}

}  // namespace
