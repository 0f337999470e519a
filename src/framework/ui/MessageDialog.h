#pragma once

#include <QString>

class QMessageBox;
class QPushButton;

namespace fw {

class Window;

// A standard alert over QMessageBox: an icon, a message, an explanation and
// up to three buttons. The action button (shown, "OK") is the default; the
// cancel button (hidden, "Cancel") answers Escape; the alternate action
// button (hidden) stands apart, as "Don't Save" does. Texts are plain text.
// It opens with the focus on the default button (the cancel button where
// no action button shows), its focus ring showing.
class MessageDialog {
public:
    enum class Icon { None, Note, Caution, Stop };
    enum class Result { None, ActionButton, CancelButton, AlternateActionButton };

    struct Button {
        QString caption;
        bool visible = false;
    };

    MessageDialog();
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;

    Icon DialogIcon() const { return mIcon; }
    void SetIcon(Icon icon) { mIcon = icon; }
    QString Title() const { return mTitle; }
    void SetTitle(const QString& title) { mTitle = title; }
    QString Message() const { return mMessage; }
    void SetMessage(const QString& message) { mMessage = message; }
    QString Explanation() const { return mExplanation; }
    void SetExplanation(const QString& explanation) { mExplanation = explanation; }

    Button& ActionButton() { return mAction; }
    Button& CancelButton() { return mCancel; }
    Button& AlternateActionButton() { return mAlternate; }

    // Shows the dialog modally (over parent when given) and returns the
    // button pressed; None when it was closed some other way. When nobody
    // can answer (Application::CanAskUser is false) it shows nothing, writes
    // its texts to standard error and answers None; one open when such a
    // quit comes closes with None.
    Result ShowModal(Window* parent = nullptr);

    // While the dialog shows: its box and its buttons (nullptr otherwise).
    QMessageBox* Box() const { return mBox; }
    QPushButton* QtButton(Result which) const;

private:
    Icon mIcon = Icon::None;
    QString mTitle;
    QString mMessage;
    QString mExplanation;
    Button mAction;
    Button mCancel;
    Button mAlternate{QString(), false};
    QMessageBox* mBox = nullptr;
    QPushButton* mActionButton = nullptr;
    QPushButton* mCancelButton = nullptr;
    QPushButton* mAlternateButton = nullptr;
};

// The one-text message box: the text and "OK", modal.
void MsgBox(const QString& text);

// The caption of a button that accepts what a window or an alert says: "OK"
// in every language, on the program's alerts and windows alike.
QString OkCaption();

}  // namespace fw
