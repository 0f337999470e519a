#pragma once

#include "framework/core/Picture.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/TextField.h"
#include "framework/ui/Window.h"

#include <memory>

// The sheet that sets the launch password: the new password is asked twice,
// and only two equal entries (A-Z case ignored) become the launch password,
// which is kept as its hash, never as typed. Cancel, and any other close
// without a confirmed password, unticks the main window's require-password
// check box and leaves the password as it was.
class EnterPasswordWindow : public fw::Window {
public:
    EnterPasswordWindow();
    ~EnterPasswordWindow() override;

    // The open sheet, or a new one.
    static std::shared_ptr<EnterPasswordWindow> Instance();

    // The first entry, from the first OK until the sheet closes.
    QString newpassword;

    fw::TextField PasswordFLD;
    fw::PushButton OkBtn;
    fw::PushButton CancelBtn;
    fw::StaticText StaticPassword;
    fw::Canvas LockIcon;

    // The name the main window gives its require-password check box.
    static QString RequirePasswordCheckBoxName() { return QStringLiteral("RequirePasswordcheckbox"); }

protected:
    void Open() override;
    void Closing() override;

    void OkBtn_Action();
    void CancelBtn_Action();
    void LockIcon_Paint(fw::Graphics& g);

    fw::PicturePtr p;

private:
    void ComposePadlock(const fw::PicturePtr& padlock);
    void UntickRequirePassword();

    // Set once a confirmed new password has been stored.
    bool mStored = false;
};
