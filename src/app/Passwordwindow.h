#pragma once

#include "framework/core/Picture.h"
#include "framework/core/Timer.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/TextField.h"
#include "framework/ui/Window.h"

#include <memory>

// The launch password prompt. Three attempts: a matching entry closes it and
// the launch goes on; the first and second wrong entries beep, shake the
// window and empty the field; the third closes it and is refused with a
// message, App.Kill following once the message is read. It fails closed:
// however else the prompt closes without a matching entry (Cancel, the
// desktop closing it, a quit), App.Kill is set as it closes; and the launch
// goes on only after a matching entry, whatever App.Kill says. A
// stored password that damage made unreadable refuses the first entry, with a
// message that says so.
// The entry is never logged or shown, and the field is emptied on every close.
class Passwordwindow : public fw::Window {
public:
    Passwordwindow();
    ~Passwordwindow() override;

    // The open prompt, or a new one.
    static std::shared_ptr<Passwordwindow> Instance();

    // True once a matching entry closed the prompt; nothing else sets it.
    bool Accepted() const { return mAccepted; }

    // Called after the third wrong entry: the message, then App.Kill.
    void doIncorrect();
    // Called when the stored password is damaged, so that no entry can match:
    // the user learns why and how to start again, then App.Kill.
    void doUnreadable();

    qint32 CostanteLeft = 0;
    qint32 attempt = 0;
    qint32 Vibes = 0;

    fw::StaticText StaticText1;
    fw::TextField PasswordFLD;
    fw::PushButton OkButton;
    fw::PushButton CancelButton;
    fw::Timer TimerVibra1;
    fw::Canvas Canvas2;

protected:
    void Open() override;
    void Closing() override;

    void PasswordFLD_Open();
    void OkButton_Action();
    void CancelButton_Action();
    void TimerVibra1_Action();
    void Canvas2_Paint(fw::Graphics& g);

    fw::PicturePtr closedPadLockIcon;

private:
    void Refuse();

    bool mAccepted = false;
    // The third wrong entry closes the prompt; its message sets App.Kill.
    bool mThirdWrong = false;
};
