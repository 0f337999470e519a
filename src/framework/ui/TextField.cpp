/*
 * Wraps a QLineEdit as a Control. Text, echo mode, length limit, read-only state and selection go
 * straight to the field, and every textChanged signal, from typing or from SetText, raises
 * OnTextChange inside Guard.
 */
#include "framework/ui/TextField.h"

#include <QLineEdit>

namespace fw {

TextField::TextField(Window& window, Control* container) : Control(window, new QLineEdit(), container) {
    Field()->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(Field(), &QLineEdit::textChanged, Field(), [this] { Guard([this] { Raise(OnTextChange); }); });
    SetBounds(0, 0, 100, 22);
}

QLineEdit* TextField::Field() const { return static_cast<QLineEdit*>(Widget()); }

QString TextField::Text() const { return Field()->text(); }

void TextField::SetText(const QString& text) { Field()->setText(text); }

bool TextField::Password() const { return Field()->echoMode() == QLineEdit::Password; }

void TextField::SetPassword(bool on) {
    Field()->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    // A masked entry is never offered to input methods or completion.
    Field()->setInputMethodHints(on ? Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                    : Qt::ImhNone);
}

void TextField::SetLimitText(int limit) {
    // A negative limit becomes 0, and 0 means no limit, which is passed to QLineEdit as 32767, its
    // own default maximum length. For example, SetLimitText(-5) stores 0 and sets 32767, while
    // SetLimitText(10) stores and sets 10.
    mLimit = limit < 0 ? 0 : limit;
    Field()->setMaxLength(mLimit == 0 ? 32767 : mLimit);
}

bool TextField::ReadOnly() const { return Field()->isReadOnly(); }

void TextField::SetReadOnly(bool on) { Field()->setReadOnly(on); }

int TextField::SelStart() const {
    // With no selection the start is the caret position, so SelStart gives the insertion point
    // rather than the -1 that Qt's selectionStart returns when nothing is selected.
    return Field()->hasSelectedText() ? Field()->selectionStart() : Field()->cursorPosition();
}

int TextField::SelLength() const { return Field()->selectionLength(); }

void TextField::Select(int start, int length) { Field()->setSelection(start, length); }

void TextField::SelectAll() { Field()->selectAll(); }

}  // namespace fw
