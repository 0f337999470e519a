#include "app/EnterPasswordWindow.h"

#include "app/Locales.h"
#include "app/PasswordPrompt.h"
#include "framework/core/Locale.h"
#include "framework/core/Text.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Place.h"
#include "model/AppState.h"
#include "model/BundlePictures.h"
#include "model/LaunchPassword.h"

namespace {

VEILNEST_LOCALISED(EnterPasswordWindow, kEnterNewPassword, "Please enter the new password:")
VEILNEST_LOCALISED(EnterPasswordWindow, kReenter, "Please re-enter the password:")

// What the catalog keeps of a password just typed: its hash, even when the
// text happens to look like a hash; an empty password stays empty, which
// only an empty entry matches.
QString KeptForm(const QString& typed) { return typed.isEmpty() ? QString() : LaunchPassword::Hash(typed); }

}  // namespace

std::shared_ptr<EnterPasswordWindow> EnterPasswordWindow::Instance() {
    return fw::SingleWindow<EnterPasswordWindow>::Shared();
}

EnterPasswordWindow::EnterPasswordWindow()
    : fw::Window(Kind::Sheet),
      PasswordFLD(*this),
      OkBtn(*this, fw::OkCaption()),
      CancelBtn(*this, Locales::kCancel()),
      StaticPassword(*this),
      LockIcon(*this) {
    SetTitle(QString());
    passwordprompt::SetUpWindow(*this, 458, 149);

    passwordprompt::PlaceField(PasswordFLD, 118, 62);

    fw::Place(OkBtn, "OkBtn", 360, 109, 69, 20, [this] { OkBtn_Action(); });
    OkBtn.SetDefault(true);

    fw::Place(CancelBtn, "CancelBtn", 279, 109, 69, 20, [this] { CancelBtn_Action(); });
    CancelBtn.SetCancel(true);

    fw::Place(StaticPassword, "StaticPassword", 118, 30, 315, 20);
    passwordprompt::Ask(StaticPassword, PasswordFLD, kEnterNewPassword());

    passwordprompt::PlacePadlock(LockIcon, "LockIcon", 23, 27, [this](fw::Graphics& g) { LockIcon_Paint(g); });
}

EnterPasswordWindow::~EnterPasswordWindow() = default;

void EnterPasswordWindow::ComposePadlock(const fw::PicturePtr& padlock) {
    p = passwordprompt::Padlock(padlock);
    LockIcon.Invalidate();
}

void EnterPasswordWindow::Open() {
    // The main window's next activation comes from this sheet going away.
    if (AppState::Exists()) AppState::Instance().InternalCall = true;
    passwordprompt::Ask(StaticPassword, PasswordFLD, kEnterNewPassword());
    ComposePadlock(openedPadLockIconX());
    PasswordFLD.SetFocus();
}

void EnterPasswordWindow::LockIcon_Paint(fw::Graphics& g) {
    if (p) g.DrawPicture(p, 0, 0);
}

void EnterPasswordWindow::OkBtn_Action() {
    if (IsClosed()) return;
    // The label tells the two steps apart.
    if (fw::TextEquals(StaticPassword.Text(), kEnterNewPassword())) {
        newpassword = PasswordFLD.Text();
        ComposePadlock(closedPadLockIconX());
        passwordprompt::Ask(StaticPassword, PasswordFLD, kReenter());
        PasswordFLD.SetText(QString());
        return;
    }
    if (!fw::TextEquals(PasswordFLD.Text(), newpassword)) {
        fw::Beep();
        PasswordFLD.SetText(QString());
        return;
    }
    // The second entry, with its own letter case, is what is kept.
    if (AppState::Exists()) AppState::Instance().Password = KeptForm(PasswordFLD.Text());
    mStored = true;
    Close();
}

void EnterPasswordWindow::CancelBtn_Action() {
    UntickRequirePassword();
    Close();
}

void EnterPasswordWindow::UntickRequirePassword() {
    // The sheet hangs from the main window; before the main window exists
    // there is no check box to untick.
    fw::Window* mainWindow = ParentWindow();
    if (mainWindow == nullptr) return;
    auto* box = dynamic_cast<fw::CheckBox*>(mainWindow->ControlByName(RequirePasswordCheckBoxName()));
    if (box != nullptr) box->SetValue(false);
}

void EnterPasswordWindow::Closing() {
    // However the sheet goes away (the desktop's close, a quit), without a
    // confirmed new password it counts as Cancel: left ticked, the box would
    // make the main window require the old password, which may be empty or
    // forgotten, and lock the user out.
    if (!mStored) UntickRequirePassword();
    // Nothing typed outlives the sheet.
    PasswordFLD.SetText(QString());
    newpassword.fill(QChar(0));
    newpassword.clear();
}
