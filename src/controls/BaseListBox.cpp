/*
 * A list box that adds behaviour on top of FSGradientListbox. The constructor routes each
 * framework event to a method here; each method does its own work and then calls the matching
 * public handler if one is set. It adds type-to-select, Delete and Backspace as OnDelete, copying
 * cells to the clipboard, and striped rows. While the ListBoxTimer runs, keys collect in KeyTyped,
 * and FindInitials selects the row they lead to. Change events are filtered by LastPosition,
 * LastSelCount and the Removing flag.
 */
#include "controls/BaseListBox.h"

#include "framework/core/Text.h"
#include "framework/core/Yield.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/MenuBar.h"

namespace {

constexpr int kSearchPeriodMs = 500;
constexpr int kHeadingStrip = 17;
// The stripe colour, painted behind even rows (0, 2, 4 and so on).
const QColor kStripe(236, 243, 254);
const QString kEndOfLine = QStringLiteral("\n");

// The three-way lexicographic comparison of two texts: -1, 0 or 1.
int StrComp(const QString& a, const QString& b) {
    // Only the sign of QString::compare is kept, so the sum of two results in FindInitials stays
    // between -2 and 2.
    const int order = QString::compare(a, b, Qt::CaseSensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void EnableMenuItemNamed(const QString& name) {
    fw::MenuBar* bar = fw::MenuBar::Current();
    if (bar == nullptr) return;
    if (fw::MenuItem* item = bar->Find(name)) item->SetEnabled(true);
}

// Sets a flag for as long as it lives, also when an exception leaves.
class FlagScope {
public:
    // Sets the flag on construction and clears it in the destructor, so the flag is also cleared
    // when an exception leaves the scope.
    explicit FlagScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~FlagScope() { mFlag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
};

}  // namespace

BaseListBox::BaseListBox(fw::Window& window, fw::Control* container) : FSGradientListbox(window, container) {
    SetSelectsByTyping(true);
    // Assigns the base classes' event slots. Members of the same names declared here hide them, so
    // qualifying each slot with its base class keeps the two apart.
    FSGradientListbox::OnCellBackgroundPaint = [this](fw::Graphics& g, int row, int column) {
        return CellBackgroundPaint(g, row, column);
    };
    FSGradientListbox::OnGotFocus = [this] { GotFocus(); };
    FSGradientListbox::OnLostFocus = [this] { LostFocus(); };
    fw::ListBox::OnMouseDown = [this](int x, int y) { return MouseDown(x, y); };
    fw::ListBox::OnChange = [this] { Change(); };
    fw::ListBox::OnDoubleClick = [this] { DoubleClick(); };
    fw::ListBox::OnEditCopy = [this] { return EditCopy(); };
    fw::ListBox::OnEditClear = [this] { return EditClear(); };
    fw::Control::OnOpen = [this] { Open(); };
    fw::Control::OnClosing = [this] { Closing(); };
    fw::Control::OnKeyDown = [this](const QString& key) { return KeyDown(key); };
    fw::Control::OnEnableMenuItems = [this] { EnableMenuItems(); };
}

BaseListBox::~BaseListBox() = default;

// --- framework events ----------------------------------------------------------

bool BaseListBox::CellBackgroundPaint(fw::Graphics& g, int row, int column) {
    // The stripe is drawn first, under whatever the public handler then paints. Without a handler
    // the method returns false.
    if (Striped && row % 2 == 0) {
        g.SetForeColor(kStripe);
        g.FillRect(0, 0, g.Width(), g.Height());
    }
    return OnCellBackgroundPaint ? OnCellBackgroundPaint(g, row, column) : false;
}

void BaseListBox::GotFocus() {
    mHasFocus = true;
    if (OnGotFocus) OnGotFocus();
}

void BaseListBox::LostFocus() {
    mHasFocus = false;
    if (OnLostFocus) OnLostFocus();
}

bool BaseListBox::MouseDown(int x, int y) {
    // The top 17 pixels are the heading. Returning true there swallows the click.
    if (DisableHeader && y < kHeadingStrip) return true;
    return fw::Raise(OnMouseDown, x, y);
}

void BaseListBox::Change() {
    if (Removing) return;
    // A Change with the same index and the same selection count as last time is dropped. For
    // example, if row 3 is reselected while it is already the only selection, nothing is reported.
    if (ListIndex() == LastPosition && SelCount() == LastSelCount) return;
    // The handler still finds the previous selection in the records.
    if (OnChange) OnChange();
    LastSelCount = SelCount();
    LastPosition = ListIndex();
}

void BaseListBox::Open() {
    // -1 matches no row, so the first selection after opening differs from the stored position.
    LastPosition = -1;
    // The timer is made here and dropped in Closing. Every use of it below checks for null, since
    // keys may arrive before Open or after Closing.
    mTimer = std::make_unique<ListBoxTimer>(this);
    fw::Raise(OnOpen);
}

void BaseListBox::Closing() {
    mTimer.reset();
    if (OnClosing) OnClosing();
}

void BaseListBox::EnableMenuItems() {
    // Copy and Clear are enabled only while a row is selected; both are found by name in the
    // current bar.
    if (ListIndex() >= 0) {
        EnableMenuItemNamed(QStringLiteral("EditCopy"));
        EnableMenuItemNamed(QStringLiteral("EditClear"));
    }
    if (OnEnableMenuItems) OnEnableMenuItems();
}

void BaseListBox::DoubleClick() {
    const Qt::KeyboardModifiers held = EventModifiers();
    const bool option = held.testFlag(Qt::AltModifier);
    const bool control = held.testFlag(Qt::MetaModifier);
    // Alt alone gives 1, Alt with Meta gives 2, and Meta alone or no modifier gives 0.
    const int code = option && control ? 2 : (option ? 1 : 0);
    if (OnDoubleClick) OnDoubleClick(code);
}

bool BaseListBox::KeyDown(const QString& key) {
    // A modifier pressed alone types nothing and is no key to the list.
    if (key.isEmpty()) return false;
    const int code = key.at(0).unicode();
    // Both key codes, 8 and 127, are handled as delete keys.
    if (code == 8 || code == 127) {
        // Backspace and Delete alike: a desktop's lists remove with Delete.
        if (OnDelete) OnDelete();
        if (mTimer) mTimer->SetMode(fw::Timer::ModeOff);
    } else if (code == ' ' && KeyTyped.isEmpty()) {
        // Space presses the selected row's button, as it presses a focused
        // button; a space inside a name being typed is part of the name.
        const int row = ListIndex();
        // Nothing is pressed when no row is selected or the row has no accessible button.
        if (row >= 0 && AccessibleRowButton(row).present) PressAccessibleRowButton(row);
        if (mTimer) mTimer->SetMode(fw::Timer::ModeOff);
    } else if ((code == 13 || code == 3) && mTimer && mTimer->Mode() != fw::Timer::ModeOff) {
        // Return ends a name being typed: the row it leads to is selected
        // now, and that is the row the list then opens, not the one the
        // typing was moving away from.
        FindInitials();
    } else if (isaCommand(key)) {
        // The text typed so far stays for the next printable key.
        if (mTimer) mTimer->SetMode(fw::Timer::ModeOff);
    } else {
        if (mTimer) {
            // The first printable key starts the 500 ms timer. Further keys typed while it runs
            // set its Flag instead of restarting it.
            if (mTimer->Mode() == fw::Timer::ModeOff) {
                mTimer->SetPeriod(kSearchPeriodMs);
                mTimer->SetMode(fw::Timer::ModeMultiple);
            } else {
                mTimer->Flag = true;
            }
        }
        KeyTyped += key;
    }
    // Every key then goes to OnKeyDown, whether or not it was handled above, and that handler's
    // answer is the result.
    return OnKeyDown ? OnKeyDown(key) : false;
}

bool BaseListBox::EditCopy() {
    // An OnCopy that returns true takes over the copy entirely.
    if (OnCopy && OnCopy()) return true;
    QString text;
    // With one selected row, the first cell of ListIndex is copied. Otherwise the first cell of
    // each selected row is copied, joined by carriage returns, as in "a\rb". With no selection the
    // copied text is empty.
    if (SelCount() == 1) {
        text = Cell(ListIndex(), 0);
    } else {
        QStringList cells;
        for (int row = 0; row < ListCount(); ++row) {
            if (Selected(row)) cells << Cell(row, 0);
        }
        text = cells.join(QChar(13));
    }
    fw::Clipboard::SetText(text);
    return true;
}

bool BaseListBox::EditClear() {
    if (OnDelete) OnDelete();
    return true;
}

// --- methods ---------------------------------------------------------------------

void BaseListBox::FindInitials() {
    if (mTimer) mTimer->SetMode(fw::Timer::ModeOff);
    // The length is counted in UTF-16 units and sets how much of each cell is compared.
    const int length = static_cast<int>(KeyTyped.size());
    const QString typed = KeyTyped.toUpper();
    int column = 0;
    // The search column is the first one with a visible width, else column 0.
    for (int c = 0; c < ColumnCount(); ++c) {
        if (WidthActual(c) > 0) {
            column = c;
            break;
        }
    }
    // The row whose prefix equals the typed text, else the first with the
    // greatest prefix that sorts before it, else row 0.
    QString best;
    int found = 0;
    for (int row = 0; row < ListCount(); ++row) {
        const QString prefix = Cell(row, column).left(length).toUpper();
        const int a = StrComp(prefix, typed);
        if (a == 0) {
            found = row;
            break;
        }
        // Only a prefix that sorts before the typed text and after best gives a sum of 0. For
        // example, with "MA" typed and rows "Apple", "Lemon", "Zoo": "AP" becomes best (row 0),
        // then "LE" beats it (row 1), and "ZO" sorts after "MA", so row 1 is selected. An equal
        // prefix keeps the earlier row.
        if (a + StrComp(prefix, best) == 0) {
            best = prefix;
            found = row;
        }
        // Yields on each row so other events can run during a long search.
        fw::Yield();
    }
    // An empty list keeps its selection; KeyTyped is cleared either way.
    if (ListCount() > 0) SetListIndex(found);
    KeyTyped.clear();
}

void BaseListBox::Remove(int row) {
    // LastPosition is saved and then cleared to -1, and Removing blocks Change while the row goes.
    // The clamped index is then set after the scope ends, so its Change reaches OnChange. For
    // example, with position 4 in a five-row list and row 4 removed, the selection becomes row 3.
    // An emptied list gives -1.
    int position = LastPosition;
    LastPosition = -1;
    {
        FlagScope removing(Removing);
        fw::ListBox::RemoveRow(row);
        position = std::min(position, ListCount() - 1);
    }
    SetListIndex(position);
}

void BaseListBox::ForceChange() {
    // Skips the filters in Change and leaves LastPosition and LastSelCount as they are.
    if (OnChange) OnChange();
}

void BaseListBox::DeleteAllRows() {
    FlagScope removing(Removing);
    LastPosition = -1;
    fw::ListBox::DeleteAllRows();
}

int BaseListBox::FindString(const QString& text, int column) const {
    for (int row = 0; row < ListCount(); ++row) {
        // The first matching row wins; the result is -1 when no row matches.
        if (fw::TextEquals(Cell(row, column), text)) return row;
    }
    return -1;
}

QString BaseListBox::GetRowText(int row, const QString& separator, bool allColumns) const {
    if (row == -1) return QString();
    // An empty separator means a tab.
    const QString between = separator.isEmpty() ? QStringLiteral("\t") : separator;
    QString text;
    for (int column = 0; column < ColumnCount(); ++column) {
        // Columns of width 0 or less are skipped unless allColumns is set.
        if (!allColumns && WidthActual(column) <= 0) continue;
        if (!text.isEmpty()) text += between;
        text += Cell(row, column);
    }
    return text;
}

QString BaseListBox::GetListText(bool selectedOnly, const QString& separator, bool allColumns) {
    // A single selected row always uses tabs and visible columns only, whatever separator and
    // allColumns say, and gets no end-of-line.
    if (selectedOnly && SelCount() == 1) return GetRowText(ListIndex(), QString(), false);
    int last = ListCount() - 1;
    if (selectedOnly) {
        while (last >= 0 && !Selected(last)) --last;
    }
    QString text;
    for (int row = 0; row <= last; ++row) {
        if (selectedOnly && !Selected(row)) continue;
        text += GetRowText(row, separator, allColumns) + kEndOfLine;
    }
    return text;
}

// An empty key and any character below 32, such as Return (13) or Tab (9), count as commands.
bool BaseListBox::isaCommand(const QString& key) { return key.isEmpty() || key.at(0).unicode() < 32; }
