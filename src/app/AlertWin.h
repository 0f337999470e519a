#pragma once

#include "framework/ui/Window.h"

#include <QString>

#include <vector>

class AlertClass;
class AppAlertIconClass;

namespace fw {
class Graphics;
class PushButton;
class StaticText;
class TextField;
}  // namespace fw

// The window of the program's own alert: the application icon on the left, a
// bold message and a smaller explanation on the right, one to three buttons
// along the bottom and, in the answer form, a text field under the text. Its
// height follows its text. AlertClass makes, fills and runs it.
class AlertWin : public fw::Window {
public:
    AlertWin();
    ~AlertWin() override;

    // Fills and sizes the text and sets the window's height from it.
    void TextSetUp(const QString& text);
    // Shows the answer field under the text, the default all selected, and
    // makes the window 40 px higher.
    void AnswerSetUp(const QString& defaultAnswer);
    // Makes the buttons from the ";"-separated captions (at most three;
    // none at all gives a single "OK") and gives them their roles; a lone
    // button is the cancel button too, so Escape answers it. Without an
    // answer field the window opens with the focus, and its ring, on the
    // default button, else the cancel button, else the first.
    void ButtonsSetUp(const QString& captions, qint32 defaultButton, qint32 cancelButton);
    // A caption's width on one line in that font and size, plus 4.
    static qint32 GetWidth(fw::Graphics& g, const QString& caption, const QString& fontName, qint32 fontSize);

    // Controls, for the alert's callers and tests.
    fw::StaticText& message(int index) const { return *mMessages.at(static_cast<size_t>(index)); }
    int MessageCount() const { return static_cast<int>(mMessages.size()); }
    fw::PushButton& Button(int index) const { return *mButtons.at(static_cast<size_t>(index)); }
    qint32 Buttons() const { return ButtonCount; }
    fw::TextField& AnswerField() const { return *mAnswerField; }
    AppAlertIconClass& Canvas1() const { return *mCanvas1; }

    QString AlertType;
    AlertClass* TargetObj = nullptr;
    fw::PushButton* theButton = nullptr;
    qint32 SpaceButtonStyle = 0;
    qint32 TextLimit = 0;

protected:
    void Activate() override;
    void Closing() override;

    void Canvas1_Paint(fw::Graphics& g);
    void Button_Action(int index);

    qint32 ButtonCount = 0;
    qint32 MessageBound = 0;

private:
    fw::StaticText& NewMessage();
    fw::PushButton& NewButton();

    std::vector<fw::StaticText*> mMessages;
    std::vector<fw::PushButton*> mButtons;
    AppAlertIconClass* mCanvas1 = nullptr;
    fw::TextField* mAnswerField = nullptr;
};
