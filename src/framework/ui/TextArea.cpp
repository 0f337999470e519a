/*
 * Wraps a QPlainTextEdit as a Control. Text and the read-only state go straight to the editor, and
 * every textChanged signal, whether from typing or from SetText, raises OnTextChange inside Guard.
 */
#include "framework/ui/TextArea.h"

#include <QPlainTextEdit>

namespace fw {

TextArea::TextArea(Window& window, Control* container) : Control(window, new QPlainTextEdit(), container) {
    QObject::connect(Editor(), &QPlainTextEdit::textChanged, Editor(), [this] { Guard([this] { Raise(OnTextChange); }); });
    SetBounds(0, 0, 200, 100);
}

QPlainTextEdit* TextArea::Editor() const { return static_cast<QPlainTextEdit*>(Widget()); }

QString TextArea::Text() const { return Editor()->toPlainText(); }

void TextArea::SetText(const QString& text) { Editor()->setPlainText(text); }

bool TextArea::ReadOnly() const { return Editor()->isReadOnly(); }

void TextArea::SetReadOnly(bool on) { Editor()->setReadOnly(on); }

}  // namespace fw
