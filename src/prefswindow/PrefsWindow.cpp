#include "prefswindow/PrefsWindow.h"

#include "app/App.h"
#include "framework/ui/Desktop.h"
#include "model/BundlePictures.h"

#include <QColor>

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

void PlaceCheckBox(fw::CheckBox& box, const QString& name, const QString& caption, int left, int top, int width,
                   fw::PagePanel& panel, int page) {
    box.SetName(name);
    box.SetCaption(caption);
    box.SetBounds(left, top, width, 20);
    box.SetTextFont(QStringLiteral("System"));
    box.SetValue(false);
    box.SetPanel(&panel, page);
}

void PlaceText(fw::StaticText& text, const QString& name, const QString& content, QRect frame,
               fw::PagePanel& panel, int page) {
    text.SetName(name);
    text.SetText(content);
    text.SetBounds(frame.left(), frame.top(), frame.width(), frame.height());
    text.SetTextFont(QStringLiteral("SmallSystem"));
    text.SetTextColor(Qt::black);
    text.SetTextAlign(fw::StaticText::Alignment::Left);
    text.SetMultiline(true);
    text.SetPanel(&panel, page);
}

}  // namespace

void PrefsWindow::_CreateControls0() {
    PrefsBkgd.SetName(QStringLiteral("PrefsBkgd"));
    PrefsBkgd.SetBounds(0, 0, 600, 51);

    GeneralButton.SetName(QStringLiteral("GeneralButton"));
    GeneralButton.SetBounds(4, 0, 80, 50);
    GeneralButton.OnOpen = [this] { GeneralButton_Open(); };
    GeneralButton.OnAction = [this] { GeneralButton_Action(); };

    UpdatesButton.SetName(QStringLiteral("UpdatesButton"));
    UpdatesButton.SetBounds(84, 0, 80, 50);
    UpdatesButton.OnOpen = [this] { UpdatesButton_Open(); };
    UpdatesButton.OnAction = [this] { UpdatesButton_Action(); };

    PrefsTab.SetName(QStringLiteral("PrefsTab"));
    PrefsTab.SetBounds(3, 58, 595, 284);
    PrefsTab.SetValue(kGeneralPane);
    PrefsTab.OnChange = [this] { PrefsTab_Change(); };

    PlaceCheckBox(EnableVersionCheckBox, QStringLiteral("EnableVersionCheckBox"), kEnableVersionCheckCaption(), 100,
                  110, 256, PrefsTab, kUpdatesPane);
    EnableVersionCheckBox.OnAction = [this] { EnableVersionCheckBox_Action(); };
    PlaceText(VersionCheckInfo, QStringLiteral("VersionCheckInfo"), kUpdateVersionCheckINFO(), {119, 136, 381, 69},
              PrefsTab, kUpdatesPane);
    PlaceText(CheckStatusInfo, QStringLiteral("CheckStatusInfo"), kStatusTEXT(), {262, 211, 238, 39}, PrefsTab,
              kUpdatesPane);

    CheckVersionWheel.SetName(QStringLiteral("CheckVersionWheel"));
    CheckVersionWheel.SetBounds(234, 250, 16, 16);
    CheckVersionWheel.SetVisible(false);
    CheckVersionWheel.SetPanel(&PrefsTab, kUpdatesPane);

    PlaceCheckBox(AllVisibleAtOpenCheck, QStringLiteral("AllVisibleAtOpenCheck"), kMakeVisibleAtLaunch(), 94, 73, 319,
                  PrefsTab, kGeneralPane);
    AllVisibleAtOpenCheck.OnAction = [this] { AllVisibleAtOpenCheck_Action(); };
    PlaceCheckBox(AllInvisibleAtQuitCheck, QStringLiteral("AllInvisibleAtQuitCheck"), kMakeInvisibleAtQuit(), 94, 105,
                  319, PrefsTab, kGeneralPane);
    AllInvisibleAtQuitCheck.OnAction = [this] { AllInvisibleAtQuitCheck_Action(); };
    PlaceCheckBox(ShowOnDoubleClickCheck, QStringLiteral("ShowOnDoubleClickCheck"), kDoubleClickVisible(), 94, 156,
                  454, PrefsTab, kGeneralPane);
    ShowOnDoubleClickCheck.OnAction = [this] { ShowOnDoubleClickCheck_Action(); };

    CheckVersionButton.SetName(QStringLiteral("CheckVersionButton"));
    CheckVersionButton.SetCaption(kCheckVersionButton());
    CheckVersionButton.SetBounds(100, 211, 150, 20);
    CheckVersionButton.SetTextFont(QStringLiteral("System"));
    CheckVersionButton.SetDefault(false);
    CheckVersionButton.SetCancel(false);
    CheckVersionButton.SetPanel(&PrefsTab, kUpdatesPane);
    CheckVersionButton.OnAction = [this] { CheckVersionButton_Action(); };

    PlaceCheckBox(ClearRecentsCheck, QStringLiteral("ClearRecentsCheck"), kClearRecents(), 94, 205, 454, PrefsTab,
                  kGeneralPane);
    ClearRecentsCheck.OnAction = [this] { ClearRecentsCheck_Action(); };
    PlaceText(StaticText1, QStringLiteral("StaticText1"), kClearRecentsExplanation(), {114, 230, 434, 92}, PrefsTab,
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
    PaneButtonOpen(GeneralButton, kGeneralPane + 1, GeneralPreferences(), GeneralPreferencesMask(),
                   kGeneralButtonCaption());
}

void PrefsWindow::UpdatesButton_Open() {
    PaneButtonOpen(UpdatesButton, kUpdatesPane + 1, PrefsVersionCheckIcon(), PrefsVersionCheckMask(),
                   kUpdatesButtonCaption());
}

void PrefsWindow::PaneButtonAction(PrefButton& button) {
    PrefsTab.SetValue(button.prfIndex - 1);
    SetTitle(button.caption);
}

void PrefsWindow::GeneralButton_Action() { PaneButtonAction(GeneralButton); }

void PrefsWindow::UpdatesButton_Action() { PaneButtonAction(UpdatesButton); }

void PrefsWindow::PrefsTab_Change() { theApp().PrefsWinPane = PrefsTab.Value(); }

void PrefsWindow::InitWithPane(qint32 pane) {
    App& app = theApp();
    const QPoint at = app.PrefsWinPosition(Width());
    app.ValidateWindowPosition(*this, at.x(), at.y(), Width(), Height());
    EnableVersionCheckBox.SetValue(app.autocheckforupdates);
    RefreshControls();
    SelectPane(pane);
    // The window opens with the focus on the shown pane's first option; Tab
    // goes on from its last one to the pane buttons.
    fw::Control& first = PrefsTab.Value() == kUpdatesPane ? static_cast<fw::Control&>(EnableVersionCheckBox)
                                                          : static_cast<fw::Control&>(AllVisibleAtOpenCheck);
    first.SetFocus();
    inited = true;
}

void PrefsWindow::SelectPane(qint32 pane) {
    if (inited && pane == PrefsTab.Value()) return;
    for (fw::Control* control : Controls()) {
        auto* button = dynamic_cast<PrefButton*>(control);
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
