#include "controls/InfoCanvas.h"

#include "framework/core/Yield.h"
#include "framework/ui/Accessible.h"

#include <algorithm>

namespace {
const QString kSeparator = QStringLiteral("-");
const QColor kDisabledText(110, 110, 110);
}  // namespace

void InfoCanvas::Rows::SetValue(const QString& key, const QString& value) {
    for (auto& row : mRows) {
        if (row.first == key) {
            row.second = value;
            return;
        }
    }
    mRows.emplace_back(key, value);
}

bool InfoCanvas::Rows::HasKey(const QString& key) const {
    return std::any_of(mRows.begin(), mRows.end(), [&](const auto& row) { return row.first == key; });
}

QString InfoCanvas::Rows::Value(const QString& key) const {
    for (const auto& row : mRows) {
        if (row.first == key) return row.second;
    }
    return QString();
}

QStringList InfoCanvas::Rows::Keys() const {
    QStringList keys;
    for (const auto& row : mRows) keys << row.first;
    return keys;
}

bool InfoCanvas::Rows::Remove(const QString& key) {
    const auto before = mRows.size();
    std::erase_if(mRows, [&](const auto& row) { return row.first == key; });
    return mRows.size() != before;
}

InfoCanvas::InfoCanvas(fw::Window& window, fw::Control* container) : ScrollableCanvas(window, container) {
    ScrollableCanvas::OnOpen = [this] { Open(); };
    fw::Canvas::OnPaint = [this](fw::Graphics& g) { Paint(g); };
}

void InfoCanvas::Open() {
    Data = Rows();
    fw::Raise(OnOpen);
}

void InfoCanvas::Paint(fw::Graphics& g) {
    if (p) g.DrawPicture(p, 0, scTop);
}

void InfoCanvas::SetLabelFont(fw::Graphics& g) const {
    g.SetTextFont(LabelFont);
    g.SetTextSize(LabelFontSize);
    g.SetBold(LabelBold);
    g.SetItalic(LabelItalic);
    g.SetUnderline(LabelUnderline);
}

void InfoCanvas::SetValueFont(fw::Graphics& g) const {
    g.SetTextFont(TextFont);
    g.SetTextSize(TextFontSize);
    g.SetBold(false);
    g.SetItalic(false);
    g.SetUnderline(false);
}

int InfoCanvas::MaxLabelWidth(fw::Graphics& g) {
    SetLabelFont(g);
    int w = 0;
    for (const QString& key : Data.Keys()) {
        w = std::max(w, g.StringWidth(key + QLatin1Char(' ')));
        fw::Yield();
    }
    return w;
}

// The gap before each row is a third of the line height of the font then set
// on g; the keys are those at the start, each value is fetched as it is
// drawn, and a key gone meanwhile ends the table there.
int InfoCanvas::Draw(fw::Graphics& g) { return DrawAt(g, Width()); }

int InfoCanvas::DrawAt(fw::Graphics& g, int width) {
    if (Data.Count() == 0) return 0;
    const int o = AlignLabels ? MaxLabelWidth(g) : 0;
    int lineHeight = g.TextHeight();
    int y = static_cast<int>(lineHeight - lineHeight / 3.0);
    for (const QString& key : Data.Keys()) {
        lineHeight = g.TextHeight();
        y += static_cast<int>(lineHeight / 3.0);
        if (!Data.HasKey(key)) return y;
        const QString value = Data.Value(key);
        if (value != kSeparator) {
            SetLabelFont(g);
            const int labelWidth = g.StringWidth(key + QLatin1Char(' '));
            const int labelX = AlignLabels ? o - labelWidth : 0;
            const int valueX = AlignLabels ? o : labelWidth;
            g.DrawString(key, labelX, y);
            const int wrapWidth = width - valueX - 8;
            SetValueFont(g);
            g.DrawString(value, valueX, y, wrapWidth);
            y += std::max(g.TextHeight(), g.StringHeight(value, wrapWidth));
        }
        fw::Yield();
    }
    return y;
}

int InfoCanvas::MeasuredHeight(int width) {
    const fw::PicturePtr measure = fw::Picture::Create(1, 1, 32);
    if (!measure) return 0;
    fw::Graphics measuring = measure->Graphics();
    return DrawAt(measuring, width);
}

void InfoCanvas::RefreshImage() {
    // Draw yields, and meanwhile another refresh may replace p: this one draws
    // into pictures it holds itself and hands the finished table over at the end.
    const int h = MeasuredHeight(Width());
    fw::PicturePtr finished = fw::Picture::Create(1, 1, 32);
    if (h > 0) {
        if (fw::PicturePtr table = fw::Picture::Create(Width(), h, 32, PixelRatio())) {
            fw::Graphics colour = table->Graphics();
            colour.SetForeColor(Enabled() ? QColor(0, 0, 0) : kDisabledText);
            colour.FillRect(0, 0, table->Width(), table->Height());
            // The text is cut out of the fill through the mask.
            fw::Graphics shape = table->Mask()->Graphics();
            shape.SetForeColor(QColor(255, 255, 255));
            shape.FillRect(0, 0, table->Width(), table->Height());
            shape.SetForeColor(QColor(0, 0, 0));
            Draw(shape);
            finished = table;
        }
    }
    p = finished;
    scHeight = h;
    Invalidate();
    AccessibleChanged(QAccessible::NameChanged);
}

void InfoCanvas::RefreshFitted() {
    if (vScrollBar != nullptr && HideScrollBars && vScrollBar->Visible()) {
        // Rows that fit without the bar are laid out without it, though at
        // the narrower width beside it they might not fit.
        const int alone = MeasuredHeight(Width() + vScrollBar->Width() - 1);
        if (alone <= Height()) {
            scHeight = alone;
            ResetScrollBars();
        }
    }
    RefreshImage();
    const int width = Width();
    ResetScrollBars();
    // The bar came: the rows wrap again beside it (and overflow all the more).
    if (Width() != width) {
        RefreshImage();
        ResetScrollBars();
    }
}

void InfoCanvas::Enable(bool b) {
    SetEnabled(b);
    RefreshImage();
}

void InfoCanvas::DescribeAccessible(fw::AccessibleFacts& facts) const {
    QStringList lines;
    for (const QString& key : Data.Keys()) {
        const QString value = Data.Value(key);
        if (value != QLatin1String("-")) lines << (value.isEmpty() ? key : key + QLatin1Char(' ') + value);
    }
    facts.role = QAccessible::StaticText;
    facts.name = lines.join(QLatin1Char('\n'));
    facts.text = facts.name;
}
