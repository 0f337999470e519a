#include "support/DesktopKeys.h"
#include "support/UiTestSupport.h"

#include "framework/core/Testing.h"
#include "framework/ui/DesktopApplication.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/MenuItem.h"
#include "framework/ui/TextField.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using fw::MenuBar;
using fw::MenuItem;
using testsupport::Step;

// A document window with the menu bar, a list, a field, a field with a
// completion list and a combo box.
class Keyed : public fw::Window {
public:
    Keyed()
        : Window(Kind::Document), list(Make<fw::ListBox>()), field(*this), completing(*this),
          combo(new QComboBox(Content())) {
        SetTitle("Keys");
        SetBounds(100, 100, 360, 260);
        list.SetBounds(10, 10, 200, 120);
        list.SetSelectsByTyping(true);
        for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta"}) list.AddRow(QString::fromLatin1(name));
        field.SetBounds(10, 140, 200, 22);
        completing.SetBounds(10, 170, 200, 22);
        auto* completer = new QCompleter(QStringList{"abc", "abd", "xyz"}, completing.Field());
        completing.Field()->setCompleter(completer);
        combo->addItems({"One", "Two"});
        combo->setGeometry(220, 140, 120, 22);
        combo->show();
    }
    fw::ListBox& list;
    fw::TextField field;
    fw::TextField completing;
    QComboBox* combo;
};

// File (New, Open, Reveal Ctrl+R), Edit (Copy), Help (Help, Visit, About),
// each opened by Alt and its letter.
std::shared_ptr<MenuBar> MakeBar() {
    auto bar = std::make_shared<MenuBar>();
    const struct {
        const char* name;
        const char* title;
        std::vector<const char*> items;
    } menus[] = {{"FileMenu", "&File", {"New", "Open", "Reveal"}},
                 {"EditMenu", "&Edit", {"Copy"}},
                 {"HelpMenu", "&Help", {"Help", "Visit", "About"}}};
    for (const auto& m : menus) {
        auto menu = std::make_shared<MenuItem>(m.name, "", "");
        menu->SetTextWithAccessKey(QString::fromLatin1(m.title));
        bar->Append(menu);
        for (const char* item : m.items) {
            menu->Append(std::make_shared<MenuItem>(QString::fromLatin1(item), QString::fromLatin1(item),
                                                    QString::fromLatin1(item) == "Reveal" ? "Cmd+R" : ""));
        }
    }
    return bar;
}

class KeyboardTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        app = std::make_unique<fw::DesktopApplication>();
        bar = MakeBar();
        app->SetMenuBar(bar);
        window = std::make_shared<Keyed>();
        ASSERT_NO_FATAL_FAILURE(ShowActive(*window));
    }
    void TearDown() override {
        window->Close();
        UiTest::TearDown();
        app->SetMenuBar(nullptr);
        bar.reset();
        app.reset();
    }

    QString FocusName() const {
        const QWidget* focus = window->Widget()->focusWidget();
        if (qobject_cast<const QMenuBar*>(focus) != nullptr) return QStringLiteral("the bar");
        if (focus == window->list.Widget() || window->list.Widget()->isAncestorOf(focus)) return QStringLiteral("the list");
        if (focus == window->field.Field()) return QStringLiteral("the field");
        if (focus == window->completing.Field()) return QStringLiteral("completing");
        return QStringLiteral("something else");
    }

    // Where the keys left things: the menu or list open and its current
    // item, where the window's focus is (the bar holds it while a menu opened
    // from the keyboard shows), the list's selected row, what the fields hold.
    std::string Outcome() const {
        QString said;
        QWidget* popup = QApplication::activePopupWidget();
        if (auto* menu = qobject_cast<QMenu*>(popup)) {
            said = QStringLiteral("menu %1 at %2")
                       .arg(menu->title().remove(QLatin1Char('&')),
                            menu->activeAction() != nullptr ? menu->activeAction()->text() : QStringLiteral("none"));
        } else if (popup != nullptr) {
            said = window->combo->view()->window() == popup ? QStringLiteral("the combo box's list")
                                                            : QStringLiteral("a completion list");
        } else {
            said = QStringLiteral("no menu");
        }
        said += QStringLiteral(", focus on ") + FocusName();
        const int row = window->list.ListIndex();
        said += QStringLiteral(", list at %1, field '%2', completing '%3'")
                    .arg(row < 0 ? QStringLiteral("none") : window->list.Cell(row, 0), window->field.Text(),
                         window->completing.Text());
        return said.toStdString();
    }

    // Closes whatever menu or list is open and leaves the window as it opened.
    void Reset(fw::Control& focus, int row) {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QApplication::processEvents();  // a completion list gives its field the focus back as it goes
        window->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget(), 60000));
        window->field.SetText(QString());
        window->completing.SetText(QString());
        window->list.SetListIndex(row);
        focus.SetFocus();
        QApplication::processEvents();
        ASSERT_TRUE(focus.Widget()->hasFocus() || focus.Widget()->isAncestorOf(QApplication::focusWidget()));
        fw::testing::ForgetKeys();
    }

    QPoint TitlePoint(const char* title) const {
        auto* qtBar = window->Widget()->findChild<QMenuBar*>();
        for (QAction* action : qtBar->actions()) {
            if (action->text().remove(QLatin1Char('&')) == QLatin1String(title))
                return qtBar->actionGeometry(action).center();
        }
        return {};
    }

    std::unique_ptr<fw::DesktopApplication> app;
    std::shared_ptr<MenuBar> bar;
    std::shared_ptr<Keyed> window;
};

// How a reader answers: not there at all, sooner than the next key comes,
// later than that, and later than Qt's bridge waits for it.
struct Reader {
    const char* name;
    std::optional<std::int64_t> answerMs;
};
const Reader kReaders[] = {
    {"no reader", std::nullopt},
    {"a reader answering in 20 ms", 20},
    {"a reader answering in 45 ms", 45},
    {"a reader answering in 90 ms", 90},
    {"a reader answering in 150 ms", 150},
};
constexpr std::int64_t kGapMs = 60;

// Keys typed a moment apart (xdotool's pace) reach what they were typed for,
// in order, with no reader, with one that answers before the next key comes,
// after it, and after Qt's bridge stops waiting: the bridge then hands the
// keys on late, while a menu's letter acts at once and a click at its time,
// so menus and lists open and close among keys typed before and after. A key
// typed before the menu or list open now appeared (the Alt of Alt+letter, a
// letter typed in a field) doesn't go to it; a key typed after what opened
// it does, though the menu itself came later; one typed while a menu showed
// that has closed since (by an Escape typed before it) goes where the keys
// go now; a key the reader kept for itself leaves nothing behind.
TEST_F(KeyboardTest, KeysTypedAheadOfAReaderReachWhatTheyWereTypedFor) {
    fw::testing::ManualClock clock;
    const auto click = [this](const char* title) {
        return [this, title] {
            auto* qtBar = window->Widget()->findChild<QMenuBar*>();
            QTest::mouseClick(qtBar, Qt::LeftButton, Qt::NoModifier, TitlePoint(title));
        };
    };
    // "a", then "b" held: a press, four repeats as X11 reports them (a release
    // and a press with one time), the release.
    std::vector<Step> heldB = testsupport::Typed({"a"}, kGapMs);
    {
        auto held = std::make_shared<testsupport::HeldKey>(Qt::Key_B, QStringLiteral("b"));
        heldB.push_back({kGapMs, [held] { held->Press(); }});
        for (int i = 1; i <= 4; ++i) {
            heldB.push_back({kGapMs + 33 * i, [held] { held->Repeat(1, testsupport::HeldKey::Repeats::AsFreshPresses); }});
        }
        heldB.push_back({kGapMs + 33 * 5, [held] { held->Release(); }});
    }
    std::vector<Step> keptThenClicked = testsupport::Typed({"Down"}, kGapMs);
    keptThenClicked.push_back({1000, click("File")});
    for (const Step& step : testsupport::Typed({"Down"}, kGapMs, 1100)) keptThenClicked.push_back(step);

    const struct {
        const char* name;
        fw::Control* focus;
        int row;
        std::vector<Step> steps;
        const char* expected;
        Qt::Key kept = Qt::Key_unknown;
    } cases[] = {
        {"Alt+F", &window->list, 0, testsupport::Typed({"alt+f"}, kGapMs),
         "menu File at New, focus on the bar, list at Alpha, field '', completing ''"},
        {"Alt+E", &window->list, 0, testsupport::Typed({"alt+e"}, kGapMs),
         "menu Edit at Copy, focus on the bar, list at Alpha, field '', completing ''"},
        {"Alt+H", &window->list, 0, testsupport::Typed({"alt+h"}, kGapMs),
         "menu Help at Help, focus on the bar, list at Alpha, field '', completing ''"},
        {"Alt+H, Down, Down", &window->list, 0, testsupport::Typed({"alt+h", "Down", "Down"}, kGapMs),
         "menu Help at About, focus on the bar, list at Alpha, field '', completing ''"},
        {"Alt+H, Escape, Down, Down", &window->list, 0,
         testsupport::Typed({"alt+h", "Escape", "Down", "Down"}, kGapMs),
         "menu Help at Visit, focus on the bar, list at Alpha, field '', completing ''"},
        {"Alt+H, Escape, Escape, Down", &window->list, 0,
         testsupport::Typed({"alt+h", "Escape", "Escape", "Down"}, kGapMs),
         "no menu, focus on the list, list at Bravo, field '', completing ''"},
        {"Alt+F, Down, Down", &window->list, 0, testsupport::Typed({"alt+f", "Down", "Down"}, kGapMs),
         "menu File at Reveal, focus on the bar, list at Alpha, field '', completing ''"},
        {"Down, Alt+F, Down", &window->list, 0, testsupport::Typed({"Down", "alt+f", "Down"}, kGapMs),
         "menu File at Open, focus on the bar, list at Bravo, field '', completing ''"},
        {"Alt+H, Escape, Alt+F", &window->list, 0, testsupport::Typed({"alt+h", "Escape", "alt+f"}, kGapMs),
         "menu File at New, focus on the bar, list at Alpha, field '', completing ''"},
        {"Alt+H, Alt, Alt+F", &window->list, 0, testsupport::Typed({"alt+h", "alt", "alt+f"}, kGapMs),
         "menu File at New, focus on the bar, list at Alpha, field '', completing ''"},
        {"letters in a field, then Alt+F", &window->field, 0, testsupport::Typed({"a", "b", "alt+f"}, kGapMs),
         "menu File at New, focus on the bar, list at Alpha, field 'ab', completing ''"},
        {"letters in a field, then a click on a menu's title", &window->field, 0,
         [&] {
             std::vector<Step> steps = testsupport::Typed({"a", "b"}, kGapMs);
             steps.push_back({2 * kGapMs, click("Help")});
             return steps;
         }(),
         "menu Help at none, focus on the field, list at Alpha, field 'ab', completing ''"},
        {"letters in a field, then a click on a combo box", &window->field, 0,
         [&] {
             std::vector<Step> steps = testsupport::Typed({"a", "b"}, kGapMs);
             steps.push_back({2 * kGapMs, [this] { QTest::mouseClick(window->combo, Qt::LeftButton); }});
             return steps;
         }(),
         "the combo box's list, focus on something else, list at Alpha, field 'ab', completing ''"},
        {"letters in a field with a completion list", &window->completing, 0, testsupport::Typed({"a", "b"}, kGapMs),
         "a completion list, focus on completing, list at Alpha, field '', completing 'ab'"},
        {"a key the reader keeps, a menu opened by a click, that key", &window->list, 3, keptThenClicked,
         "menu File at New, focus on the list, list at Delta, field '', completing ''", Qt::Key_Down},
        {"a key the reader keeps, Alt+F, that key", &window->list, 3, testsupport::Typed({"Down", "alt+f", "Down"}, kGapMs),
         "menu File at Open, focus on the bar, list at Delta, field '', completing ''", Qt::Key_Down},
        {"a letter, then another held", &window->field, 0, heldB,
         "no menu, focus on the field, list at Alpha, field 'abbbbb', completing ''"},
    };
    for (const Reader& r : kReaders) {
        SCOPED_TRACE(r.name);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_NO_FATAL_FAILURE(Reset(*c.focus, c.row));
            std::optional<testsupport::ListeningReader> reader;
            if (r.answerMs) {
                reader.emplace();
                reader->SetAnswerMs(*r.answerMs);
                if (c.kept != Qt::Key_unknown) reader->KeepNext(c.kept);
            }
            testsupport::Play(c.steps, reader ? &*reader : nullptr);
            EXPECT_EQ(Outcome(), c.expected);
            if (reader) {
                EXPECT_GT(reader->Heard(), 0) << "the reader heard no key";
            }
        }
    }
}

// A menu item's shortcut held down acts once, where X11 sends the window
// each repeat as a release and a fresh press with one time, with or without
// a reader: the answer the first sight gives the repeat's shortcut override
// is the answer Qt's window-system layer reads.
TEST_F(KeyboardTest, AShortcutHeldDownActsOnceHoweverTheRepeatsCome) {
    int reveals = 0;
    window->AddMenuHandler("Reveal", [&] {
        ++reveals;
        return true;
    });
    for (const testsupport::Hold& hold : testsupport::HoldsWithAndWithoutAReader()) {
        SCOPED_TRACE(hold.Describe());
        ASSERT_NO_FATAL_FAILURE(Reset(window->list, 0));
        std::optional<testsupport::ListeningReader> reader;
        if (hold.listening) reader.emplace();
        const int before = reveals;
        testsupport::SendKey(QEvent::KeyPress, Qt::Key_Control);
        testsupport::HeldKey held(Qt::Key_R, QStringLiteral("\x12"), Qt::ControlModifier);
        held.Press();
        held.Repeat(10, hold.repeats);
        held.Release();
        testsupport::SendKey(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        testsupport::ListeningReader::HandOn();
        EXPECT_EQ(reveals, before + 1);
    }
}

}  // namespace
