/*
 * Builds the preferences window: a fixed-size frame, a toolbar strip holding two pane buttons, and
 * a two-page panel with the options of the General and Updates panes. Each button's Open gives it
 * its pictures, its caption and a pane index counted from 1. Its Action turns the panel to that
 * index less one and retitles the window. Every page change is copied into the application's
 * PrefsWinPane. InitWithPane places the window, loads the update setting, selects the starting
 * pane through its button and sets the focus. CloseEvent detaches the notifier and stores the
 * window's place.
 */
#include "prefswindow/PrefsWindow.h"

#include "app/App.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/Place.h"
#include "model/BundlePictures.h"
#include "prefswindow/PrefsWindowTexts.h"

#include <QColor>

using namespace PrefsWindowTexts;

PrefsWindow::PrefsWindow()
    : MenuWindow(Kind::Document),
      PrefsBkgd(*this),
      GeneralButton(*this, &PrefsBkgd),
      UpdatesButton(*this, &PrefsBkgd),
      PrefsTab(*this, 2),
      EnableVersionCheckBox(*this),
      VersionCheckInfo(*this),
      CheckStatusInfo(*this),
      CheckVersionWheel(*this),
      AllVisibleAtOpenCheck(*this),
      AllInvisibleAtQuitCheck(*this),
      ShowOnDoubleClickCheck(*this),
      CheckVersionButton(*this),
      ClearRecentsCheck(*this),
      StaticText1(*this),
      mPrefsCVEvent(std::make_unique<VersionCheckEventNotificator>()) {
    Layout();
    // The handler captures this; both the destructor and CloseEvent call DetachNotifier.
    mPrefsCVEvent->EventFired = [this](const QString& name) { PrefsCVEvent_EventFired(name); };
    CreateControls();
    AddMenuHandlers();
}

PrefsWindow::~PrefsWindow() { DetachNotifier(); }

void PrefsWindow::Layout() {
    SetTitle(kTitle());
    SetSize(598, 342);
    SetResizable(false);
    SetMinimumSize(64, 64);
    SetMaximumSize(32000, 32000);
    SetCloseBox(true);
    SetMinimizeButton(true);
    SetZoomIcon(false);
}

void PrefsWindow::CreateControls() { _CreateControls0(); }

namespace {

// Each check box is 20 pixels high, starts unchecked and is attached to a single page of the
// panel.
void PlaceCheckBox(fw::CheckBox& box, const char* name, const QString& caption, int left, int top, int width,
                   fw::PagePanel& panel, int page) {
    fw::Place(box, name, left, top, width, 20);
    box.SetCaption(caption);
    box.SetTextFont(QStringLiteral("System"));
    box.SetValue(false);
    box.SetPanel(&panel, page);
}

// The explanatory texts share one small black font, are left-aligned and wrap over several lines
// within their frame.
void PlaceText(fw::StaticText& text, const char* name, const QString& content, QRect frame, fw::PagePanel& panel,
               int page) {
    fw::Place(text, name, frame.left(), frame.top(), frame.width(), frame.height());
    text.SetText(content);
    text.SetTextFont(QStringLiteral("SmallSystem"));
    text.SetTextColor(Qt::black);
    text.SetTextAlign(fw::StaticText::Alignment::Left);
    text.SetMultiline(true);
    text.SetPanel(&panel, page);
}

}  // namespace

void PrefsWindow::_CreateControls0() {
    // The strip is 600 wide, two more than the 598-pixel window, and 51 high, one more than the
    // 50-pixel buttons, so its bottom line at y = 50 lies just below them.
    fw::Place(PrefsBkgd, "PrefsBkgd", 0, 0, 600, 51);

    // The buttons are 80 wide and stand side by side at x = 4 and x = 84, inside the strip, which
    // is their container.
    fw::Place(GeneralButton, "GeneralButton", 4, 0, 80, 50, [this] { GeneralButton_Action(); });
    GeneralButton.OnOpen = [this] { GeneralButton_Open(); };

    fw::Place(UpdatesButton, "UpdatesButton", 84, 0, 80, 50, [this] { UpdatesButton_Action(); });
    UpdatesButton.OnOpen = [this] { UpdatesButton_Open(); };

    fw::Place(PrefsTab, "PrefsTab", 3, 58, 595, 284);
    // The panel starts on the General page; InitWithPane later turns it to the pane that was asked
    // for.
    PrefsTab.SetValue(kGeneralPane);
    PrefsTab.OnChange = [this] { PrefsTab_Change(); };

    PlaceCheckBox(EnableVersionCheckBox, "EnableVersionCheckBox", kEnableVersionCheckCaption(), 100,
                  110, 256, PrefsTab, kUpdatesPane);
    EnableVersionCheckBox.OnAction = [this] { EnableVersionCheckBox_Action(); };
    PlaceText(VersionCheckInfo, "VersionCheckInfo", kUpdateVersionCheckINFO(), {119, 136, 381, 69},
              PrefsTab, kUpdatesPane);
    PlaceText(CheckStatusInfo, "CheckStatusInfo", kStatusTEXT(), {262, 211, 238, 39}, PrefsTab,
              kUpdatesPane);

    fw::Place(CheckVersionWheel, "CheckVersionWheel", 234, 250, 16, 16);
    CheckVersionWheel.SetVisible(false);
    CheckVersionWheel.SetPanel(&PrefsTab, kUpdatesPane);

    PlaceCheckBox(AllVisibleAtOpenCheck, "AllVisibleAtOpenCheck", kMakeVisibleAtLaunch(), 94, 73, 319,
                  PrefsTab, kGeneralPane);
    AllVisibleAtOpenCheck.OnAction = [this] { AllVisibleAtOpenCheck_Action(); };
    PlaceCheckBox(AllInvisibleAtQuitCheck, "AllInvisibleAtQuitCheck", kMakeInvisibleAtQuit(), 94, 105,
                  319, PrefsTab, kGeneralPane);
    AllInvisibleAtQuitCheck.OnAction = [this] { AllInvisibleAtQuitCheck_Action(); };
    PlaceCheckBox(ShowOnDoubleClickCheck, "ShowOnDoubleClickCheck", kDoubleClickVisible(), 94, 156,
                  454, PrefsTab, kGeneralPane);
    ShowOnDoubleClickCheck.OnAction = [this] { ShowOnDoubleClickCheck_Action(); };

    fw::Place(CheckVersionButton, "CheckVersionButton", 100, 211, 150, 20);
    CheckVersionButton.SetCaption(kCheckVersionButton());
    CheckVersionButton.SetTextFont(QStringLiteral("System"));
    CheckVersionButton.SetDefault(false);
    CheckVersionButton.SetCancel(false);
    CheckVersionButton.SetPanel(&PrefsTab, kUpdatesPane);
    CheckVersionButton.OnAction = [this] { CheckVersionButton_Action(); };

    PlaceCheckBox(ClearRecentsCheck, "ClearRecentsCheck", kClearRecents(), 94, 205, 454, PrefsTab,
                  kGeneralPane);
    ClearRecentsCheck.OnAction = [this] { ClearRecentsCheck_Action(); };
    PlaceText(StaticText1, "StaticText1", kClearRecentsExplanation(), {114, 230, 434, 92}, PrefsTab,
              kGeneralPane);
}

void PrefsWindow::AddMenuHandlers() {
    AddMenuHandler(QStringLiteral("MenuFileClose"), [this] { return MenuFileClose(); });
}

void PrefsWindow::PaneButtonOpen(PrefButton& button, qint32 index, fw::PicturePtr icon, fw::PicturePtr mask,
                                 const QString& caption) {
    button.prfIndex = index;
    button.Icon = std::move(icon);
    button.IconMask = std::move(mask);
    button.caption = caption;
}

void PrefsWindow::GeneralButton_Open() {
    // The index is stored counted from 1: kGeneralPane + 1 here, and prfIndex - 1 in
    // PaneButtonAction, convert between page numbers and button indexes.
    PaneButtonOpen(GeneralButton, kGeneralPane + 1, GeneralPreferences(), GeneralPreferencesMask(),
                   kGeneralButtonCaption());
}

void PrefsWindow::UpdatesButton_Open() {
    PaneButtonOpen(UpdatesButton, kUpdatesPane + 1, PrefsVersionCheckIcon(), PrefsVersionCheckMask(),
                   kUpdatesButtonCaption());
}

void PrefsWindow::PaneButtonAction(PrefButton& button) {
    // Worked example: the Updates button, opened with kUpdatesPane + 1, turns the panel to page
    // kUpdatesPane, and the window takes the button's caption as its title.
    PrefsTab.SetValue(button.prfIndex - 1);
    SetTitle(button.caption);
}

void PrefsWindow::GeneralButton_Action() { PaneButtonAction(GeneralButton); }

void PrefsWindow::UpdatesButton_Action() { PaneButtonAction(UpdatesButton); }

// Runs on every page change, whether a button or InitWithPane caused it, so PrefsWinPane always
// holds the page now shown.
void PrefsWindow::PrefsTab_Change() { theApp().PrefsWinPane = PrefsTab.Value(); }

void PrefsWindow::InitWithPane(qint32 pane) {
    App& app = theApp();
    const QPoint at = app.PrefsWinPosition(Width());
    app.ValidateWindowPosition(*this, at.x(), at.y(), Width(), Height());
    EnableVersionCheckBox.SetValue(app.autocheckforupdates);
    RefreshControls();
    // The pane is chosen through its button, so the page turn and the new title come from that
    // button's Action, just as a click would produce them.
    SelectPane(pane);
    // The window opens with the focus on the shown pane's first option; Tab
    // goes on from its last one to the pane buttons.
    fw::Control& first = PrefsTab.Value() == kUpdatesPane ? static_cast<fw::Control&>(EnableVersionCheckBox)
                                                          : static_cast<fw::Control&>(AllVisibleAtOpenCheck);
    first.SetFocus();
    // Set last, so that the SelectPane call above takes its first-call path.
    inited = true;
}

void PrefsWindow::SelectPane(qint32 pane) {
    // Once the window is set up, asking for the pane already shown does nothing. Before that, the
    // check is skipped: the panel starts on General while no button is selected yet, so asking for
    // General must still select its button.
    if (inited && pane == PrefsTab.Value()) return;
    for (fw::Control* control : Controls()) {
        auto* button = dynamic_cast<PrefButton*>(control);
        // Widening to qint64 keeps pane + 1 from overflowing at the largest qint32 value. A pane
        // that has no button matches nothing, and the window stays as it was.
        if (button != nullptr && qint64(button->prfIndex) == qint64(pane) + 1) {
            button->setSelected(true);
            return;
        }
    }
}

void PrefsWindow::CloseEvent() {
    DetachNotifier();
    App& app = theApp();
    // As the main window's: a place the window can't know is not stored.
    if (fw::Screens::PlacesWindows()) {
        app.PrefsWinLeft = Left();
        app.PrefsWinTop = Top();
    }
}
