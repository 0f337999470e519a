/*
 * Makes a QLabel into a control. Text and wrapping go straight to the label, alignment is kept in
 * mAlign and turned into Qt flags, and the colour is written into every palette group.
 */
#include "framework/ui/StaticText.h"

#include <QLabel>

namespace fw {

StaticText::StaticText(Window& window, const QString& text, Control* container)
    : Control(window, new QLabel(), container) {
    // Without PlainText, Qt would take a string that looks like markup as rich text.
    Label()->setTextFormat(Qt::PlainText);
    // The text cannot be selected, and no link in it can be activated.
    Label()->setTextInteractionFlags(Qt::NoTextInteraction);
    // This call makes mAlign and the label's own alignment agree from the start.
    SetTextAlign(Alignment::Left);
    SetText(text);
    SetBounds(0, 0, 100, 20);
}

QLabel* StaticText::Label() const { return static_cast<QLabel*>(Widget()); }

QString StaticText::Text() const { return Label()->text(); }

void StaticText::SetText(const QString& text) { Label()->setText(text); }

void StaticText::SetTextAlign(Alignment align) {
    mAlign = align;
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (align == Alignment::Center) horizontal = Qt::AlignHCenter;
    if (align == Alignment::Right) horizontal = Qt::AlignRight;
    // The vertical alignment is always top, whatever the horizontal choice.
    Label()->setAlignment(horizontal | Qt::AlignTop);
}

bool StaticText::Multiline() const { return Label()->wordWrap(); }

void StaticText::SetMultiline(bool on) { Label()->setWordWrap(on); }

void StaticText::SetTextColor(const QColor& colour) {
    QPalette palette = Label()->palette();
    // Writing the Disabled group as well keeps the colour while the control is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, colour);
    Label()->setPalette(palette);
}

}  // namespace fw
