/*
 * Keeps a copy of each row's picture and mask in two vectors indexed by row, and paints column 0
 * itself through the gradient list's cell text hook. The vectors grow when a picture is stored,
 * lose an entry when its row is removed and are cleared with all rows. A column 0 cell with a
 * picture draws the picture, masked when a mask is stored, then its text beside it as one trimmed
 * block or two lines. Other cells get the custom font and go to the owner's OnCellTextPaint.
 */
#include "controls/BigIconList.h"

#include "framework/core/Exceptions.h"

#include <algorithm>

namespace {

const QString kEndOfLine = QStringLiteral("\n");
const QString kEllipsis = QString(QChar(0x2026));
constexpr int kTextGap = 6;
constexpr int kSecondLineSize = 11;
const QColor kSecondLineSelected(224, 224, 224);
const QColor kSecondLine(117, 126, 114);

// A picture of its own with the same pixels and mask (a picture not made yet
// is made when its row is first drawn).
fw::PicturePtr Clone(const fw::PicturePtr& source) { return source->Copy(); }

// A negative row raises before any growth, but the resize comes before the nil check. Storing at
// row 4 in an empty array leaves five entries, rows 0 to 3 nil, even when the picture is nil.
void Store(std::vector<fw::PicturePtr>& pictures, int row, const fw::PicturePtr& picture) {
    if (row < 0) throw fw::OutOfBoundsException(QStringLiteral("no such row"));
    if (static_cast<int>(pictures.size()) <= row) pictures.resize(static_cast<size_t>(row) + 1);
    if (!picture) throw fw::NilObjectException(QStringLiteral("a list row's picture is nil"));
    pictures[static_cast<size_t>(row)] = Clone(picture);
}

// Rows never stored, or past the array's end, give nullptr rather than raising.
fw::PicturePtr At(const std::vector<fw::PicturePtr>& pictures, int row) {
    return row >= 0 && row < static_cast<int>(pictures.size()) ? pictures[static_cast<size_t>(row)] : nullptr;
}

// Entries after the row shift down one, keeping each picture with its row; a row beyond the array
// has nothing to erase.
void EraseAt(std::vector<fw::PicturePtr>& pictures, int row) {
    if (row >= 0 && row < static_cast<int>(pictures.size())) pictures.erase(pictures.begin() + row);
}

}  // namespace

BigIconList::BigIconList(fw::Window& window, fw::Control* container) : BaseListBox(window, container) {
    // This takes the base's hook, and the owner's handler is this class's own OnCellTextPaint,
    // raised from CellTextpaint.
    FSGradientListbox::OnCellTextPaint = [this](fw::Graphics& g, int row, int column, int x, int y) {
        return CellTextpaint(g, row, column, x, y);
    };
}

void BigIconList::BigIcon(int row, const fw::PicturePtr& picture) {
    Store(mBigIcon, row, picture);
    InvalidateCell(row, 0);
}

void BigIconList::BigIconMask(int row, const fw::PicturePtr& picture) {
    Store(mBigIconMask, row, picture);
    InvalidateCell(row, 0);
}

fw::PicturePtr BigIconList::BigIcon(int row) const { return At(mBigIcon, row); }

fw::PicturePtr BigIconList::BigIconMask(int row) const { return At(mBigIconMask, row); }

void BigIconList::RemoveRow(int row) {
    // An out-of-range row goes straight to the base so that it raises, with the pictures
    // untouched.
    if (row < 0 || row >= ListCount()) {
        fw::ListBox::RemoveRow(row);  // raises for a row the list does not have
        return;
    }
    // The pictures move first, so a Change raised by the removal finds each
    // row's picture with its row.
    EraseAt(mBigIcon, row);
    EraseAt(mBigIconMask, row);
    fw::ListBox::RemoveRow(row);
}

void BigIconList::DeleteAllRows() {
    // The rows go first, then both picture arrays, so no stale picture waits for a later row.
    BaseListBox::DeleteAllRows();
    mBigIcon.clear();
    mBigIconMask.clear();
}

void BigIconList::ApplyCustomFont(fw::Graphics& g) const {
    if (!CustomTextFont.isEmpty()) g.SetTextFont(CustomTextFont);
    if (CustomTextSize > 0) g.SetTextSize(CustomTextSize);
}

bool BigIconList::CellTextpaint(fw::Graphics& g, int row, int column, int x, int y) {
    if (column != 0) {
        ApplyCustomFont(g);
        return fw::Raise(OnCellTextPaint, g, row, column, x, y);
    }
    const fw::PicturePtr picture = BigIcon(row);
    // Without a picture, column 0 goes to the owner without the custom font being applied.
    if (!picture) return fw::Raise(OnCellTextPaint, g, row, column, x, y);

    // The picture is drawn onto a screen-depth copy so the mask can be applied. If that copy
    // cannot be made, the picture is skipped but the text is still drawn. With a 40 px row and a
    // 32 px picture the top is 4; a taller picture sits at 0.
    fw::PicturePtr icon =
        fw::Picture::CreateAtScreenDepth(picture->Width(), picture->Height(), picture->DevicePixelRatio());
    if (icon) {
        icon->Graphics().DrawPicture(picture, 0, 0);
        if (const fw::PicturePtr mask = BigIconMask(row)) icon->Mask()->Graphics().DrawPicture(mask, 0, 0);
        g.DrawPicture(icon, 0, std::max(0, (DefaultRowHeight() - picture->Height()) / 2));
    }
    ApplyCustomFont(g);
    const QString text = Cell(row, 0);
    const int left = picture->Width() + kTextGap;
    if (text.contains(kEndOfLine)) {
        DrawTwoLines(g, row, text, left);
        return true;
    }
    const int room = g.Width() - left;
    // The text wraps within the room right of the picture and is cut to the row height.
    const QString shown = TrimText(g, text, room, DefaultRowHeight());
    const int height = g.StringHeight(shown, room);
    g.DrawString(shown, left, g.TextAscent() + std::max(0, (DefaultRowHeight() - height) / 2), room, false);
    return true;
}

void BigIconList::DrawTwoLines(fw::Graphics& g, int row, const QString& text, int left) {
    const int width = g.Width();
    const int ascent = g.TextAscent();
    const QStringList lines = text.split(kEndOfLine);
    g.DrawString(lines.value(0), left, ascent + 4, width, true);
    const QString second = lines.value(1);
    if (second.isEmpty()) return;
    // The grey second line turns light only in a selected row while the list has focus.
    g.SetForeColor(HasFocus() && Selected(row) ? kSecondLineSelected : kSecondLine);
    g.SetTextSize(kSecondLineSize);
    g.DrawString(second, left, ascent + g.TextHeight() + 4, width, true);
}

QString BigIconList::TrimText(const fw::Graphics& g, const QString& text, int width, int height) {
    // Characters are chopped one at a time until the text plus "…" fits. If nothing fits, only "…"
    // is returned.
    if (g.StringHeight(text, width) <= height) return text;
    QString cut = text;
    while (!cut.isEmpty() && g.StringHeight(cut + kEllipsis, width) > height) cut.chop(1);
    return cut + kEllipsis;
}

void BigIconList::DrawText(fw::Graphics& g, const QString& text, int x, int y, int right) {
    if (g.StringWidth(text) <= right - x) {
        g.DrawString(text, x, y);
        return;
    }
    // Room for three periods is kept back. Characters are drawn one by one until the next one
    // would reach right. The periods are added only when some characters were left out.
    const int dots = 3 * g.StringWidth(QStringLiteral("."));
    int at = x;
    int i = 0;
    for (; i < text.size(); ++i) {
        const QString character = text.mid(i, 1);
        const int advance = g.StringWidth(character);
        if (at + advance + dots >= right) break;
        g.DrawString(character, at, y);
        at += advance;
    }
    if (i >= text.size()) return;
    for (int n = 0; n < 3; ++n) {
        g.DrawString(QStringLiteral("."), at, y);
        at += g.StringWidth(QStringLiteral("."));
    }
}
