// The info panel's controls, its table and the filling of the table from the
// item's cache, and its reactions: the disclosure triangle, the Item Info and
// Update Item Info commands, the folder watcher, the window refresh and the
// Option key, which switches the count rows to include invisible items. The
// computation itself is in InfoPanelComputation.cpp.
#include "mainwindow/InfoPanel.h"

#include "app/Locales.h"
#include "controls/CanvasScrollBar.h"
#include "controls/FolderDescription.h"
#include "controls/InfoCanvas.h"
#include "controls/PictButton.h"
#include "controls/Switch.h"
#include "framework/core/Semaphore.h"
#include "framework/core/Timer.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/Keyboard.h"
#include "framework/ui/PagePanel.h"
#include "framework/ui/Place.h"
#include "framework/ui/ProgressWheel.h"
#include "framework/ui/Separator.h"
#include "framework/ui/StaticText.h"
#include "mainwindow/InfoThread.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowTexts.h"
#include "model/BundlePictures.h"
#include "model/MyFolderNotification.h"
#include "model/Veilnest.h"
#include "platform/DirectorySize.h"

#include <QWidget>

namespace {

using fw::Place;
// Everything on the window's right-hand panel is locked right, as the panel is.
using namespace fw::lock;

// Sets a count row only in a table that has it: a file's table has none.
void SetCountRow(InfoCanvas& table, const QString& key, const QString& value) {
    if (table.Data.HasKey(key)) table.Data.SetValue(key, value);
}

}  // namespace

InfoPanel::InfoPanel(MainWindow& window) : w(window) {}

InfoPanel::~InfoPanel() {
    CancelComputation();
    StopWatching();
}

void InfoPanel::CreateControls(fw::PagePanel& page) {
    InfoTriangle = &w.Make<fw::DisclosureTriangle>();
    Place(*InfoTriangle, "InfoTriangle", 310, 275, 12, 12, T | R);
    InfoTriangle->SetPanel(&page, 0);
    InfoTriangle->SetValue(true);
    InfoTriangle->OnAction = [this] { w.InfoTriangle_Action(); };

    Hideandshow = &w.Make<fw::StaticText>(MainWindowTexts::kShowinfolabel());
    Place(*Hideandshow, "Hideandshow", 330, 270, 185, 20, T | R);
    Hideandshow->SetPanel(&page, 0);
    Hideandshow->SetTextAlign(fw::StaticText::Alignment::Left);
    Hideandshow->SetMultiline(false);
    InfoTriangle->SetAccessibleLabel(*Hideandshow);

    InfoGroup = &w.Make<fw::Canvas>();
    Place(*InfoGroup, "InfoGroup", 304, 295, 340, 181, T | R | B);
    InfoGroup->SetPanel(&page, 0);
    InfoGroup->SetAcceptFocus(false);

    Separator1 = &w.Make<fw::Separator>(InfoGroup);
    Place(*Separator1, "Separator1", 319, 296, 310, 5, T | R);

    CalcText = &w.Make<fw::StaticText>(MainWindowTexts::kNeedUpdate(), InfoGroup);
    Place(*CalcText, "CalcText", 322, 452, 307, 22, R | B);
    CalcText->SetTextFont(QStringLiteral("SmallSystem"));
    CalcText->SetTextAlign(fw::StaticText::Alignment::Center);
    CalcText->SetMultiline(true);
    CalcText->SetVisible(false);

    CalcArrows = &w.Make<fw::ProgressWheel>(InfoGroup);
    Place(*CalcArrows, "CalcArrows", 614, 449, 16, 16, R | B);
    CalcArrows->SetVisible(false);
    CalcArrows->SetAccessibleLabel(*CalcText);

    CancelCalcButton = &w.Make<PictButton>(InfoGroup);
    Place(*CancelCalcButton, "CancelCalcButton", 592, 448, 16, 16, R | B);
    CancelCalcButton->SetVisible(false);
    CancelCalcButton->SetAccessibleName(Locales::kCancel());
    CancelCalcButton->OnOpen = [this] { w.CancelCalcButton_Open(); };
    CancelCalcButton->OnAction = [this] { w.CancelCalcButton_Action(); };

    FolderInfo = &w.Make<InfoCanvas>(InfoGroup);
    Place(*FolderInfo, "FolderInfo", 319, 303, 299, 149, T | R | B);
    FolderInfo->TextFont = QStringLiteral("SmallSystem");
    FolderInfo->TextFontSize = 0;
    FolderInfo->LabelFont = QStringLiteral("SmallSystem");
    FolderInfo->LabelFontSize = 0;
    FolderInfo->LabelBold = true;
    FolderInfo->LabelItalic = false;
    FolderInfo->LabelUnderline = false;
    FolderInfo->AlignLabels = true;
    FolderInfo->OnOpen = [this] { w.FolderInfo_Open(); };

    CanvasScrollBar1 = &w.Make<CanvasScrollBar>(InfoGroup);
    Place(*CanvasScrollBar1, "CanvasScrollBar1", 619, 303, 10, 149, T | R | B);
    CanvasScrollBar1->SetMinimum(0);
    CanvasScrollBar1->SetMaximum(100);
    CanvasScrollBar1->SetValue(0);
    CanvasScrollBar1->SetLineStep(1);
    CanvasScrollBar1->SetPageStep(20);
    CanvasScrollBar1->SetLiveScroll(false);
    // It scrolls the item info, which the Item Info command shows.
    CanvasScrollBar1->SetAccessibleName(Locales::kmenufilegetinfo());
}

void InfoPanel::PlaceInTabOrderAfter(fw::Control& control) {
    w.SetTabOrder({&control, InfoTriangle, CancelCalcButton});
}

void InfoPanel::CreateWatchers() {
    fn = std::make_unique<MyFolderNotification>();
    QObject::connect(fn.get(), &MyFolderNotification::DirectoryChanged,
                     [this](int eventMask, int eventCount) { w.fn_DirectoryChanged(eventMask, eventCount); });

    CursorTimer = std::make_unique<fw::Timer>([this] { w.CursorTimer_Action(); });
    CursorTimer->SetPeriod(100);
    CursorTimer->SetMode(fw::Timer::ModeOff);
}

void InfoPanel::Open() { Processing = std::make_unique<fw::Semaphore>(1); }

bool InfoPanel::IsOpen() const { return InfoTriangle->Value(); }

void InfoPanel::SetOpen(bool open) { InfoTriangle->SetValue(open); }

void InfoPanel::CancelComputation() {
    if (fs) fs->Cancel();
}

void InfoPanel::StopWatching() {
    if (fn) fn->Unsubscribe();
}

void InfoPanel::EnableControls(bool active) {
    // Disabled in the background, the triangle or the cancel button loses the
    // focus; it gets it back when the window is in front again.
    fw::Control* focus = w.FocusControl();
    if (!active) mFocusWhileInactive = focus == InfoTriangle || focus == CancelCalcButton ? focus : nullptr;
    InfoTriangle->SetEnabled(active);
    InfoTriangle->Invalidate();
    InfoGroup->SetEnabled(active);
    FolderInfo->SetEnabled(active);
    RenderTable();
    if (active && mFocusWhileInactive != nullptr) {
        if (mFocusWhileInactive->IsShowing()) mFocusWhileInactive->GiveFocusBack();
        mFocusWhileInactive = nullptr;
    }
}

void InfoPanel::WatchOptionKey(bool on) { CursorTimer->SetMode(on ? fw::Timer::ModeMultiple : fw::Timer::ModeOff); }

// Every rendering fits the bar too: a table rendered at one width and shown
// at another would change its wrapping at the next rendering (the window's
// next activation) for no change of its own.
void InfoPanel::RenderTable() {
    if (FolderInfo) FolderInfo->RefreshFitted();
}

// ---- The table ----

void InfoPanel::ResetInfo(bool dir) {
    ++InfoTable;
    TooManyFolders = false;
    FolderInfo->Data = InfoCanvas::Rows();
    const QString none = MainWindowTexts::kNoInfoAvailable();
    InfoCanvas::Rows& data = FolderInfo->Data;
    data.SetValue(QStringLiteral("Sep1"), QStringLiteral("-"));
    data.SetValue(MainWindowTexts::kCreated(), none);
    data.SetValue(MainWindowTexts::kModified(), none);
    if (dir) {
        data.SetValue(QStringLiteral("Sep2"), QStringLiteral("-"));
        data.SetValue(MainWindowTexts::kenclosedfolders(), none);
        data.SetValue(MainWindowTexts::kenclosedfiles(), none);
    }
    data.SetValue(QStringLiteral("Sep3"), QStringLiteral("-"));
    data.SetValue(MainWindowTexts::kSize(), none);
    data.SetValue(MainWindowTexts::kWhere(), none);
}

void InfoPanel::UpdateFolderInfos(bool show) {
    // The label and the group follow the triangle even when the settings set
    // it at launch to the value it already had, which raises no Action.
    Hideandshow->SetText(InfoTriangle->Value() ? MainWindowTexts::kHideinfolabel() : MainWindowTexts::kShowinfolabel());
    InfoGroup->SetVisible(InfoTriangle->Value());

    w.Initing = true;
    w.FolderMissing = false;
    const MainWindow::VeilnestPtr item = w.mVeilnest;
    w.f = item->Folder();
    const fw::FolderItemPtr& f = w.f;

    if (!f && item->FolderAliasRecord.isEmpty()) {
        // The empty item stands in for no selection: nothing to preview or switch.
        ResetInfo(item->FolderDirectory);
        w.foldericon->SetVisible(false);
        w.SwitchButton->SetEnabled(false);
    } else {
        w.foldericon->SetVisible(true);
        if (f && f->Exists()) {
            // A leading dot hides an item on this system whatever its flag says.
            item->SetFolderVisible(f->Visible() && !f->Name().startsWith(QLatin1Char('.')));
        } else {
            w.FolderMissing = true;
        }
        w.SwitchButton->Enable(!(w.FolderMissing && item->NoticeMissingFolder));
        w.SwitchButton->doAnimation = false;
        w.SwitchButton->SetValue(item->FolderVisible());
        w.SwitchButton->doAnimation = true;
        w.foldericon->Update();
        w.Initing = false;
        if (show) {
            if (item->InfoProcessed() || w.FolderMissing) {
                ResetInfo(item->FolderDirectory);
                InfoCanvas::Rows& data = FolderInfo->Data;
                data.SetValue(MainWindowTexts::kCreated(), item->CreationDate);
                data.SetValue(MainWindowTexts::kModified(), item->ModificationDate);
                if (item->FolderDirectory) {
                    data.SetValue(MainWindowTexts::kenclosedfolders(),
                                  OptionPressed ? item->FoldersLongText : item->FoldersText);
                    data.SetValue(MainWindowTexts::kenclosedfiles(), OptionPressed ? item->FilesLongText : item->FilesText);
                }
                data.SetValue(MainWindowTexts::kSize(), item->FolderSizeText());
                data.SetValue(MainWindowTexts::kWhere(), item->FolderPath);
            } else {
                // Until the computation gets to it, the table says nothing
                // rather than showing the item shown before under this one's
                // name: a computation still counting another folder may hold
                // this one up for long.
                ResetInfo(item->FolderDirectory);
                // Nothing keeps the thread: the scheduler holds it until it ends.
                std::make_shared<InfoThread>(std::dynamic_pointer_cast<MainWindow>(w.weak_from_this().lock()))
                    ->Start();
            }
        }
    }

    w.UpdateVeilnest();
    CanvasScrollBar1->SetValue(0);
    RenderTable();
}

void InfoPanel::ShowInfoControls(bool show) {
    CalcText->SetVisible(show);
    CalcArrows->SetVisible(show);
    CancelCalcButton->SetVisible(show);
    if (show) {
        CalcText->SetText(MainWindowTexts::KUpdateSize());
        CalcText->SetTextAlign(fw::StaticText::Alignment::Right);
    } else {
        CalcText->SetText(MainWindowTexts::kNeedUpdate());
        CalcText->SetTextAlign(fw::StaticText::Alignment::Left);
    }
    if (QWidget* widget = w.Widget()) widget->update();
}

void InfoPanel::FolderInfo_Open() {
    FolderInfo->scLeft = 0;
    FolderInfo->scTop = 0;
    FolderInfo->vScrollBar = CanvasScrollBar1;
    FolderInfo->HideScrollBars = true;
}

void InfoPanel::CancelCalcButton_Open() {
    CancelCalcButton->icon = CancelPict();
    CancelCalcButton->mask = CancelPictMask();
}

void InfoPanel::CancelCalcButton_Action() { CancelComputation(); }

// ---- Reactions ----

void InfoPanel::InfoTriangle_Action() {
    if (!InfoTriangle->Value()) {
        CancelComputation();
        Hideandshow->SetText(MainWindowTexts::kShowinfolabel());
        InfoGroup->SetVisible(false);
    } else {
        Hideandshow->SetText(MainWindowTexts::kHideinfolabel());
        InfoGroup->SetVisible(true);
        UpdateFolderInfos(true);
    }
}

void InfoPanel::_MENUFileGetInfo_Action() { InfoTriangle->SetValue(!InfoTriangle->Value()); }

void InfoPanel::_MenuFileUpdateInfo_Action() {
    w.FastUpdateWithAliasRecord();
    w.mVeilnest->SetInfoProcessed(false);
    UpdateFolderInfos(true);
}

void InfoPanel::fn_DirectoryChanged() {
    w.mVeilnest->SetInfoProcessed(false);
    // Every item a pass changes in the current item's folder rewrites its
    // .hidden list; one computation after the pass does for all of them.
    if (w.Work.DeferInfoRefresh()) return;
    UpdateFolderInfos(InfoTriangle->Value());
}

void InfoPanel::RefreshWin() {
    if (fs) return;
    if (InfoTriangle->Value() && TooManyFolders) {
        // Such a folder is not counted again on every activation.
        CalcText->SetVisible(true);
        ShowInfoText = true;
    } else {
        w.FastUpdateWithAliasRecord();
        UpdateFolderInfos(InfoTriangle->Value());
    }
    if (QWidget* widget = w.Widget()) widget->update();
}

void InfoPanel::CursorTimer_Action() {
    if (!InfoTriangle->Value() || fs) return;
    const Veilnest& item = *w.mVeilnest;
    if (!item.FolderDirectory) {
        if (CalcText->Visible()) {
            CalcText->SetVisible(false);
            RenderTable();
        }
        return;
    }
    if (OptionPressed && !CalcText->Visible()) {
        CalcText->SetVisible(true);
        RenderTable();
    }
    const bool option = fw::Keyboard::AsyncOptionKey();
    if (option == OptionPressed) return;
    OptionPressed = option;
    if (option) {
        QString text = MainWindowTexts::kInvisibleIncluded();
        if (ShowInfoText) text += QLatin1Char('\n') + MainWindowTexts::kNeedUpdate();
        CalcText->SetText(text);
        CalcText->SetVisible(true);
        SetCountRow(*FolderInfo, MainWindowTexts::kenclosedfolders(), item.FoldersLongText);
        SetCountRow(*FolderInfo, MainWindowTexts::kenclosedfiles(), item.FilesLongText);
    } else {
        CalcText->SetText(MainWindowTexts::kNeedUpdate());
        CalcText->SetVisible(ShowInfoText);
        SetCountRow(*FolderInfo, MainWindowTexts::kenclosedfolders(), item.FoldersText);
        SetCountRow(*FolderInfo, MainWindowTexts::kenclosedfiles(), item.FilesText);
    }
    RenderTable();
}
