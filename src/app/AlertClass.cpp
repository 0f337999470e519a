/*
 * Each call makes a fresh alert window, gives it the caller's title, type, spacing and itself as
 * the target for the chosen button and answer, fills it and runs it modally.
 */
#include "app/AlertClass.h"

#include "app/AlertWin.h"
#include "framework/ui/Desktop.h"

#include <memory>

namespace {

std::shared_ptr<AlertWin> MakeWindow(AlertClass& alert) {
    auto window = std::make_shared<AlertWin>();
    window->SetTitle(alert.WinTitle);
    window->TargetObj = &alert;
    window->AlertType = alert.Type;
    window->SpaceButtonStyle = alert.ButtonSpacing;
    return window;
}

}  // namespace

void AlertClass::GetChoice(const QString& text, const QString& captions) {
    const std::shared_ptr<AlertWin> window = MakeWindow(*this);
    window->TextSetUp(text);
    window->ButtonsSetUp(captions, DefaultButton, CancelButton);
    fw::Beep();
    window->ShowModal();
}

void AlertClass::GetAnswer(const QString& text, const QString& captions, qint32 limit) {
    const std::shared_ptr<AlertWin> window = MakeWindow(*this);
    // The limit is set before AnswerSetUp, which applies it. AnswerSetUp comes after TextSetUp, as
    // it places the field under the text. ButtonsSetUp comes last, placing the buttons from the
    // final height and leaving the focus in the field.
    window->TextLimit = limit;
    window->TextSetUp(text);
    window->AnswerSetUp(InputDefault);
    window->ButtonsSetUp(captions, DefaultButton, CancelButton);
    window->ShowModal();
}
