/*
 * Runs the launch password prompt. OkButton_Action counts attempts and checks the entry against
 * AppState's stored password; it then accepts, shakes the window through TimerVibra1, or refuses.
 * Refusing sets AppState's Kill flag. Closing refuses any close that is neither an accepted entry
 * nor the third wrong one; after the third wrong entry, doIncorrect does the refusing once its
 * message is answered.
 */
#include "app/Passwordwindow.h"

#include "app/AlertClass.h"
#include "app/Locales.h"
#include "app/PasswordPrompt.h"
#include "framework/core/Locale.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Place.h"
#include "model/AppState.h"
#include "model/BundlePictures.h"
#include "model/LaunchPassword.h"

namespace {

constexpr int kAttempts = 3;
constexpr int kShakeSteps = 10;
// Ten steps of 10 ms make a shake of about a tenth of a second.
constexpr int kShakeStepMs = 10;

VEILNEST_LOCALISED(Passwordwindow, kEnterPassword, "Please enter the password:")
VEILNEST_LOCALISED(Passwordwindow, kExplainincorrect1, "Sorry, the password you entered is incorrect.")
VEILNEST_LOCALISED(Passwordwindow, kExplainIncorrect2, "The program will now quit.")
VEILNEST_LOCALISED(Passwordwindow, kUnreadablePassword, "The stored password can't be read.")
VEILNEST_LOCALISED(Passwordwindow, kExplainUnreadable,
                   "To start again without it, remove the list of items as the section \u201CThe launch "
                   "password\u201D of the README explains. The program will now quit.")
// The product's name, in every language.
VEILNEST_FIXED_TEXT(kTitle, "Veilnest")

}  // namespace

std::shared_ptr<Passwordwindow> Passwordwindow::Instance() { return fw::SingleWindow<Passwordwindow>::Shared(); }

Passwordwindow::Passwordwindow()
    : fw::Window(Kind::MovableModal),
      StaticText1(*this),
      PasswordFLD(*this),
      OkButton(*this, fw::OkCaption()),
      CancelButton(*this, Locales::kCancel()),
      Canvas2(*this) {
    // The title is set before Ask runs below, so Ask leaves the window's accessible name alone.
    SetTitle(kTitle());
    SetMinimizeButton(true);
    SetPlacement(Placement::Default);
    passwordprompt::SetUpWindow(*this, 444, 144);

    fw::Place(StaticText1, "StaticText1", 114, 29, 315, 20);

    passwordprompt::PlaceField(PasswordFLD, 114, 61);
    passwordprompt::Ask(StaticText1, PasswordFLD, kEnterPassword());
    PasswordFLD.OnOpen = [this] { PasswordFLD_Open(); };

    fw::Place(OkButton, "OkButton", 347, 107, 78, 20, [this] { OkButton_Action(); });
    OkButton.SetDefault(true);

    // Not the cancel button: Escape does not refuse the launch by accident.
    fw::Place(CancelButton, "CancelButton", 266, 107, 69, 20, [this] { CancelButton_Action(); });

    // The timer starts off; a wrong entry switches it to repeating.
    TimerVibra1.SetPeriod(kShakeStepMs);
    TimerVibra1.SetMode(fw::Timer::ModeOff);
    TimerVibra1.OnAction = [this] { TimerVibra1_Action(); };

    passwordprompt::PlacePadlock(Canvas2, "Canvas2", 28, 26, [this](fw::Graphics& g) { Canvas2_Paint(g); });
}

Passwordwindow::~Passwordwindow() = default;

void Passwordwindow::PasswordFLD_Open() { PasswordFLD.SetFocus(); }

void Passwordwindow::Open() {
    // Without the padlock pictures the prompt still works; it shows no padlock.
    closedPadLockIcon = passwordprompt::Padlock(closedPadLockIconX());
    // attempt is reset on every Open, so a reopened prompt again allows three entries.
    attempt = 0;
}

void Passwordwindow::Canvas2_Paint(fw::Graphics& g) {
    if (closedPadLockIcon) g.DrawPicture(closedPadLockIcon, 0, 0);
}

void Passwordwindow::OkButton_Action() {
    // A click that reaches an already closed prompt counts no attempt.
    if (IsClosed()) return;
    ++attempt;
    // Both checks need AppState. Without it no entry can match, and three entries end as wrong.
    if (AppState::Exists() && LaunchPassword::IsUnreadable(AppState::Instance().Password)) {
        // No entry could ever match: more attempts would end in "incorrect",
        // and the user would never learn why.
        Close();
        // Close runs first, so Closing sees neither flag and refuses; doUnreadable then refuses
        // again before showing its message.
        doUnreadable();
        return;
    }
    if (AppState::Exists() && LaunchPassword::Matches(PasswordFLD.Text(), AppState::Instance().Password)) {
        // Set before Close, so that Closing sees it and does not refuse.
        mAccepted = true;
        Close();
        return;
    }
    fw::Beep();
    if (attempt < kAttempts) {
        // CostanteLeft records the resting left edge that the shake swings around. Emptying the
        // field makes it ready for the next try.
        CostanteLeft = Left();
        TimerVibra1.SetMode(fw::Timer::ModeMultiple);
        PasswordFLD.SetText(QString());
        return;
    }
    // Set before Close, so Closing leaves the refusal to doIncorrect, which sets Kill only after
    // the message is answered.
    mThirdWrong = true;
    Close();
    doIncorrect();
}

void Passwordwindow::doIncorrect() {
    AlertClass alert;
    alert.DefaultButton = 1;
    alert.GetChoice(kExplainincorrect1() + QLatin1Char(';') + kExplainIncorrect2(), fw::OkCaption());
    // Refuse runs only after GetChoice returns, that is, once the user has answered the message.
    Refuse();
    Close();
}

void Passwordwindow::doUnreadable() {
    Refuse();
    AlertClass alert;
    alert.Type = QStringLiteral("Stop");
    alert.DefaultButton = 1;
    alert.GetChoice(kUnreadablePassword() + QLatin1Char(';') + kExplainUnreadable(), fw::OkCaption());
}

void Passwordwindow::CancelButton_Action() {
    Refuse();
    Close();
}

void Passwordwindow::TimerVibra1_Action() {
    // Swings 10 pixels either side of CostanteLeft. With CostanteLeft at 100, the left edge goes
    // to 90, then 110, 90, 110 and so on for ten moves. The eleventh tick stops the timer and
    // resets Vibes for the next shake.
    if (Vibes >= kShakeSteps) {
        Vibes = 0;
        TimerVibra1.SetMode(fw::Timer::ModeOff);
        return;
    }
    ++Vibes;
    const int left = Left();
    if (left == CostanteLeft) {
        SetLeft(left - 10);
    } else if (left > CostanteLeft) {
        SetLeft(left - 20);
    } else {
        SetLeft(left + 20);
    }
}

void Passwordwindow::Refuse() {
    // Kill is set only when AppState exists.
    if (AppState::Exists()) AppState::Instance().Kill = true;
}

void Passwordwindow::Closing() {
    // Runs on every close, whatever caused it: the shake stops and the entry is cleared from the
    // field.
    TimerVibra1.SetMode(fw::Timer::ModeOff);
    PasswordFLD.SetText(QString());
    if (!mAccepted && !mThirdWrong) Refuse();
}
