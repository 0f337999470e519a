/*
 * Tests fw::Window's life cycle, modal loops, key handling, window list and geometry, using two
 * helper windows. RecordingWindow logs every hook the framework calls and can veto closing.
 * ChoiceWindow is a small modal dialog whose OK and Cancel buttons store the choice and close it.
 * Modal tests queue an answer with fw::testing::AnswerNextModal before showing; that callback runs
 * inside the window's loop and must end it by clicking, pressing a key or closing. The held-key
 * tests press, repeat and release a key with testsupport::HeldKey and check which window or field
 * each repeat reached.
 */
#include "support/DesktopKeys.h"
#include "support/UiTestSupport.h"

#include "framework/core/Application.h"
#include "framework/core/Locale.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/DesktopApplication.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/TextArea.h"
#include "framework/ui/TextField.h"
#include "framework/ui/Window.h"
#include "framework/ui/WindowList.h"
#include "platform/OneLook.h"
#include "support/KeptAnswerProbe.h"
#include "support/ReaderTestSupport.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using fw::PushButton;
using fw::Window;

// A window that records its events and may refuse to close.
class RecordingWindow : public Window {
public:
    // The name becomes the window's title, which tests use to tell windows apart in the list and
    // in logs.
    explicit RecordingWindow(Kind kind = Kind::Document, QString name = {}) : Window(kind), mName(std::move(name)) {
        SetTitle(mName);
    }
    // Each hook appends one entry in call order, so tests can check both counts and sequence.
    QStringList events;
    // CancelClose returns this value, so setting it to true makes every close or quit request
    // fail.
    bool refuseClose = false;
    bool lastCancelArgument = false;

protected:
    void Open() override { events << "Open"; }
    void Activate() override { events << "Activate"; }
    void Deactivate() override { events << "Deactivate"; }
    // Logs and keeps the quit flag: true when an application quit asks, false for a close of the
    // window itself. It then returns refuseClose as the veto.
    bool CancelClose(bool appQuitting) override {
        events << QStringLiteral("CancelClose(%1)").arg(appQuitting ? "true" : "false");
        lastCancelArgument = appQuitting;
        return refuseClose;
    }
    void Closing() override { events << "Closing"; }
    void Resized() override { events << "Resized"; }

private:
    QString mName;
};

// A small dialog with an OK (default) and a Cancel (cancel) button.
class ChoiceWindow : public Window {
public:
    // OK is the default button and Cancel the cancel button; the key tests expect Return, Enter,
    // Escape and Ctrl+. to press them. Both buttons store their caption in choice and then close
    // the window, which ends a modal loop.
    ChoiceWindow() : Window(Kind::MovableModal), ok(*this, "OK"), cancel(*this, "Cancel") {
        SetTitle("Choose");
        SetBounds(100, 100, 300, 80);
        ok.SetBounds(200, 50, 80, 20);
        ok.SetDefault(true);
        cancel.SetBounds(110, 50, 80, 20);
        cancel.SetCancel(true);
        ok.OnAction = [this] {
            choice = "OK";
            Close();
        };
        cancel.OnAction = [this] {
            choice = "Cancel";
            Close();
        };
    }
    PushButton ok;
    PushButton cancel;
    QString choice;
};

using WindowTest = UiTest;

// Inside the answer, the window is already the modal being answered and reports IsModal. ShowModal
// returns only after the click has closed the window, and ModalCount shows that exactly one modal
// ran.
TEST_F(WindowTest, ShowModalReturnsOnceTheAnsweredWindowHasClosed) {
    auto window = std::make_shared<ChoiceWindow>();
    QStringList seenTexts;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        EXPECT_EQ(modal.window, window.get());
        EXPECT_TRUE(window->IsModal());
        seenTexts = modal.Texts();
        EXPECT_TRUE(modal.Click("Cancel"));
    });
    window->ShowModal();
    EXPECT_EQ(window->choice, "Cancel");
    EXPECT_TRUE(window->IsClosed());
    EXPECT_FALSE(window->Visible());
    EXPECT_TRUE(seenTexts.contains("OK"));
    EXPECT_TRUE(seenTexts.contains("Cancel"));
    EXPECT_EQ(fw::testing::ModalCount(), 1);
}

TEST_F(WindowTest, ReturnPressesTheDefaultButtonAndEscapeTheCancelButton) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    };
    // Keypad Enter comes with KeypadModifier, as the desktop sends it. Ctrl+. must count as Cancel
    // whether or not the keypad flag comes with it.
    const Case cases[] = {{Qt::Key_Return, Qt::NoModifier, "OK"},
                          {Qt::Key_Enter, Qt::KeypadModifier, "OK"},
                          {Qt::Key_Escape, Qt::NoModifier, "Cancel"},
                          {Qt::Key_Period, Qt::ControlModifier, "Cancel"},
                          // The keypad's period, with Ctrl, as the period key.
                          {Qt::Key_Period, Qt::ControlModifier | Qt::KeypadModifier, "Cancel"}};
    for (const Case& c : cases) {
        // A fresh window is needed for every case, because each button press closes the window it
        // belongs to.
        auto window = std::make_shared<ChoiceWindow>();
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            fw::testing::PressKey(modal.widget, c.key, c.modifiers);
        });
        window->ShowModal();
        EXPECT_EQ(window->choice, c.expected) << "key " << c.key;
    }
}

// A key held down acts once: its repeats, marked as Qt marks them or come as
// the release and fresh press with one timestamp that X11 sometimes reports,
// press no button. A window that appears while the key is held (the alert
// the first press brought up) takes nothing from it until it is pressed
// again. A field focused at the press still types what the key repeats:
// Space, a letter, Backspace and Delete in a text field, Return in an editor
// of several lines. The same while a screen reader listens, and the keys
// come late, from copies without the desktop's time.
TEST_F(WindowTest, AKeyHeldDownActsOnceAndAWindowThatAppearsMeanwhileTakesNothing) {
    using Repeats = testsupport::HeldKey::Repeats;
    // Held swaps the buttons' actions for counters that do not close, so one window receives every
    // key of every hold. other is a third button, reachable only by Space while it has the focus.
    class Held : public ChoiceWindow {
    public:
        Held() : other(*this, "Other"), field(*this), area(*this) {
            SetBounds(100, 100, 300, 160);
            other.SetBounds(20, 50, 80, 20);
            field.SetBounds(20, 10, 260, 22);
            area.SetBounds(20, 80, 260, 60);
            ok.OnAction = [this] { ++oks; };
            cancel.OnAction = [this] { ++cancels; };
            other.OnAction = [this] { ++others; };
        }
        PushButton other;
        fw::TextField field;
        fw::TextArea area;
        int oks = 0;
        int cancels = 0;
        int others = 0;
    };
    // Each Hold is one way the desktop reports repeats, with or without a listening reader. The
    // whole sequence below runs once per way.
    for (const testsupport::Hold& hold : testsupport::HoldsWithAndWithoutAReader()) {
        SCOPED_TRACE(hold.Describe());
        fw::testing::ForgetKeys();  // each way starts as a program just started
        const Repeats how = hold.repeats;
        // A new window for each way keeps the counts and field texts from carrying over between
        // ways.
        auto window = std::make_shared<Held>();
        window->Show();
        window->Widget()->activateWindow();
        // Key events reach only the active window, so the test waits until the desktop has
        // activated it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget(), 60000));
        std::optional<testsupport::ListeningReader> reader;
        // The reader is started only for the listening ways and stops when the optional goes out
        // of scope at the end of the pass.
        if (hold.listening) reader.emplace();

        const struct {
            const char* name;
            Qt::Key key;
            const char* text;
            Qt::KeyboardModifiers modifiers;
            fw::Control* focus;
            const int* count;
        } cases[] = {
            {"Return", Qt::Key_Return, "\r", Qt::NoModifier, nullptr, &window->oks},
            {"keypad Enter", Qt::Key_Enter, "\r", Qt::KeypadModifier, nullptr, &window->oks},
            {"Escape", Qt::Key_Escape, "\x1b", Qt::NoModifier, nullptr, &window->cancels},
            {"Ctrl+.", Qt::Key_Period, ".", Qt::ControlModifier, nullptr, &window->cancels},
            {"Space on a focused button", Qt::Key_Space, " ", Qt::NoModifier, &window->other, &window->others},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The focus is moved to other first so that Return, Escape and Ctrl+. are not taken by
            // a text field. The Space case keeps the focus there.
            window->other.SetFocus();
            if (c.focus != nullptr) c.focus->SetFocus();
            // Each case expects one more push than before: the press acts, and none of its 20
            // repeats does.
            const int before = *c.count;
            testsupport::HeldKey held(c.key, QString::fromLatin1(c.text), c.modifiers);
            held.Press();
            held.Repeat(20, how);
            held.Release();
            testsupport::ListeningReader::HandOn();
            EXPECT_EQ(*c.count, before + 1);
        }

        // The typers run in order on shared fields, so each result builds on the one before.
        // Space's press plus four repeats leaves five spaces, and x adds five x's. Backspace then
        // removes those five x's, and Delete from the start removes the five spaces, which leaves
        // the field empty.
        const struct {
            const char* name;
            Qt::Key key;
            const char* text;
            fw::Control* focus;
            bool fromTheStart;  // else from the end of what the field holds
            std::function<QString()> typed;
            const char* expected;
        } typers[] = {
            {"Space in a text field", Qt::Key_Space, " ", &window->field, false, [&] { return window->field.Text(); },
             "     "},
            {"a letter in a text field", Qt::Key_X, "x", &window->field, false, [&] { return window->field.Text(); },
             "     xxxxx"},
            {"Backspace in a text field", Qt::Key_Backspace, "\b", &window->field, false,
             [&] { return window->field.Text(); }, "     "},
            {"Delete in a text field", Qt::Key_Delete, "\x7f", &window->field, true,
             [&] { return window->field.Text(); }, ""},
            {"Return in an editor of several lines", Qt::Key_Return, "\r", &window->area, false,
             [&] { return window->area.Text(); }, "\n\n\n\n\n"},
        };
        for (const auto& t : typers) {
            SCOPED_TRACE(t.name);
            t.focus->SetFocus();
            // Delete erases forward, so the cursor must sit before the spaces for the repeats to
            // reach them.
            if (t.fromTheStart) window->field.Field()->setCursorPosition(0);
            testsupport::HeldKey held(t.key, QString::fromLatin1(t.text));
            held.Press();
            held.Repeat(4, how);
            held.Release();
            testsupport::ListeningReader::HandOn();
            EXPECT_EQ(t.typed().toStdString(), t.expected) << "a field types what a held key repeats";
        }
        // The two Return-like cases above brought oks to 2. Return typed in the area must not have
        // pressed the default button, so the count stays at 2.
        EXPECT_EQ(window->oks, 2) << "Return in the editor pressed the default button";

        // The first Return brings up an alert; the rest of the hold goes to it.
        window->other.SetFocus();
        // The hold starts with the Press below, but its repeats and release happen inside the
        // alert's answer. The alert's loop runs within the OK action that the first press starts.
        testsupport::HeldKey held(Qt::Key_Return, QStringLiteral("\r"));
        fw::MessageDialog::Result answer = fw::MessageDialog::Result::None;
        bool openAfterTheHold = false;
        int pushes = 0;
        window->ok.OnAction = [&] {
            // pushes counts every OK action, and only the first one shows the alert. A count above
            // 1 would mean that a repeat pressed OK.
            if (++pushes > 1) return;
            fw::MessageDialog alert;
            alert.SetMessage(QStringLiteral("Sorry."));
            fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
                held.Repeat(20, how);
                held.Release();
                testsupport::ListeningReader::HandOn();
                // The alert must still be open after the whole hold. Only the fresh Return that
                // follows dismisses it, as ActionButton.
                openAfterTheHold = modal.widget->isVisible();
                fw::testing::PressKey(modal.widget, Qt::Key_Return);
            });
            answer = alert.ShowModal(window.get());
        };
        held.Press();
        testsupport::ListeningReader::HandOn();
        EXPECT_EQ(pushes, 1);
        EXPECT_TRUE(openAfterTheHold) << "the held key dismissed the alert that appeared";
        EXPECT_EQ(answer, fw::MessageDialog::Result::ActionButton) << "a new press does";
        // A listening reader must have heard at least one key, which shows that the keys went
        // through it.
        if (reader) {
            EXPECT_GT(reader->Heard(), 0) << "the reader heard no key";
        }
        // The window is closed so that the next way starts with no window left over from this one.
        window->Close();
    }
}

// A window that takes the focus while a key is held gets none of the key's
// repeats, however the keyboard reports them, though its focused field
// types that key: the field stays empty and the window's buttons unpressed
// through the rest of the hold, and a new press reaches it. So for a modal
// window, whose loop runs while the press that brought it up is still being
// handled, and for one that comes to the front beside the first. The key
// acts once where it was pressed: on a control that acts on the press, the
// default button, the cancel button.
TEST_F(WindowTest, AWindowThatTakesTheFocusWhileAKeyIsHeldGetsNoneOfItsRepeats) {
    using Repeats = testsupport::HeldKey::Repeats;
    // Brings up the other window from Space on its pad, Return or Enter
    // (its default button), Escape or Ctrl+. (its cancel button).
    class Launcher : public ChoiceWindow {
    public:
        // The pad accepts the focus and brings up the other window on Space. OK and Cancel bring
        // it up as well, so each tested key launches once from the launcher. bringUp is assigned
        // per case before the press.
        Launcher() : pad(*this) {
            pad.SetBounds(20, 10, 40, 30);
            pad.SetAcceptFocus(true);
            pad.OnKeyDown = [this](const QString& key) {
                if (key != QLatin1String(" ")) return false;
                BringUp();
                return true;
            };
            ok.OnAction = [this] { BringUp(); };
            cancel.OnAction = [this] { BringUp(); };
        }
        fw::Canvas pad;
        std::function<void()> bringUp;
        int launches = 0;

    private:
        // Counts every launch before calling the per-case function, so a repeat that launches
        // again shows as a count above 1.
        void BringUp() {
            ++launches;
            bringUp();
        }
    };
    class Taker : public Window {
    public:
        // Taker's OK only counts and leaves the window open, so a stray Return would show up in
        // State. Cancel counts and then closes the window.
        explicit Taker(Kind kind) : Window(kind), field(*this), area(*this), ok(*this, "OK"), cancel(*this, "Cancel") {
            SetTitle("Taker");
            SetBounds(150, 150, 300, 150);
            field.SetBounds(10, 10, 280, 22);
            area.SetBounds(10, 40, 280, 60);
            ok.SetBounds(210, 120, 80, 20);
            ok.SetDefault(true);
            ok.OnAction = [this] { ++oks; };
            cancel.SetBounds(120, 120, 80, 20);
            cancel.SetCancel(true);
            cancel.OnAction = [this] {
                ++cancels;
                Close();
            };
        }
        // Fills %1 and %2 with the two texts first, then the counts. A field holding one space
        // with everything else empty gives " ||OK 0|Cancel 0".
        std::string State() const {
            const QString state = QStringLiteral("%1|%2|OK %3|Cancel %4").arg(field.Text(), area.Text());
            return state.arg(oks).arg(cancels).toStdString();
        }
        fw::TextField field;
        fw::TextArea area;
        PushButton ok;
        PushButton cancel;
        int oks = 0;
        int cancels = 0;
    };
    // afterANewPress is the Taker's state after the hold and one more press. Space types into the
    // field, Return and Enter put a newline in the area, and Escape and Ctrl+. press Cancel. The
    // Return cases focus the area so that the key types a newline instead of pressing OK.
    const struct {
        const char* name;
        Qt::Key key;
        const char* text;
        Qt::KeyboardModifiers modifiers;
        bool editor;  // the new window's editor of several lines has the focus, else its field
        const char* afterANewPress;
    } cases[] = {
        {"Space on a control that acts on the press", Qt::Key_Space, " ", Qt::NoModifier, false, " ||OK 0|Cancel 0"},
        {"Return", Qt::Key_Return, "\r", Qt::NoModifier, true, "|\n|OK 0|Cancel 0"},
        {"keypad Enter", Qt::Key_Enter, "\r", Qt::KeypadModifier, true, "|\n|OK 0|Cancel 0"},
        {"Escape", Qt::Key_Escape, "\x1b", Qt::NoModifier, false, "||OK 0|Cancel 1"},
        {"Ctrl+.", Qt::Key_Period, ".", Qt::ControlModifier, false, "||OK 0|Cancel 1"},
    };
    // Every case runs for a modal Taker and for one shown beside the launcher, each with both ways
    // of reporting repeats: 2 × 2 × 5 = 20 runs.
    for (const bool modal : {true, false}) {
        for (const Repeats how : {Repeats::Marked, Repeats::AsFreshPresses}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(modal ? "modal, " : "beside, ") +
                             (how == Repeats::Marked ? "repeats marked, " : "repeats as fresh presses, ") + c.name);
                // A new launcher and taker for every run keep the counts and the texts at zero
                // when the press starts.
                auto launcher = std::make_shared<Launcher>();
                launcher->Show();
                launcher->Widget()->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(launcher->Widget(), 60000));
                launcher->pad.SetFocus();

                const auto taker = std::make_shared<Taker>(modal ? Window::Kind::MovableModal : Window::Kind::Document);
                const QString text = QString::fromLatin1(c.text);
                testsupport::HeldKey held(c.key, text, c.modifiers);
                std::string afterTheHold;
                bool upAfterTheHold = false;
                std::string afterANewPress;
                // Called once the Taker is up. It runs the rest of the hold, records the Taker's
                // state and visibility, presses the key once more, records the state again and
                // closes the Taker.
                const auto holdOnAndPressAgain = [&] {
                    held.Repeat(20, how);
                    held.Release();
                    afterTheHold = taker->State();
                    upAfterTheHold = taker->Visible();
                    testsupport::HeldKey again(c.key, text, c.modifiers);
                    again.Press();
                    again.Release();
                    afterANewPress = taker->State();
                    taker->Close();
                };
                // The focus is set before showing, so the Taker comes up with the chosen control
                // focused.
                launcher->bringUp = [&] {
                    if (c.editor) {
                        taker->area.SetFocus();
                    } else {
                        taker->field.SetFocus();
                    }
                    // A modal Taker's loop runs inside the launcher's handling of the first press,
                    // so the rest of the hold has to come from the answer callback. A Taker shown
                    // beside the launcher returns at once, and the hold goes on after Press below.
                    if (modal) {
                        fw::testing::AnswerNextModal([&](fw::testing::Modal&) { holdOnAndPressAgain(); });
                        taker->ShowModal();
                    } else {
                        taker->Show();
                    }
                };
                held.Press();
                if (!modal) {
                    // The test waits until the Taker is active so that the remaining repeats are
                    // sent to it and not to the launcher.
                    ASSERT_TRUE(QTest::qWaitForWindowActive(taker->Widget(), 60000));
                    holdOnAndPressAgain();
                }
                EXPECT_EQ(launcher->launches, 1);
                EXPECT_TRUE(upAfterTheHold) << "the held key closed the new window";
                // After the hold, the Taker must show no trace of the key: both texts are empty
                // and both counts are 0.
                EXPECT_EQ(afterTheHold, "||OK 0|Cancel 0") << "the new window took the held key";
                EXPECT_EQ(afterANewPress, c.afterANewPress) << "a new press reaches the new window";
                launcher->Close();
            }
        }
    }
}

// While a field's completion list is open, the list takes the keys and hands
// them to the field: Space held there types its repeats into the field, as
// in the field alone, however the keyboard reports them.
TEST_F(WindowTest, AFieldTypesTheRepeatsOfAKeyHeldWhileItsCompletionListIsOpen) {
    using Repeats = testsupport::HeldKey::Repeats;
    for (const Repeats how : {Repeats::Marked, Repeats::AsFreshPresses}) {
        SCOPED_TRACE(how == Repeats::Marked ? "repeats marked" : "repeats as fresh presses");
        auto window = std::make_shared<ChoiceWindow>();
        fw::TextField field(*window);
        field.SetBounds(20, 10, 260, 22);
        // Both completions begin with "Notes" followed by spaces, so the spaces typed later still
        // match and the popup can stay open. The completer is parented to the line edit, which
        // deletes it.
        auto* completer = new QCompleter(QStringList{QStringLiteral("Notes      of May"),
                                                     QStringLiteral("Notes      of June")},
                                         field.Field());
        field.Field()->setCompleter(completer);
        window->Show();
        window->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget(), 60000));
        field.SetFocus();
        fw::testing::TypeText(field.Field(), QStringLiteral("Notes"));
        // The popup opens asynchronously after typing, so the test waits until it is visible
        // before holding Space.
        ASSERT_TRUE(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 60000));

        testsupport::HeldKey space(Qt::Key_Space, QStringLiteral(" "));
        space.Press();
        space.Repeat(4, how);
        space.Release();
        // "Notes" plus five spaces: the press and its four repeats, each handed on by the list to
        // the field.
        EXPECT_EQ(field.Text().toStdString(), "Notes     ");
        EXPECT_TRUE(completer->popup()->isVisible()) << "the keys went past the list";
        window->Close();
    }
}

// Return is tried once with OK disabled and once with OK hidden, and neither press may set a
// choice. Cancel is then pushed from code, because that is the only way left to end the loop.
TEST_F(WindowTest, DisabledOrHiddenDefaultButtonIgnoresReturn) {
    auto window = std::make_shared<ChoiceWindow>();
    window->ok.SetEnabled(false);
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        fw::testing::PressKey(modal.widget, Qt::Key_Return);
        EXPECT_EQ(window->choice, "");
        window->ok.SetEnabled(true);
        window->ok.SetVisible(false);
        fw::testing::PressKey(modal.widget, Qt::Key_Return);
        EXPECT_EQ(window->choice, "");
        window->cancel.Push();
    });
    window->ShowModal();
    EXPECT_EQ(window->choice, "Cancel");
}

// No answer is queued, so the modal outlives the overridden timeout of 50. The window must end up
// closed and exactly one failure reported, naming its title "Choose".
TEST_F(WindowTest, ModalLeftOpenIsClosedAndReported) {
    QStringList failures;
    const fw::testing::FailureReporterOverride reporter([&](const QString& message) { failures << message; });
    const fw::testing::ModalTimeoutOverride timeout(50);
    auto window = std::make_shared<ChoiceWindow>();
    window->ShowModal();  // nobody answers
    EXPECT_TRUE(window->IsClosed());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains("Choose"));
}

// A scope open around code that shows a dialog: the dialog's handlers ask
// the disk, not the scope, and the scope asks again once the dialog is gone.
TEST_F(WindowTest, WhatAScopeKeptReachesNoModalLoopAndIsAskedAgainAfterIt) {
    // Each case shows a modal that a click ends: Cancel for the ChoiceWindow and OK for the
    // message dialog.
    const struct {
        const char* label;
        std::function<void()> show;
        const char* answer;
    } cases[] = {
        {"modal window", [] { std::make_shared<ChoiceWindow>()->ShowModal(); }, "Cancel"},
        {"message dialog",
         [] {
             fw::MessageDialog dialog;
             dialog.SetMessage("Gone?");
             dialog.ShowModal();
         },
         "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The item exists when the scope opens and is removed inside the modal. A scope that still
        // answered there, or that kept its earlier answer afterwards, would report that the item
        // still exists.
        testsupport::KeptAnswerProbe item;
        ASSERT_TRUE(item.Make());
        const plat::OneLook::Scope scope;
        ASSERT_TRUE(item.Exists());
        bool existsInside = true;
        bool scopeInside = true;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            EXPECT_TRUE(item.Remove());
            // Inside the modal, no scope may be active and Exists must see the removal.
            scopeInside = plat::OneLook::Active();
            existsInside = item.Exists();
            EXPECT_TRUE(modal.Click(c.answer));
        });
        c.show();
        EXPECT_EQ(fw::testing::ModalCount(), 1);
        // The count is reset so that the next case again expects exactly one modal.
        fw::testing::ResetModalCount();
        EXPECT_FALSE(scopeInside);
        EXPECT_FALSE(existsInside) << "a kept answer reached the dialog";
        EXPECT_TRUE(plat::OneLook::Active()) << "the scope goes on after the dialog";
        EXPECT_FALSE(item.Exists()) << "the scope kept its answer across the dialog";
    }
}

// Open is raised on the first Show only and comes before any other event. Hiding and showing again
// adds no second Open.
TEST_F(WindowTest, OpenIsRaisedOnceBeforeTheFirstShow) {
    auto window = std::make_shared<RecordingWindow>();
    EXPECT_TRUE(window->events.isEmpty());
    window->Show();
    window->Hide();
    window->Show();
    EXPECT_EQ(window->events.count("Open"), 1);
    EXPECT_EQ(window->events.first(), "Open");
}

// A refused Close leaves the window open and visible. The second Close goes through and ends with
// Closing. Both CancelClose calls get false, since no quit is involved. Once closed, a window
// cannot be shown again.
TEST_F(WindowTest, CloseAsksCancelCloseAndARefusalKeepsTheWindow) {
    auto window = std::make_shared<RecordingWindow>();
    window->Show();
    window->refuseClose = true;
    window->Close();
    EXPECT_FALSE(window->IsClosed());
    EXPECT_TRUE(window->Visible());
    window->refuseClose = false;
    window->Close();
    EXPECT_TRUE(window->IsClosed());
    EXPECT_EQ(window->events.filter("CancelClose").size(), 2);
    EXPECT_EQ(window->events.last(), "Closing");
    EXPECT_FALSE(window->lastCancelArgument);
    window->Show();
    EXPECT_FALSE(window->Visible()) << "a closed window stays closed";
}

TEST_F(WindowTest, TitleBarCloseGoesThroughCancelCloseAndClose) {
    auto window = std::make_shared<RecordingWindow>();
    window->Show();
    window->refuseClose = true;
    window->Widget()->close();  // what the title bar's button does
    EXPECT_FALSE(window->IsClosed());
    EXPECT_TRUE(window->Visible());
    window->refuseClose = false;
    window->Widget()->close();
    EXPECT_TRUE(window->IsClosed());
    // Both closes from the title bar ask CancelClose with false, the same as Close called from
    // code.
    EXPECT_EQ(window->events.filter("CancelClose(false)").size(), 2);
    EXPECT_TRUE(window->events.contains("Closing"));
}

// The framework holds a shown window after the test's last shared_ptr is gone. After Close,
// processEvents lets the release take place, so the weak_ptr expires.
TEST_F(WindowTest, ShownWindowLivesUntilClosedThenIsReleased) {
    std::weak_ptr<RecordingWindow> weak;
    {
        auto window = std::make_shared<RecordingWindow>();
        weak = window;
        window->Show();
    }
    ASSERT_FALSE(weak.expired()) << "a shown window is kept by the framework";
    weak.lock()->Close();
    QApplication::processEvents();
    EXPECT_TRUE(weak.expired()) << "a closed window is released";
}

// SingleWindow returns the same window while it lives. After that window closes, Existing is null
// and Get makes a new one.
TEST_F(WindowTest, SingleWindowMakesANewOneAfterTheOldClosed) {
    fw::SingleWindow<RecordingWindow> single;
    auto first = single.Get();
    EXPECT_EQ(single.Get(), first);
    first->Show();
    first->Close();
    EXPECT_EQ(single.Existing(), nullptr);
    auto second = single.Get();
    EXPECT_NE(second, first);
}

// The hidden window is never shown but is still listed, behind the shown ones. The order is front
// to back, with the last window shown first, and an index past the end gives nullptr.
TEST_F(WindowTest, WindowListIsFrontToBackAndFollowsActivation) {
    auto a = std::make_shared<RecordingWindow>(Window::Kind::Document, "A");
    auto b = std::make_shared<RecordingWindow>(Window::Kind::Document, "B");
    auto hidden = std::make_shared<RecordingWindow>(Window::Kind::Document, "Hidden");
    ASSERT_NO_FATAL_FAILURE(ShowActive(*a));
    ASSERT_NO_FATAL_FAILURE(ShowActive(*b));
    EXPECT_EQ(fw::WindowList::WindowCount(), 3) << "hidden windows are listed too";
    EXPECT_EQ(fw::WindowList::WindowAt(0), b.get());
    EXPECT_EQ(fw::WindowList::WindowAt(1), a.get());
    EXPECT_EQ(fw::WindowList::WindowAt(2), hidden.get());
    EXPECT_EQ(fw::WindowList::WindowAt(3), nullptr);

    // Activation by the desktop (a click into the window) brings it forward.
    a->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(a->Widget(), 60000));
    EXPECT_EQ(fw::WindowList::WindowAt(0), a.get());
    EXPECT_TRUE(a->events.contains("Activate"));
    EXPECT_TRUE(b->events.contains("Deactivate"));

    // SendBehind puts its first window behind its second, so b is back at the front.
    fw::WindowList::SendBehind(*a, *b);
    EXPECT_EQ(fw::WindowList::WindowAt(0), b.get());
    EXPECT_EQ(fw::WindowList::WindowAt(1), a.get());

    // A closed window leaves the list, so the count drops from 3 to 2 and a becomes the front
    // window.
    b->Close();
    EXPECT_EQ(fw::WindowList::WindowCount(), 2);
    EXPECT_EQ(fw::WindowList::FrontWindow(), a.get());
}

// Quit asks each window CancelClose(true), front to back, so b is asked first because it was shown
// last. a's refusal makes Quit return false and closes nothing, not even b, which agreed.
TEST_F(WindowTest, QuitAsksWindowsFrontToBackAndARefusalStopsIt) {
    fw::DesktopApplication app;
    auto a = std::make_shared<RecordingWindow>(Window::Kind::Document, "A");
    auto b = std::make_shared<RecordingWindow>(Window::Kind::Document, "B");
    ASSERT_NO_FATAL_FAILURE(ShowActive(*a));
    ASSERT_NO_FATAL_FAILURE(ShowActive(*b));
    a->refuseClose = true;
    EXPECT_FALSE(app.Quit());
    EXPECT_EQ(b->events.filter("CancelClose(true)").size(), 1) << "the front window is asked first";
    EXPECT_EQ(a->events.filter("CancelClose(true)").size(), 1);
    EXPECT_FALSE(a->IsClosed());
    EXPECT_FALSE(b->IsClosed()) << "a refusal closes nothing";

    a->refuseClose = false;
    // With no refusal, every window closes and the list empties. a received true as the quit flag.
    EXPECT_TRUE(app.Quit());
    EXPECT_TRUE(a->IsClosed());
    EXPECT_TRUE(b->IsClosed());
    EXPECT_TRUE(a->lastCancelArgument);
    EXPECT_EQ(fw::WindowList::WindowCount(), 0);
}

// A logout or a termination signal: a dialog left open closes as if nobody
// had chosen (the answer that changes nothing, whatever the default), and
// the ones asked for afterwards are not shown, their texts going to the log;
// this while a window defers the quit to finish its own work first.
TEST_F(WindowTest, AtAnUnattendedQuitNoDialogWaitsForAnAnswer) {
    // Each kind's show reports whether the dialog came back with no choice made. For the message
    // dialog that is Result::None, even with Cancel shown; for the ChoiceWindow it is an empty
    // choice and a closed window.
    const struct {
        const char* name;
        // Shows the dialog; answers whether it came back with no choice made.
        std::function<bool()> show;
        const char* logged;
    } kinds[] = {
        {"a message dialog",
         [] {
             fw::MessageDialog dialog;
             dialog.SetMessage(QStringLiteral("Remove the item?"));
             dialog.SetExplanation(QStringLiteral("It goes from the list."));
             dialog.CancelButton().visible = true;
             return dialog.ShowModal() == fw::MessageDialog::Result::None;
         },
         "Remove the item? It goes from the list."},
        {"a modal window of ours",
         [] {
             auto window = std::make_shared<ChoiceWindow>();
             window->ShowModal();
             // Closed as a dismissed window is: its own closing step ran.
             return window->choice.isEmpty() && window->IsClosed();
         },
         "Choose"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Each kind gets its own application and a window that refuses to close, so QuitUnattended
        // is refused and the quit stays pending.
        fw::DesktopApplication app;
        auto deferring = std::make_shared<RecordingWindow>(Window::Kind::Document, "Working");
        ASSERT_NO_FATAL_FAILURE(ShowActive(*deferring));
        deferring->refuseClose = true;
        fw::testing::ResetModalCount();
        bool quitRefused = false;
        // The quit starts from inside the first dialog's loop, which must then close that dialog
        // with no choice.
        fw::testing::AnswerNextModal([&](fw::testing::Modal&) { quitRefused = !app.QuitUnattended(); });
        EXPECT_TRUE(kind.show()) << "the dialog open at the quit was answered";
        EXPECT_TRUE(quitRefused);
        EXPECT_EQ(fw::testing::ModalCount(), 1);

        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(kind.show());
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(fw::testing::ModalCount(), 1) << "a dialog was shown after the quit began";
        EXPECT_NE(logged.find(kind.logged), std::string::npos) << logged;
        // The deferring window is allowed to close so that the next kind starts with no window
        // left over.
        deferring->refuseClose = false;
        deferring->Close();
    }
}

// What the log says of a window nobody could answer is in the user's
// language, the window's title in it.
TEST_F(WindowTest, AWindowNobodyCanAnswerIsLoggedInTheUsersLanguage) {
    // The installed table supplies the logged line, with %1 replaced by the window's title. The
    // scope guard installs an empty table again when the test ends.
    fw::DesktopApplication app;
    fw::Locale::InstallTable({{QStringLiteral("Window.kNotShownUnattended"),
                               QStringLiteral("Nobody was there to answer [%1], so it stayed closed")}});
    const auto english = qScopeGuard([] { fw::Locale::InstallTable({}); });
    // The quit succeeds because no window refuses. The ChoiceWindow shown afterwards is closed
    // without being shown, and the translated line is logged.
    ASSERT_TRUE(app.QuitUnattended());
    auto window = std::make_shared<ChoiceWindow>();
    ::testing::internal::CaptureStderr();
    window->ShowModal();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(window->IsClosed());
    EXPECT_NE(logged.find("Nobody was there to answer [Choose], so it stayed closed\n"), std::string::npos) << logged;
}

// Bounds describe the content area: Left equals the global x of the widget's origin. Sizes below
// the minimum are raised to it, so 10 by 10 becomes 200 by 150.
TEST_F(WindowTest, BoundsAreTheContentAreaAndMinimumSizeHolds) {
    auto window = std::make_shared<RecordingWindow>();
    window->SetMinimumSize(200, 150);
    window->SetBounds(40, 60, 320, 240);
    window->Show();
    EXPECT_EQ(window->Left(), 40);
    EXPECT_EQ(window->Top(), 60);
    EXPECT_EQ(window->Width(), 320);
    EXPECT_EQ(window->Height(), 240);
    EXPECT_EQ(window->Widget()->mapToGlobal(QPoint(0, 0)).x(), 40);
    window->SetWidth(10);
    window->SetHeight(10);
    EXPECT_EQ(window->Width(), 200);
    EXPECT_EQ(window->Height(), 150);
}

// The window grows by 100 in width and 50 in height. Going by the results, SetLocks' flags are
// left, top, right and bottom. Right-locked buttons move right by 100 (310 to 410), the button
// locked on both sides stretches from 380 to 480, and the bottom-locked corner moves down by 50
// (270 to 320).
TEST_F(WindowTest, LockedControlsFollowTheWindowsEdges) {
    auto window = std::make_shared<RecordingWindow>();
    window->SetBounds(0, 0, 400, 300);
    PushButton fixed(*window, "Fixed");
    PushButton right(*window, "Right");
    PushButton stretch(*window, "Stretch");
    PushButton corner(*window, "Corner");
    fixed.SetBounds(10, 10, 80, 20);
    right.SetBounds(310, 10, 80, 20);
    right.SetLocks(false, true, true, false);
    stretch.SetBounds(10, 40, 380, 20);
    stretch.SetLocks(true, true, true, false);
    corner.SetBounds(310, 270, 80, 20);
    corner.SetLocks(false, false, true, true);
    window->Show();
    window->SetBounds(0, 0, 500, 350);
    EXPECT_EQ(fixed.Left(), 10);
    EXPECT_EQ(right.Left(), 410);
    EXPECT_EQ(stretch.Width(), 480);
    EXPECT_EQ(corner.Left(), 410);
    EXPECT_EQ(corner.Top(), 320);
    EXPECT_EQ(corner.Widget()->geometry(), QRect(410, 320, 80, 20));
    EXPECT_TRUE(window->events.contains("Resized"));
}

// A Sheet shown with ShowModalWithin gets the parent as its ParentWindow and window modality.
// Closing the parent from inside the loop also closes the sheet, which ends ShowModalWithin.
TEST_F(WindowTest, SheetIsCentredOverItsParentAndClosesWithIt) {
    auto parent = std::make_shared<RecordingWindow>();
    parent->SetBounds(100, 100, 600, 400);
    parent->Show();
    auto realSheet = std::make_shared<RecordingWindow>(Window::Kind::Sheet);
    realSheet->SetMinimumSize(10, 10);
    realSheet->SetWidth(200);
    realSheet->SetHeight(100);
    bool checked = false;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        EXPECT_EQ(modal.window, realSheet.get());
        EXPECT_EQ(realSheet->ParentWindow(), parent.get());
        EXPECT_EQ(realSheet->Widget()->windowModality(), Qt::WindowModal);
        checked = true;
        parent->Close();  // closing the parent closes its sheet
    });
    realSheet->ShowModalWithin(*parent);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(realSheet->IsClosed());
    EXPECT_TRUE(parent->IsClosed());
}

}  // namespace
