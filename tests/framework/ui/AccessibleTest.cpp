// How the framework's own controls reach assistive technology: the names an
// owner and a label give, actions run from the event loop and only where a
// click could act, and a list's new rows told once however many came.
#include "support/DesktopKeys.h"
#include "support/UiTestSupport.h"

#include "framework/ui/Accessible.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/PagePanel.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"

#include <QAccessible>

#include <QPushButton>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class Form : public fw::Window {
public:
    Form() : Window(Kind::Document) {
        SetTitle("Form");
        SetBounds(60, 60, 420, 260);
    }
};

// A canvas that calls itself "Knob" and counts the presses a reader asks for.
class Knob : public fw::Canvas {
public:
    using Canvas::Canvas;
    int presses = 0;

private:
    void DescribeAccessible(fw::AccessibleFacts& facts) const override {
        facts.role = QAccessible::PushButton;
        facts.name = QStringLiteral("Knob");
        facts.actions << QAccessibleActionInterface::pressAction();
    }
    void DoAccessibleAction(const QString& action) override {
        if (action == QAccessibleActionInterface::pressAction()) ++presses;
    }
};

class AccessibleTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fw::InstallAccessibility();
    }
    static QAccessibleInterface* Of(const fw::Control& control) {
        return QAccessible::queryAccessibleInterface(control.Widget());
    }

    // A push button and a check box under it, each with the action of its own.
    struct OwnAction {
        const char* name;
        fw::Control& control;
        QString action;
    };
    std::vector<OwnAction> ButtonAndBox(const QString& button, const QString& box) {
        fw::PushButton& pushButton = form.Make<fw::PushButton>(button);
        fw::CheckBox& checkBox = form.Make<fw::CheckBox>(box);
        checkBox.SetTop(40);
        return {{"a push button's Press", pushButton, QAccessibleActionInterface::pressAction()},
                {"a check box's Toggle", checkBox, QAccessibleActionInterface::toggleAction()}};
    }

    Form form;
};

TEST_F(AccessibleTest, TheOwnersNameComesFirstThenTheLabelsThenTheClasssOwn) {
    Knob& knob = form.Make<Knob>();
    fw::StaticText& label = form.Make<fw::StaticText>(QStringLiteral("Volume"));
    fw::PushButton& button = form.Make<fw::PushButton>(QStringLiteral("Apply"));
    EXPECT_EQ(Of(knob)->text(QAccessible::Name), "Knob");
    knob.SetAccessibleLabel(label);
    EXPECT_EQ(Of(knob)->text(QAccessible::Name), "Volume");
    label.SetText(QStringLiteral("Loudness"));
    EXPECT_EQ(Of(knob)->text(QAccessible::Name), "Loudness");
    knob.SetAccessibleName(QStringLiteral("Main knob"));
    EXPECT_EQ(Of(knob)->text(QAccessible::Name), "Main knob");

    // A standard widget is told as Qt tells it, a caption's "&" as it shows.
    EXPECT_EQ(Of(button)->role(), QAccessible::PushButton);
    EXPECT_EQ(Of(button)->text(QAccessible::Name), "Apply");
    button.SetCaption(QStringLiteral("Save & Close"));
    EXPECT_EQ(Of(button)->text(QAccessible::Name), "Save & Close");
    EXPECT_EQ(Of(label)->role(), QAccessible::StaticText);
}

TEST_F(AccessibleTest, AnActionRunsFromTheEventLoopAndNotAtAllOnceTheControlHasGone) {
    Knob& knob = form.Make<Knob>();
    ASSERT_NO_FATAL_FAILURE(ShowActive(form));
    Of(knob)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(knob.presses, 0) << "not inside the reader's request";
    QApplication::processEvents();
    EXPECT_EQ(knob.presses, 1);

    auto gone = std::make_unique<Knob>(form);
    Of(*gone)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    gone.reset();
    QApplication::processEvents();
}

TEST_F(AccessibleTest, AListsNewRowsAreToldOnceATurnHoweverManyCameAndNotAtAResize) {
    int reorders = 0;
    const fw::AccessibilityHeardOverride heard([&](QAccessibleEvent& event) {
        if (event.type() == QAccessible::ObjectReorder) ++reorders;
    });
    fw::ListBox& list = form.Make<fw::ListBox>();
    list.SetHasHeading(true);
    list.SetHeading(0, QStringLiteral("Fruit"));
    ASSERT_NO_FATAL_FAILURE(ShowActive(form));
    QApplication::processEvents();
    reorders = 0;
    for (int i = 0; i < 10000; ++i) list.AddRow(QStringLiteral("Row %1").arg(i));
    EXPECT_EQ(reorders, 0);
    QApplication::processEvents();
    EXPECT_EQ(reorders, 1);

    QAccessibleInterface* node = Of(list);
    EXPECT_EQ(node->role(), QAccessible::List);
    EXPECT_EQ(node->text(QAccessible::Name), "Fruit");
    ASSERT_EQ(node->childCount(), 10000);
    EXPECT_EQ(node->child(9999)->text(QAccessible::Name), "Row 9999");
    EXPECT_TRUE(node->child(9999)->state().offscreen);
    list.SetBounds(10, 10, 380, 240);
    QApplication::processEvents();
    EXPECT_EQ(reorders, 1) << "a new size is no new rows";
    list.DeleteAllRows();
    QApplication::processEvents();
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_EQ(reorders, 2);
}

// A reader's default action on a row (Press) does what a double-click on it
// does: the row is selected first, unless it is already, and the list's
// DoubleClick comes with no modifier keys, whatever the last event held.
// SetFocus only selects it, and a disabled list does neither.
TEST_F(AccessibleTest, ARowsPressOpensItAsADoubleClickDoesAndItsSetFocusSelectsIt) {
    fw::ListBox& list = form.Make<fw::ListBox>();
    for (int i = 0; i < 5; ++i) list.AddRow(QStringLiteral("Row %1").arg(i));
    int changes = 0;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> opened;
    list.OnChange = [&] { ++changes; };
    list.OnDoubleClick = [&] { opened.emplace_back(list.ListIndex(), list.EventModifiers()); };
    ASSERT_NO_FATAL_FAILURE(ShowActive(form));
    QTest::mouseDClick(list.Viewport(), Qt::LeftButton, Qt::AltModifier, list.CellBounds(1, 0).center());
    opened.clear();
    changes = 0;

    QAccessibleInterface* row = Of(list)->child(3);
    ASSERT_NE(row, nullptr);
    const QStringList actions = row->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.first(), QAccessibleActionInterface::pressAction()) << "the default action comes first";
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(opened.empty()) << "not inside the reader's request";
    QApplication::processEvents();
    EXPECT_EQ(opened, (std::vector<std::pair<int, Qt::KeyboardModifiers>>{{3, Qt::NoModifier}}));
    EXPECT_EQ(changes, 1);
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(changes, 1) << "a selected row is opened as it is";

    opened.clear();
    Of(list)->child(2)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QApplication::processEvents();
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_TRUE(opened.empty());

    list.SetEnabled(false);
    Of(list)->child(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_TRUE(opened.empty());
}

// A reader's action acts only where a click could: while a modal window
// blocks the form, a control the framework draws, a push button and a check
// box refuse what a reader asks of them when its turn comes, and the box
// keeps what it held; once the modal window has closed, the same actions
// work. The program's own SetValue goes through all along. So it is with a
// control disabled since the request (a check box's Toggle would still turn
// it) or hidden, as on a page of a panel that another page covers: enabled
// and shown again, it does what it is asked.
TEST_F(AccessibleTest, AReadersActionActsOnlyOnAControlAClickCouldReachAtItsTurn) {
    fw::PagePanel& panel = form.Make<fw::PagePanel>(2);
    Knob& knob = form.Make<Knob>();
    fw::PushButton& button = form.Make<fw::PushButton>(QStringLiteral("Apply"));
    fw::CheckBox& box = form.Make<fw::CheckBox>(QStringLiteral("Loud"));
    button.SetTop(40);
    box.SetTop(80);
    for (fw::Control* control : std::initializer_list<fw::Control*>{&knob, &button, &box}) control->SetPanel(&panel, 0);
    int pushes = 0;
    int ticks = 0;
    button.OnAction = [&] { ++pushes; };
    box.OnAction = [&] { ++ticks; };
    ASSERT_NO_FATAL_FAILURE(ShowActive(form));
    const struct {
        const char* name;
        fw::Control& control;
        QString action;
        std::function<std::string()> state;
        std::string worked;
    } cases[] = {
        {"a control the framework draws", knob, QAccessibleActionInterface::pressAction(),
         [&] { return "pressed " + std::to_string(knob.presses); }, "pressed 1"},
        {"a push button", button, QAccessibleActionInterface::pressAction(),
         [&] { return "pushed " + std::to_string(pushes); }, "pushed 1"},
        {"a check box", box, QAccessibleActionInterface::toggleAction(),
         [&] { return "ticked " + std::to_string(ticks) + (box.Value() ? ", on" : ", off"); }, "ticked 2, off"},
    };
    // A click that shows the button's pressed look first (Qt's own account
    // clicks so) has come too once the button is up again.
    const auto act = [&](const fw::Control& control, const QString& action) {
        Of(control)->actionInterface()->doAction(action);
        ASSERT_NO_FATAL_FAILURE(RunPosted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !button.Button()->isDown(); }, 60000));
    };

    auto blocker = std::make_shared<fw::Window>(fw::Window::Kind::MovableModal);
    blocker->SetBounds(200, 200, 200, 100);
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string before = c.state();
            ASSERT_NO_FATAL_FAILURE(act(c.control, c.action));
            EXPECT_EQ(c.state(), before) << "while the modal window is up";
        }
        box.SetValue(true);
        EXPECT_EQ(ticks, 1) << "the program's own change is heard";
        EXPECT_TRUE(box.Value());
        modal.window->Close();
    });
    blocker->ShowModal();

    ASSERT_NO_FATAL_FAILURE(ShowActive(form));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(act(c.control, c.action));
        EXPECT_EQ(c.state(), c.worked) << "with the modal window closed";
    }

    const struct {
        const char* name;
        std::function<void(fw::Control& control, bool reachable)> make;
    } conditions[] = {
        {"disabled", [](fw::Control& control, bool reachable) { control.SetEnabled(reachable); }},
        {"on a page that does not show", [&](fw::Control&, bool reachable) { panel.SetValue(reachable ? 0 : 1); }},
    };
    for (const auto& condition : conditions) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + condition.name);
            const std::string before = c.state();
            Of(c.control)->actionInterface()->doAction(c.action);
            condition.make(c.control, false);
            ASSERT_NO_FATAL_FAILURE(RunPosted());
            EXPECT_EQ(c.state(), before) << "acted on a control a click could not reach";
            condition.make(c.control, true);
            ASSERT_NO_FATAL_FAILURE(act(c.control, c.action));
            EXPECT_NE(c.state(), before) << "once a click could reach it again";
        }
    }
}

// A disabled push button or check box offers no Press or Toggle, as a click
// on it does nothing; enabled again, it offers its own action first.
TEST_F(AccessibleTest, ADisabledButtonOrBoxOffersNoPressOrToggle) {
    const std::vector<OwnAction> cases = ButtonAndBox(QStringLiteral("Apply"), QStringLiteral("Loud"));
    ASSERT_NO_FATAL_FAILURE(ShowActive(form));
    for (const OwnAction& c : cases) {
        SCOPED_TRACE(c.name);
        c.control.SetEnabled(false);
        EXPECT_FALSE(Of(c.control)->actionInterface()->actionNames().contains(c.action));
        c.control.SetEnabled(true);
        const QStringList offered = Of(c.control)->actionInterface()->actionNames();
        ASSERT_FALSE(offered.isEmpty());
        EXPECT_EQ(offered.first(), c.action);
    }
}

// A reader's Press on a push button or Toggle on a check box is answered
// before the button acts: what it opens (a modal window, as the box that asks
// for a new password opens its sheet) comes up from the event loop after the
// request, never inside it, where it would hold the reader for as long as
// the window stays up.
TEST_F(AccessibleTest, APressOrToggleIsAnsweredBeforeTheModalWindowItOpensComesUp) {
    const std::vector<OwnAction> cases = ButtonAndBox(QStringLiteral("Settings"), QStringLiteral("Lock"));
    auto& button = dynamic_cast<fw::PushButton&>(cases[0].control);
    auto& box = dynamic_cast<fw::CheckBox&>(cases[1].control);
    const auto openModal = [] {
        auto modal = std::make_shared<fw::Window>(fw::Window::Kind::MovableModal);
        modal->SetSize(200, 100);
        modal->ShowModal();
    };
    button.OnAction = openModal;
    box.OnAction = openModal;
    ASSERT_NO_FATAL_FAILURE(ShowActive(form));
    for (const OwnAction& c : cases) {
        SCOPED_TRACE(c.name);
        fw::testing::ResetModalCount();
        fw::testing::AnswerNextModal([](fw::testing::Modal& modal) { modal.window->Close(); });
        Of(c.control)->actionInterface()->doAction(c.action);
        EXPECT_EQ(fw::testing::ModalCount(), 0) << "the request is answered first";
        EXPECT_TRUE(QTest::qWaitFor([] { return fw::testing::ModalCount() == 1; }, 60000));
    }
    EXPECT_TRUE(box.Value());
}

// Qt's own dialogs' buttons are told and used the same way: a message box's
// buttons are named by their captions and say which is the default, and while
// a modal window over the box blocks it, a reader's Press does nothing when
// its turn comes; once that window has closed, the Press answers the box.
TEST_F(AccessibleTest, AMessageBoxsButtonActsOnlyWhileNoModalWindowBlocksTheBox) {
    fw::MessageDialog dialog;
    dialog.SetMessage(QStringLiteral("Replace the file?"));
    dialog.ActionButton() = {QStringLiteral("Replace & Keep"), true};
    dialog.CancelButton() = {QStringLiteral("Cancel"), true};
    ASSERT_NO_FATAL_FAILURE(ShowActive(form));
    bool answered = false;
    fw::testing::AnswerNextModal([&](fw::testing::Modal& box) {
        answered = true;
        QPushButton* cancelButton = dialog.QtButton(fw::MessageDialog::Result::CancelButton);
        QAccessibleInterface* replace =
            QAccessible::queryAccessibleInterface(dialog.QtButton(fw::MessageDialog::Result::ActionButton));
        QAccessibleInterface* cancel = QAccessible::queryAccessibleInterface(cancelButton);
        ASSERT_TRUE(replace && cancel);
        EXPECT_EQ(replace->text(QAccessible::Name), "Replace & Keep");
        EXPECT_TRUE(replace->state().defaultButton);
        EXPECT_EQ(cancel->role(), QAccessible::PushButton);
        EXPECT_FALSE(cancel->state().defaultButton);
        fw::testing::AnswerNextModal([&](fw::testing::Modal& over) {
            cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            ASSERT_NO_FATAL_FAILURE(RunPosted());
            // A click that shows the pressed look first has come too by now.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !cancelButton->isDown(); }, 60000));
            EXPECT_TRUE(box.widget->isVisible()) << "the box behind the window is not answered";
            over.window->Close();
        });
        auto over = std::make_shared<fw::Window>(fw::Window::Kind::MovableModal);
        over->SetSize(200, 100);
        over->ShowModal();
        cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    });
    EXPECT_EQ(dialog.ShowModal(&form), fw::MessageDialog::Result::CancelButton);
    EXPECT_TRUE(answered);
}

// A reader's SetFocus moves the focus for someone at the keyboard, on Qt's
// push buttons and check boxes and on the list itself as on the controls the
// framework draws: from the event loop, after the request, the control gets
// the focus as Tab gives it and looks as after Tab (a button and the list
// with their ring, where the focus the program gives shows none), and Space
// acts on it. A message box's button, one of Qt's own dialog's, the same.
TEST_F(AccessibleTest, AReadersSetFocusGivesButtonsBoxesAndTheListTheFocusAsTabDoes) {
    const std::vector<OwnAction> buttons = ButtonAndBox(QStringLiteral("Apply"), QStringLiteral("Loud"));
    fw::ListBox& list = form.Make<fw::ListBox>();
    list.SetBounds(150, 10, 200, 120);
    list.AddRow(QStringLiteral("Alpha"));
    fw::PushButton& elsewhere = form.Make<fw::PushButton>(QStringLiteral("Elsewhere"));
    elsewhere.SetTop(80);
    int pushes = 0;
    dynamic_cast<fw::PushButton&>(buttons[0].control).OnAction = [&] { ++pushes; };
    ASSERT_NO_FATAL_FAILURE(ShowActive(form));
    const auto space = [] {
        testsupport::SendKey(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        testsupport::SendKey(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    };
    // The control's look with the focus the program gives, and after Tab
    // from the control before it; each as in a window just opened.
    const auto looks = [&](fw::Control& control) {
        form.Widget()->setAttribute(Qt::WA_KeyboardFocusChange, false);
        control.SetFocus();
        const QImage programs = Grab(control.Widget());
        QWidget* before = control.Widget()->previousInFocusChain();
        while ((before->focusPolicy() & Qt::TabFocus) == 0 || !before->isVisible()) before = before->previousInFocusChain();
        before->setFocus();
        testsupport::SendKey(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        testsupport::SendKey(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        EXPECT_TRUE(control.HasFocus());
        const QImage tabs = Grab(control.Widget());
        form.Widget()->setAttribute(Qt::WA_KeyboardFocusChange, false);
        elsewhere.SetFocus();
        return std::make_pair(programs, tabs);
    };
    const struct {
        const char* name;
        fw::Control& control;
        bool ringed;
        std::function<std::string()> state;
        std::string afterSpace;
    } cases[] = {
        {"a push button", buttons[0].control, true, [&] { return "pushed " + std::to_string(pushes); }, "pushed 1"},
        {"a check box", buttons[1].control, false,
         [&] { return std::string(dynamic_cast<fw::CheckBox&>(buttons[1].control).Value() ? "on" : "off"); }, "on"},
        {"the list", list, true, [] { return std::string(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [programs, tabs] = looks(c.control);
        if (c.ringed) {
            ASSERT_GT(PixelsChangedVisibly(programs, tabs), 20) << "Tab shows a ring";
        }
        Of(c.control)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        EXPECT_FALSE(c.control.HasFocus()) << "focused inside the reader's request";
        ASSERT_NO_FATAL_FAILURE(RunPosted());
        ASSERT_TRUE(c.control.HasFocus());
        EXPECT_TRUE(c.control.KeyboardFocused());
        EXPECT_EQ(PixelsChangedVisibly(tabs, Grab(c.control.Widget())), 0) << "looks other than after Tab";
        space();
        EXPECT_EQ(c.state(), c.afterSpace);
    }

    fw::MessageDialog dialog;
    dialog.SetMessage(QStringLiteral("Replace the file?"));
    dialog.ActionButton() = {QStringLiteral("Replace"), true};
    dialog.CancelButton() = {QStringLiteral("Cancel"), true};
    fw::testing::AnswerNextModal([&](fw::testing::Modal& box) {
        QPushButton* cancel = dialog.QtButton(fw::MessageDialog::Result::CancelButton);
        const QImage unfocused = Grab(cancel);
        box.widget->setAttribute(Qt::WA_KeyboardFocusChange, false);
        QAccessible::queryAccessibleInterface(cancel)->actionInterface()->doAction(
            QAccessibleActionInterface::setFocusAction());
        EXPECT_FALSE(cancel->hasFocus()) << "focused inside the reader's request";
        ASSERT_NO_FATAL_FAILURE(RunPosted());
        ASSERT_TRUE(cancel->hasFocus());
        EXPECT_GT(PixelsChangedVisibly(unfocused, Grab(cancel)), 20) << "no ring";
        space();
    });
    EXPECT_EQ(dialog.ShowModal(&form), fw::MessageDialog::Result::CancelButton);
}

// A row's object stands for the row it was made for: once rows come or go in
// front of it, the object a reader holds is gone at once (before anything
// else is told in that turn), and the one it asks for at that index is the
// row there now. Rows that come and go in one turn are told too, even when
// their number stays.
TEST_F(AccessibleTest, AHeldRowNeverStandsForAnotherRowOnceRowsComeOrGo) {
    int reorders = 0;
    const fw::AccessibilityHeardOverride heard([&](QAccessibleEvent& event) {
        if (event.type() == QAccessible::ObjectReorder) ++reorders;
    });
    fw::ListBox& list = form.Make<fw::ListBox>();
    for (int i = 0; i < 6; ++i) list.AddRow(QStringLiteral("Row %1").arg(i));
    ASSERT_NO_FATAL_FAILURE(ShowActive(form));
    QApplication::processEvents();
    QAccessibleInterface* node = Of(list);
    const auto held = [&](int row) { return QAccessible::uniqueId(node->child(row)); };

    const struct {
        const char* change;
        std::function<void()> make;
        const char* nowThird;
    } changes[] = {
        {"a row removed in front", [&] { list.RemoveRow(1); }, "Row 4"},
        {"a row inserted in front", [&] { list.InsertRow(0, QStringLiteral("New")); }, "Row 3"},
        {"one gone and one come", [&] {
             list.RemoveRow(0);
             list.AddRow(QStringLiteral("Last"));
         }, "Row 4"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        const QAccessible::Id third = held(3);
        ASSERT_EQ(QAccessible::accessibleInterface(third)->text(QAccessible::Name).left(4), "Row ");
        reorders = 0;
        c.make();
        EXPECT_EQ(QAccessible::accessibleInterface(third), nullptr);
        QApplication::processEvents();
        EXPECT_EQ(QAccessible::accessibleInterface(third), nullptr);
        EXPECT_EQ(reorders, 1);
        ASSERT_NE(node->child(3), nullptr);
        EXPECT_EQ(node->child(3)->text(QAccessible::Name), c.nowThird);
        EXPECT_NE(held(3), third);
    }
}

}  // namespace
