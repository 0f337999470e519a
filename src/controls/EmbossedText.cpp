/*
 * Implements the embossed label. The constructor routes the canvas's activation events to Enable
 * and its paint event to Paint, and each setter stores its value and invalidates. Paint draws a
 * white copy one pixel down and right, then the text in its normal or lightened colour. For
 * accessibility, the text is reported as a static text's name and value.
 */
#include "controls/EmbossedText.h"

#include "framework/ui/Accessible.h"

#include <algorithm>

EmbossedText::EmbossedText(fw::Window& window, fw::Control* container) : DelegatingCanvas(window, container) {
    DelegatingCanvas::OnActivate = [this] { Enable(true); };
    DelegatingCanvas::OnDeactivate = [this] { Enable(false); };
    fw::Canvas::OnPaint = [this](fw::Graphics& g) { Paint(g); };
}

void EmbossedText::SetText(const QString& text) {
    mText = text;
    Invalidate();
    // Assistive tools are told to read the name again, since the name is the text.
    AccessibleChanged(QAccessible::NameChanged);
}

void EmbossedText::SetTextColor(const QColor& colour) {
    mColor = colour;
    Invalidate();
}

void EmbossedText::SetTextSize(int size) {
    mSize = size;
    Invalidate();
}

void EmbossedText::SetAlignment(int alignment) {
    mAlignment = alignment;
    Invalidate();
}

void EmbossedText::SetTextFont(const QString& font) {
    mFont = font;
    Invalidate();
}

void EmbossedText::Enable(bool value) {
    if (Enabled() == value) return;
    SetEnabled(value);
    Refresh();
}

QColor EmbossedText::DisabledColor() const {
    // For example, (50, 120, 200) becomes (150, 220, 255).
    auto lighter = [](int channel) { return std::min(255, channel + 100); };
    return QColor(lighter(mColor.red()), lighter(mColor.green()), lighter(mColor.blue()));
}

void EmbossedText::Paint(fw::Graphics& g) {
    if (mText.isEmpty()) return;
    g.SetTextFont(mFont);
    g.SetTextSize(mSize);
    const int w = g.StringWidth(mText);
    const int h = g.StringHeight(mText, Width());
    // Centres the wrapped text's height in the box, keeping its top at 0 when it is taller. For
    // example, Height 20 and h 12 give a top of 4, then the ascent is added to reach the baseline.
    const int y = static_cast<int>(std::max(0.0, (Height() - h) / 2.0) + g.TextAscent());
    int x = 0;
    if (mAlignment == 1) {
        // Centring is clamped at 0, but right alignment is not, so text wider than the canvas
        // starts left of it.
        x = std::max(0, (Width() - w) / 2);
    } else if (mAlignment == 2) {
        x = Width() - w;
    }
    // The white copy goes first so the coloured text covers it, leaving white only along the lower
    // right edges.
    g.SetForeColor(QColor(255, 255, 255));
    g.DrawString(mText, x + 1, y + 1);
    g.SetForeColor(Enabled() ? mColor : DisabledColor());
    g.DrawString(mText, x, y);
}

void EmbossedText::DescribeAccessible(fw::AccessibleFacts& facts) const {
    facts.role = QAccessible::StaticText;
    facts.name = mText;
    facts.text = mText;
}
