#include "mainwindow/MainWindow.h"

#include "controls/ButtonList.h"
#include "controls/CanvasScrollBar.h"
#include "controls/EmbossedText.h"
#include "controls/FolderDescription.h"
#include "controls/InfoCanvas.h"
#include "controls/PictButton.h"
#include "controls/Switch.h"
#include "framework/core/CriticalSection.h"
#include "framework/core/Semaphore.h"
#include "framework/core/Timer.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/DisclosureTriangle.h"
#include "framework/ui/PagePanel.h"
#include "framework/ui/ProgressWheel.h"
#include "framework/ui/Separator.h"
#include "framework/ui/StaticText.h"
#include "model/BundlePictures.h"
#include "model/MyFolderNotification.h"
#include "model/Veilnest.h"
#include "platform/DirectorySize.h"
#include "updatecheck/VersionCheckEventNotificator.h"

#include <QColor>

namespace {

constexpr int kWidth = 650;
constexpr int kHeight = 480;

// The framework keeps a locked edge at its distance from the window's edge.
// The right-hand panel is locked to the window's right edge, so everything on
// it moves right with it: those controls are locked right here, whatever
// side they keep towards the panel or the info group.
enum Lock { L = 1, T = 2, R = 4, B = 8 };

void Place(fw::Control& c, const char* name, int left, int top, int width, int height, int locks) {
    c.SetName(QString::fromLatin1(name));
    c.SetBounds(left, top, width, height);
    c.SetLocks((locks & L) != 0, (locks & T) != 0, (locks & R) != 0, (locks & B) != 0);
}

}  // namespace

MainWindow::MainWindow() : DelegatedWindow(Kind::Document) {
    Layout();
    CreateControls();
    AddMenuHandlers();
    // Open (and with it Busy, Processing and the empty current item) comes
    // before the window is handed to anyone.
    EnsureOpen();
}

MainWindow::~MainWindow() {
    if (fs) fs->Cancel();
    if (fn) fn->Unsubscribe();
}

void MainWindow::Layout() {
    SetTitle(kTitle());
    SetSize(kWidth, kHeight);
    SetMinimumSize(kWidth, kHeight);
    SetMaximumSize(32000, 32000);
    SetPlacement(Placement::MainScreen);
    SetResizable(true);
    SetCloseBox(true);
    SetMinimizeButton(true);
    SetZoomIcon(true);
}

void MainWindow::CreateControls() { _CreateControls0(); }

void MainWindow::_CreateControls0() {
    VersionCheckEventNotificator1 = std::make_unique<VersionCheckEventNotificator>();
    VersionCheckEventNotificator1->EventFired = [this](const QString& name) {
        VersionCheckEventNotificator1_EventFired(name);
    };

    FolderPanel = &Make<fw::PagePanel>(2);
    Place(*FolderPanel, "FolderPanel", 300, 0, 350, 483, T | R | B);
    FolderPanel->SetValue(0);
    FolderPanel->OnChange = [this] { FolderPanel_Change(); };

    foldericon = &Make<FolderDescription>();
    Place(*foldericon, "foldericon", 400, 25, 150, 180, T | R);
    foldericon->SetPanel(FolderPanel, 0);
    foldericon->SetTextBold(false);
    foldericon->SetTextItalic(false);
    foldericon->SetTextUnderline(false);
    foldericon->SetDragged(false);
    foldericon->OnAction = [this] { foldericon_Action(); };
    foldericon->OnDraggedOut = [this] { foldericon_DraggedOut(); };
    foldericon->OnMouseOver = [this] { foldericon_MouseOver(); };
    foldericon->OnMouseOutside = [this] { foldericon_MouseOutside(); };
    foldericon->OnMouseExit = [this] { foldericon_MouseExit(); };
    foldericon->OnAnimationComplete = [this] { foldericon_AnimationComplete(); };

    InfoTriangle = &Make<fw::DisclosureTriangle>();
    Place(*InfoTriangle, "InfoTriangle", 310, 275, 12, 12, T | R);
    InfoTriangle->SetPanel(FolderPanel, 0);
    InfoTriangle->SetValue(true);
    InfoTriangle->OnAction = [this] { InfoTriangle_Action(); };

    Hideandshow = &Make<fw::StaticText>(kShowinfolabel());
    Place(*Hideandshow, "Hideandshow", 330, 270, 185, 20, T | R);
    Hideandshow->SetPanel(FolderPanel, 0);
    Hideandshow->SetTextAlign(fw::StaticText::Alignment::Left);
    Hideandshow->SetMultiline(false);

    InfoGroup = &Make<fw::Canvas>();
    Place(*InfoGroup, "InfoGroup", 304, 295, 340, 181, T | R | B);
    InfoGroup->SetPanel(FolderPanel, 0);
    InfoGroup->SetAcceptFocus(false);

    Separator1 = &Make<fw::Separator>(InfoGroup);
    Place(*Separator1, "Separator1", 319, 296, 310, 5, T | R);

    CalcText = &Make<fw::StaticText>(kNeedUpdate(), InfoGroup);
    Place(*CalcText, "CalcText", 322, 452, 307, 22, R | B);
    CalcText->SetTextFont(QStringLiteral("SmallSystem"));
    CalcText->SetTextAlign(fw::StaticText::Alignment::Center);
    CalcText->SetMultiline(true);
    CalcText->SetVisible(false);

    CalcArrows = &Make<fw::ProgressWheel>(InfoGroup);
    Place(*CalcArrows, "CalcArrows", 614, 449, 16, 16, R | B);
    CalcArrows->SetVisible(false);

    CancelCalcButton = &Make<PictButton>(InfoGroup);
    Place(*CancelCalcButton, "CancelCalcButton", 592, 448, 16, 16, R | B);
    CancelCalcButton->SetVisible(false);
    CancelCalcButton->OnOpen = [this] { CancelCalcButton_Open(); };
    CancelCalcButton->OnAction = [this] { CancelCalcButton_Action(); };

    FolderInfo = &Make<InfoCanvas>(InfoGroup);
    Place(*FolderInfo, "FolderInfo", 319, 303, 299, 149, T | R | B);
    FolderInfo->TextFont = QStringLiteral("SmallSystem");
    FolderInfo->TextFontSize = 0;
    FolderInfo->LabelFont = QStringLiteral("SmallSystem");
    FolderInfo->LabelFontSize = 0;
    FolderInfo->LabelBold = true;
    FolderInfo->LabelItalic = false;
    FolderInfo->LabelUnderline = false;
    FolderInfo->AlignLabels = true;
    FolderInfo->OnOpen = [this] { FolderInfo_Open(); };

    CanvasScrollBar1 = &Make<CanvasScrollBar>(InfoGroup);
    Place(*CanvasScrollBar1, "CanvasScrollBar1", 619, 303, 10, 149, T | R | B);
    CanvasScrollBar1->SetMinimum(0);
    CanvasScrollBar1->SetMaximum(100);
    CanvasScrollBar1->SetValue(0);
    CanvasScrollBar1->SetLineStep(1);
    CanvasScrollBar1->SetPageStep(20);
    CanvasScrollBar1->SetLiveScroll(false);

    EmptyListPrompt = &Make<fw::StaticText>(kEmptyListPrompt());
    Place(*EmptyListPrompt, "EmptyListPrompt", 329, 182, 293, 57, T | R);
    EmptyListPrompt->SetPanel(FolderPanel, 1);
    EmptyListPrompt->SetTextSize(15);
    EmptyListPrompt->SetTextAlign(fw::StaticText::Alignment::Center);
    EmptyListPrompt->SetMultiline(true);

    SwitchButton = &Make<Switch>();
    Place(*SwitchButton, "SwitchButton", 429, 210, 93, 28, T | R);
    SwitchButton->SetPanel(FolderPanel, 0);
    SwitchButton->doAnimation = false;
    SwitchButton->OnAction = [this](bool value) { return SwitchButton_Action(value); };

    const QColor embossColour(63, 63, 63);
    EmbossedText1 = &Make<EmbossedText>();
    Place(*EmbossedText1, "EmbossedText1", 325, 210, 94, 28, T | R);
    EmbossedText1->SetPanel(FolderPanel, 0);
    EmbossedText1->SetText(kInvisible());
    EmbossedText1->SetTextFont(QStringLiteral("System"));
    EmbossedText1->SetTextSize(18);
    EmbossedText1->SetTextColor(embossColour);
    EmbossedText1->SetAlignment(2);

    EmbossedText2 = &Make<EmbossedText>();
    Place(*EmbossedText2, "EmbossedText2", 532, 210, 94, 28, T | R);
    EmbossedText2->SetPanel(FolderPanel, 0);
    EmbossedText2->SetText(kVisible());
    EmbossedText2->SetTextFont(QStringLiteral("System"));
    EmbossedText2->SetTextSize(18);
    EmbossedText2->SetTextColor(embossColour);
    EmbossedText2->SetAlignment(0);

    FoldersList = &Make<ButtonList>();
    Place(*FoldersList, "FoldersList", 20, 15, 273, 420, L | T | R | B);
    FoldersList->SetTextFont(QStringLiteral("SmallSystem"));
    FoldersList->SetColumnCount(2);
    FoldersList->SetColumnWidths(QStringLiteral("65%"));
    FoldersList->SetHasHeading(true);
    FoldersList->SetHeading(0, QStringLiteral("Items"));
    FoldersList->SetHeading(1, QStringLiteral("Status"));
    FoldersList->SetScrollBarVertical(true);
    // The current item stays current: clicking the empty part of the list
    // doesn't take away the preview, the switch and the info.
    FoldersList->SetRequiresSelection(true);
    FoldersList->SetFocusRing(false);
    FoldersList->OnOpen = [this] { FoldersList_Open(); };
    FoldersList->OnDoubleClick = [this](int modifier) { FoldersList_DoubleClick(modifier); };
    FoldersList->OnChange = [this] { FoldersList_Change(); };
    FoldersList->OnDelete = [this] { FoldersList_Delete(); };
    FoldersList->OnCopy = [this] { return FoldersList_Copy(); };
    FoldersList->OnDropObject = [this](const std::vector<fw::FolderItemPtr>& items, int x, int y) {
        FoldersList_DropObject(items, x, y);
    };
    FoldersList->OnDrawButton = [this](int row) { return FoldersList_DrawButton(row); };
    FoldersList->OnButtonAction = [this](int row) { FoldersList_ButtonAction(row); };

    RemoveButton = &Make<PictButton>();
    RemoveButton->icon = ::RemoveButtonPict();
    Place(*RemoveButton, "RemoveButton", 42, 445, 23, 20, L | B);
    RemoveButton->OnAction = [this] { RemoveButton_Action(); };

    AddButton = &Make<PictButton>();
    AddButton->icon = ::AddButtonPict();
    Place(*AddButton, "AddButton", 20, 445, 23, 20, L | B);
    AddButton->OnAction = [this] { AddButton_Action(); };

    RequirePasswordcheckbox = &Make<fw::CheckBox>(kRequirePasswordCheckbox());
    Place(*RequirePasswordcheckbox, "RequirePasswordcheckbox", 121, 445, 172, 24, L | B);
    RequirePasswordcheckbox->SetTextFont(QStringLiteral("System"));
    RequirePasswordcheckbox->SetValue(false);
    RequirePasswordcheckbox->OnAction = [this] { RequirePasswordcheckbox_Action(); };

    fn = std::make_unique<MyFolderNotification>();
    QObject::connect(fn.get(), &MyFolderNotification::DirectoryChanged,
                     [this](int eventMask, int eventCount) { fn_DirectoryChanged(eventMask, eventCount); });

    CursorTimer = std::make_unique<fw::Timer>([this] { CursorTimer_Action(); });
    CursorTimer->SetPeriod(100);
    CursorTimer->SetMode(fw::Timer::ModeOff);

    DelayTimer = std::make_unique<fw::Timer>([this] { DelayTimer_Action(); });
    DelayTimer->SetPeriod(500);
    DelayTimer->SetMode(fw::Timer::ModeOff);
}

void MainWindow::Event_Resizing() {}

void MainWindow::Event_Resized() {
    if (FolderInfo) FolderInfo->ResetScrollBars();
}
