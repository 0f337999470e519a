#include "mainwindow/MainWindow.h"

#include "mainwindow/InfoPanel.h"
#include "mainwindow/MainWindowTexts.h"

#include "app/Locales.h"
#include "controls/ButtonList.h"
#include "controls/EmbossedText.h"
#include "controls/FolderDescription.h"
#include "controls/PictButton.h"
#include "controls/Switch.h"
#include "framework/core/CriticalSection.h"
#include "framework/core/Timer.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/PagePanel.h"
#include "framework/ui/Place.h"
#include "framework/ui/StaticText.h"
#include "model/BundlePictures.h"
#include "model/Veilnest.h"
#include "updatecheck/VersionCheckEventNotificator.h"

#include <QColor>

using namespace MainWindowTexts;

namespace {

using fw::Place;
// The right-hand panel is locked to the window's right edge, so everything on
// it moves right with it: those controls are locked right here, whatever
// side they keep towards the panel or the info group.
using namespace fw::lock;

constexpr int kWidth = 650;
constexpr int kHeight = 480;

}  // namespace

MainWindow::MainWindow() : DelegatedWindow(Kind::Document), mInfo(std::make_unique<InfoPanel>(*this)) {
    Layout();
    CreateControls();
    AddMenuHandlers();
    // Open (and with it Busy, Processing and the empty current item) comes
    // before the window is handed to anyone.
    EnsureOpen();
}

MainWindow::~MainWindow() {
    mInfo->CancelComputation();
    mInfo->StopWatching();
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

    // InfoTriangle, Hideandshow, InfoGroup and what the group holds.
    mInfo->CreateControls(*FolderPanel);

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
    // The switch is on while the item is visible: the word on its "on" side names it.
    SwitchButton->SetAccessibleLabel(*EmbossedText2);

    FoldersList = &Make<ButtonList>();
    Place(*FoldersList, "FoldersList", 20, 15, 273, 420, L | T | R | B);
    FoldersList->SetTextFont(QStringLiteral("SmallSystem"));
    FoldersList->SetColumnCount(2);
    FoldersList->SetColumnWidths(QStringLiteral("65%"));
    FoldersList->SetHasHeading(true);
    FoldersList->SetHeading(0, kFoldersListHeadingFolder());
    FoldersList->SetHeading(1, kFoldersListHeadingStatus());
    FoldersList->SetScrollBarVertical(true);
    // The current item stays current: clicking the empty part of the list
    // doesn't take away the preview, the switch and the info.
    FoldersList->SetRequiresSelection(true);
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
    // The rows' buttons do what File > Reveal does for the selected item.
    FoldersList->ButtonName = Locales::kMENUFileReveal();

    RemoveButton = &Make<PictButton>();
    RemoveButton->icon = ::RemoveButtonPict();
    Place(*RemoveButton, "RemoveButton", 42, 445, 23, 20, L | B);
    RemoveButton->SetAccessibleName(KRemove());
    RemoveButton->OnAction = [this] { RemoveButton_Action(); };

    AddButton = &Make<PictButton>();
    AddButton->icon = ::AddButtonPict();
    Place(*AddButton, "AddButton", 20, 445, 23, 20, L | B);
    AddButton->SetAccessibleName(kAddItems());
    AddButton->OnAction = [this] { AddButton_Action(); };

    RequirePasswordcheckbox = &Make<fw::CheckBox>(kRequirePasswordCheckbox());
    Place(*RequirePasswordcheckbox, "RequirePasswordcheckbox", 121, 445, 172, 24, L | B);
    RequirePasswordcheckbox->SetTextFont(QStringLiteral("System"));
    RequirePasswordcheckbox->SetValue(false);
    RequirePasswordcheckbox->OnAction = [this] { RequirePasswordcheckbox_Action(); };

    // Tab goes through the list and what stands under it, left to right, and
    // then through the item's own controls; the list has the focus first.
    SetTabOrder({FoldersList, AddButton, RemoveButton, RequirePasswordcheckbox, SwitchButton});
    mInfo->PlaceInTabOrderAfter(*SwitchButton);
    FoldersList->SetFocus();

    // fn and CursorTimer.
    mInfo->CreateWatchers();

    DelayTimer = std::make_unique<fw::Timer>([this] { DelayTimer_Action(); });
    DelayTimer->SetPeriod(500);
    DelayTimer->SetMode(fw::Timer::ModeOff);
}

void MainWindow::Event_Resizing() {}

// A new height may bring or take the table's scroll bar and with it a new
// width to wrap at: a table left as drawn for the old width would run its
// values into the bar that came, or stop short of the room the bar left.
void MainWindow::Event_Resized() { mInfo->RenderTable(); }
