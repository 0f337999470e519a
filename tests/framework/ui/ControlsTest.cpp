/*
 * Drives the framework's basic controls through simulated clicks, typing, mouse moves, wheel turns
 * and key events, then checks their values, callbacks, Qt widgets and pixels. Each test builds its
 * own Form, adds controls to it, shows it where input is needed and reads the result back.
 * Callbacks collect what they hear into counters or lists, which are then compared with whole
 * expected sequences, so both order and count matter. One test also saves a picture of a sample
 * prompt when an environment variable names a folder.
 */
#include "support/UiTestSupport.h"

#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/Keyboard.h"
#include "framework/ui/PagePanel.h"
#include "framework/ui/ProgressWheel.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/ScrollBar.h"
#include "framework/ui/Separator.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/TextArea.h"
#include "framework/ui/TextField.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include <memory>

namespace {

// A modal window with a white back colour, so the sample prompt test can tell painted pixels from
// the background.
class Form : public fw::Window {
public:
    Form() : Window(Kind::MovableModal) {
        SetTitle("Form");
        SetBackColor(Qt::white);
        SetBounds(50, 50, 420, 200);
    }
};

using ControlsTest = UiTest;

TEST_F(ControlsTest, CheckBoxClickChangesValueAndRaisesAction) {
    Form form;
    fw::CheckBox box(form, "Ask for a password");
    box.SetBounds(10, 10, 200, 20);
    int actions = 0;
    box.OnAction = [&] { ++actions; };
    form.Show();
    fw::testing::Click(box.Widget(), QPoint(8, 10));
    EXPECT_TRUE(box.Value());
    // The click already raised one Action; a change made by code raises another, which gives two.
    box.SetValue(false);  // by code: Action too
    EXPECT_EQ(actions, 2);
    box.SetEnabled(false);
    fw::testing::Click(box.Widget(), QPoint(8, 10));
    EXPECT_FALSE(box.Value()) << "a disabled box takes no click";
}

TEST_F(ControlsTest, PasswordFieldMasksTypedTextAndReportsChanges) {
    Form form;
    fw::TextField field(form);
    field.SetBounds(10, 10, 200, 22);
    field.SetPassword(true);
    QStringList changes;
    field.OnTextChange = [&] { changes << field.Text(); };
    form.Show();
    field.SetFocus();
    fw::testing::TypeText(field.Widget(), "Se7");
    EXPECT_EQ(field.Text(), "Se7");
    // OnTextChange fires once per typed character, so three keys give three snapshots of the
    // growing text.
    EXPECT_EQ(changes, QStringList({"S", "Se", "Se7"}));
    EXPECT_EQ(field.Field()->displayText().size(), 3);
    // The masked display has one character per typed one but never shows the real text.
    EXPECT_NE(field.Field()->displayText(), "Se7");
    field.SetLimitText(2);
    // With the limit at 2, longer text set by code is cut to its first two characters.
    field.SetText("abcdef");
    EXPECT_EQ(field.Text(), "ab");
}

TEST_F(ControlsTest, StaticTextIsNeverMarkup) {
    Form form;
    fw::StaticText text(form, "<b>not bold</b>");
    EXPECT_EQ(text.Label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(text.Text(), "<b>not bold</b>");
    text.SetTextAlign(fw::StaticText::Alignment::Center);
    EXPECT_TRUE(text.Label()->alignment() & Qt::AlignHCenter);
    fw::TextArea area(form);
    area.SetText("<i>plain</i>");
    EXPECT_EQ(area.Text(), "<i>plain</i>");
}

TEST_F(ControlsTest, PagePanelShowsOnlyTheControlsOfItsPage) {
    Form form;
    fw::PagePanel panel(form, 2);
    panel.SetBounds(0, 0, 420, 200);
    fw::StaticText first(form, "first");
    fw::StaticText second(form, "second");
    first.SetPanel(&panel, 0);
    second.SetPanel(&panel, 1);
    int changes = 0;
    panel.OnChange = [&] { ++changes; };
    form.Show();
    EXPECT_TRUE(first.Widget()->isVisible());
    EXPECT_FALSE(second.Widget()->isVisible());
    panel.SetValue(1);
    EXPECT_FALSE(first.Widget()->isVisible());
    EXPECT_TRUE(second.Widget()->isVisible());
    // The panel has only pages 0 and 1, so 5 leaves the page at 1 and raises no OnChange; the
    // count stays at the one from SetValue(1).
    panel.SetValue(5);  // out of range: ignored
    EXPECT_EQ(panel.Value(), 1);
    EXPECT_EQ(changes, 1);
    // Hiding the panel hides its page's controls without clearing their own Visible setting.
    panel.SetVisible(false);
    EXPECT_FALSE(second.Widget()->isVisible());
    EXPECT_TRUE(second.Visible()) << "its own setting is kept";
}

TEST_F(ControlsTest, ControlInsideAContainerKeepsWindowCoordinates) {
    Form form;
    fw::Canvas outer(form);
    outer.SetBounds(100, 50, 200, 100);
    fw::Canvas inner(form, &outer);
    // Bounds are given in window coordinates: the outer canvas sits at (100,50), so the inner
    // widget lands at (10,20) inside it.
    inner.SetBounds(110, 70, 20, 10);
    EXPECT_EQ(inner.Widget()->parentWidget(), outer.Widget());
    EXPECT_EQ(inner.Widget()->geometry(), QRect(10, 20, 20, 10));
    // Moving the outer canvas keeps the inner one at window x 110, so its position inside the
    // outer becomes 110 - 120 = -10.
    outer.SetLeft(120);
    EXPECT_EQ(inner.Left(), 110);
    EXPECT_EQ(inner.Widget()->geometry(), QRect(-10, 20, 20, 10));
}

TEST_F(ControlsTest, CanvasGetsDragAndUpOnlyForAClaimedPress) {
    Form form;
    fw::Canvas canvas(form);
    canvas.SetBounds(0, 0, 100, 100);
    QStringList events;
    bool claim = false;
    canvas.OnMouseDown = [&](int x, int y) {
        events << QStringLiteral("down %1,%2").arg(x).arg(y);
        return claim;
    };
    canvas.OnMouseDrag = [&](int x, int y) { events << QStringLiteral("drag %1,%2").arg(x).arg(y); };
    canvas.OnMouseUp = [&](int x, int y) { events << QStringLiteral("up %1,%2").arg(x).arg(y); };
    canvas.OnMouseMove = [&](int x, int y) { events << QStringLiteral("move %1,%2").arg(x).arg(y); };
    form.Show();
    fw::testing::MoveMouse(canvas.Widget(), QPoint(1, 2));
    // OnMouseDown returns false here, so the drag and release that follow are not delivered, and
    // only the earlier plain move and this press are recorded.
    fw::testing::PressMouse(canvas.Widget(), QPoint(5, 5));
    fw::testing::MoveMouse(canvas.Widget(), QPoint(6, 6), Qt::LeftButton);
    fw::testing::ReleaseMouse(canvas.Widget(), QPoint(6, 6));
    claim = true;
    fw::testing::PressMouse(canvas.Widget(), QPoint(10, 10));
    // With the press claimed, drags and the release keep coming even at x 150, outside the 100
    // pixel canvas.
    fw::testing::MoveMouse(canvas.Widget(), QPoint(150, 20), Qt::LeftButton);
    fw::testing::ReleaseMouse(canvas.Widget(), QPoint(150, 20));
    EXPECT_EQ(events, QStringList({"move 1,2", "down 5,5", "down 10,10", "drag 150,20", "up 150,20"}));
}

TEST_F(ControlsTest, WheelGivesWholeStepsDownPositive) {
    Form form;
    fw::Canvas canvas(form);
    canvas.SetBounds(0, 0, 100, 100);
    QList<int> steps;
    canvas.OnMouseWheel = [&](int, int, int, int dy) {
        steps << dy;
        return true;
    };
    form.Show();
    auto wheel = [&](int angle) {
        QWheelEvent event(QPointF(5, 5), canvas.Widget()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas.Widget(), &event);
    };
    // A negative angle, towards the user, reports +1; two +60 halves add up to one notch reported
    // as -1, and 240 reports -2.
    wheel(-120);  // towards the user: down
    wheel(60);
    wheel(60);    // two half notches up make one
    wheel(240);
    EXPECT_EQ(steps, QList<int>({1, -1, -2}));
}

TEST_F(ControlsTest, DisclosureTriangleFlipsOnAClick) {
    Form form;
    fw::DisclosureTriangle triangle(form);
    triangle.SetBounds(10, 10, 13, 13);
    int actions = 0;
    triangle.OnAction = [&] { ++actions; };
    form.Show();
    fw::testing::Click(triangle);
    EXPECT_TRUE(triangle.Value());
    const QImage open = Grab(triangle.Widget());
    fw::testing::Click(triangle);
    EXPECT_FALSE(triangle.Value());
    EXPECT_EQ(actions, 2);
    EXPECT_NE(open, Grab(triangle.Widget())) << "open and closed look different";
}

TEST_F(ControlsTest, ScrollBarClampsAndReportsTheForcedChange) {
    Form form;
    fw::ScrollBar bar(form);
    bar.SetBounds(0, 0, 200, 16);
    EXPECT_EQ(bar.Bar()->orientation(), Qt::Horizontal);
    bar.SetMaximum(100);
    bar.SetValue(80);
    QList<int> values;
    bar.OnValueChanged = [&] { values << bar.Value(); };
    // Lowering the maximum below the value 80 forces it to 50, and that forced change is reported
    // once; the handler is attached after SetValue(80), so that earlier change is not counted.
    bar.SetMaximum(50);
    EXPECT_EQ(values, QList<int>({50}));
}

TEST_F(ControlsTest, ProgressWheelTurnsWhileShown) {
    Form form;
    fw::ProgressWheel wheel(form);
    form.Show();
    const int first = wheel.Step();
    // The wheel's step has to change on its own while shown; the wait ends after 60 seconds at
    // most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return wheel.Step() != first; }, 60000));
}

TEST_F(ControlsTest, KeyboardStateCanBeSetByATest) {
    {
        // Until the scope ends, the Keyboard queries report the modifiers given here rather than
        // the real keys; after it they report Option as up.
        fw::testing::KeyboardScope keys(Qt::AltModifier);
        EXPECT_TRUE(fw::Keyboard::AsyncOptionKey());
        EXPECT_FALSE(fw::Keyboard::AsyncCommandKey());
        // Meta together with Control reads as both Control and Command down.
        keys.Set(Qt::MetaModifier | Qt::ControlModifier);
        EXPECT_TRUE(fw::Keyboard::AsyncControlKey());
        EXPECT_TRUE(fw::Keyboard::AsyncCommandKey());
    }
    EXPECT_FALSE(fw::Keyboard::AsyncOptionKey());
    EXPECT_GE(fw::Screens::Count(), 1);
    EXPECT_FALSE(fw::Screens::AvailableGeometry(0).isEmpty());
    // Index 7 gives an empty rectangle rather than a screen's area.
    EXPECT_EQ(fw::Screens::AvailableGeometry(7), QRect());
}

TEST_F(ControlsTest, KeyTextUsesTheClassicControlCodes) {
    struct Case {
        Qt::Key key;
        QString text;
        int expected;
    };
    // Each key must turn into exactly one character with the code listed, for example Return 13
    // but Enter 3, Escape 27 and Backspace 8, even where the event carries no text.
    const Case cases[] = {{Qt::Key_Return, "\r", 13}, {Qt::Key_Enter, "\r", 3},  {Qt::Key_Escape, "", 27},
                          {Qt::Key_Left, "", 28},     {Qt::Key_Down, "", 31},    {Qt::Key_Delete, "", 127},
                          {Qt::Key_Backspace, "", 8}, {Qt::Key_A, "a", 'a'}};
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        ASSERT_EQ(fw::KeyText(event).size(), 1) << c.key;
        EXPECT_EQ(fw::KeyText(event).at(0).unicode(), c.expected) << c.key;
    }
}

// A prompt like the program's, grabbed to a picture for a look.
TEST_F(ControlsTest, SamplePromptLooksRight) {
    // Held in a shared pointer, unlike the other forms, which live on the stack.
    auto form = std::make_shared<Form>();
    form->SetBounds(60, 60, 444, 144);
    fw::Canvas icon(*form);
    icon.SetBounds(28, 26, 64, 64);
    icon.OnPaint = [](fw::Graphics& g) {
        g.SetForeColor(0x4A78B5);
        g.FillRoundRect(8, 24, 48, 36, 10, 10);
        g.SetPenWidth(6);
        g.SetPenHeight(6);
        g.SetForeColor(0x7A7A7A);
        g.DrawOval(16, 2, 32, 40);
    };
    fw::StaticText label(*form, "Please enter the password:");
    label.SetBounds(114, 29, 315, 20);
    fw::TextField field(*form);
    field.SetBounds(114, 61, 311, 22);
    field.SetPassword(true);
    field.SetText("secret");
    fw::PushButton cancel(*form, "Cancel");
    cancel.SetBounds(266, 107, 69, 20);
    fw::PushButton ok(*form, "OK");
    ok.SetBounds(347, 107, 78, 20);
    ok.SetDefault(true);
    fw::Separator line(*form);
    line.SetBounds(114, 95, 311, 4);
    form->Show();
    const QImage image = Grab(form->Widget());
    EXPECT_EQ(image.size(), QSize(444, 144));
    // The mask drops the alpha byte; (10,130) lies outside every control, so it shows only the
    // white back colour.
    EXPECT_EQ(image.pixel(10, 130) & 0xFFFFFF, 0xFFFFFFu) << "the back colour fills the window";
    // (60,70) is (32,44) inside the canvas at (28,26), within the rounded rectangle filled from
    // (8,24) to (56,60).
    EXPECT_NE(image.pixel(60, 70) & 0xFFFFFF, 0xFFFFFFu) << "the canvas painted";
    // VEILNEST_UI_SAMPLES names a folder to keep the picture in for a look.
    const QString folder = qEnvironmentVariable("VEILNEST_UI_SAMPLES");
    // With the variable unset or empty, no file is written and the test only checks pixels.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(folder).filePath("sample-prompt.png")));
    }
}

}  // namespace
