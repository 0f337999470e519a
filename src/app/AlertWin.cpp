#include "app/AlertWin.h"

#include "app/AlertClass.h"
#include "app/AppAlertIconClass.h"
#include "framework/core/Graphics.h"
#include "framework/core/Picture.h"
#include "framework/core/Text.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/Place.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/TextField.h"
#include "model/AppState.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <array>

namespace {

constexpr int kWindowWidth = 438;
constexpr int kDesignHeight = 218;
constexpr int kTextLeft = 110;
constexpr int kTextTop = 15;
constexpr int kTextWidth = 308;
constexpr int kMinTextHeight = 20;
constexpr int kExplanationGap = 10;
constexpr int kBelowText = 70;      // window height under the text's bottom
constexpr int kAnswerRoom = 40;     // added for the answer field
constexpr int kRightMargin = 24;
constexpr int kButtonGap = 18;
constexpr int kButtonHeight = 20;
constexpr int kButtonFromBottom = 40;
constexpr int kMinButtonWidth = 80;
constexpr int kMaxButtons = 3;
constexpr int kBadgeSize = 32;

// Fields of a ";"-separated text, counted from 1; missing fields are empty.
QString Field(const QStringList& fields, int n) { return fields.value(n - 1); }

// How high a text control must be to show its text wrapped to its width:
// the drawing context's measure, or the label's own where it needs more, so
// that no line is cut off whichever way the two break the words.
int WrappedHeight(fw::Window& window, fw::StaticText& text, const QString& content) {
    fw::Graphics g = window.MeasuringGraphics();
    g.SetTextFont(text.TextFont());
    g.SetTextSize(text.TextSize());
    g.SetBold(text.Bold());
    const int measured = g.StringHeight(content, text.Width());
    const int laidOut = text.Label()->heightForWidth(text.Width());
    return std::max({measured, laidOut, kMinTextHeight});
}

// The desktop's note, caution and stop icons, made into pictures once.
fw::PicturePtr Badge(const QString& type) {
    static const std::array<QStyle::StandardPixmap, 3> kinds{
        QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical};
    static const std::array<QString, 3> names{QStringLiteral("Note"), QStringLiteral("Caution"),
                                              QStringLiteral("Stop")};
    static std::array<fw::PicturePtr, 3> badges;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!fw::TextEquals(type, names[i])) continue;
        if (!badges[i]) {
            const QIcon icon = QApplication::style()->standardIcon(kinds[i]);
            badges[i] = fw::Picture::FromImage(
                icon.pixmap(QSize(kBadgeSize, kBadgeSize), fw::Picture::ScreenRatio()).toImage());
        }
        return badges[i];
    }
    return nullptr;
}

}  // namespace

AlertWin::AlertWin() : fw::Window(Kind::MovableModal) {
    SetTitle(QString());
    SetCloseBox(false);
    SetZoomIcon(false);
    SetMinimizeButton(true);
    SetPlacement(Placement::ParentWindow);
    SetSize(kWindowWidth, kDesignHeight);
    SetResizable(false);

    NewMessage();

    mCanvas1 = &Make<AppAlertIconClass>();
    fw::Place(*mCanvas1, "Canvas1", 24, 15, 64, 64);
    mCanvas1->OnPaint = [this](fw::Graphics& g) { Canvas1_Paint(g); };

    NewButton();

    mAnswerField = &Make<fw::TextField>();
    fw::Place(*mAnswerField, "AnswerField", kTextLeft, 0, 168, 22);
    mAnswerField->SetVisible(false);
}

AlertWin::~AlertWin() = default;

fw::StaticText& AlertWin::NewMessage() {
    auto& text = Make<fw::StaticText>();
    fw::Place(text, "message", kTextLeft, kTextTop, kTextWidth, kMinTextHeight);
    text.SetMultiline(true);
    text.SetBold(true);
    text.SetAcceptFocus(false);
    mMessages.push_back(&text);
    return text;
}

fw::PushButton& AlertWin::NewButton() {
    auto& button = Make<fw::PushButton>();
    button.SetName(QStringLiteral("Button"));
    const int index = static_cast<int>(mButtons.size());
    button.OnAction = [this, index] { Button_Action(index); };
    mButtons.push_back(&button);
    return button;
}

void AlertWin::TextSetUp(const QString& text) {
    const QStringList fields = text.split(QLatin1Char(';'));
    const QString messageText = Field(fields, 1);
    const QString explanation = Field(fields, 2);

    fw::StaticText& first = message(0);
    first.SetText(messageText);
    // The alert has no title of its own: a reader announces it by what it says.
    if (Title().isEmpty()) SetAccessibleName(messageText);
    first.SetHeight(WrappedHeight(*this, first, messageText));
    int bottom = first.Top() + first.Height();

    if (!explanation.isEmpty()) {
        MessageBound = 1;
        fw::StaticText& second = mMessages.size() > 1 ? message(1) : NewMessage();
        second.SetTextFont(QStringLiteral("SmallSystem"));
        second.SetBold(false);
        second.SetTop(bottom + kExplanationGap);
        second.SetText(explanation);
        second.SetHeight(WrappedHeight(*this, second, explanation));
        bottom = second.Top() + second.Height();
    }
    SetSize(Width(), bottom + kBelowText);
}

void AlertWin::AnswerSetUp(const QString& defaultAnswer) {
    const fw::StaticText& last = message(MessageBound);
    const int bottom = last.Top() + last.Height();
    SetSize(Width(), Height() + kAnswerRoom);
    mAnswerField->SetTop(bottom + 5);
    // The limit first: setting it puts the text in anew and drops the selection.
    mAnswerField->SetLimitText(TextLimit);
    mAnswerField->SetText(defaultAnswer);
    mAnswerField->SetVisible(true);
    mAnswerField->Select(0, static_cast<int>(defaultAnswer.size()));
    mAnswerField->SetFocus();
}

qint32 AlertWin::GetWidth(fw::Graphics& g, const QString& caption, const QString& fontName, qint32 fontSize) {
    g.SetTextFont(fontName);
    g.SetTextSize(fontSize);
    // Buttons are never bold, whatever the text measured before left behind.
    g.SetBold(false);
    return g.StringWidth(caption) + 4;
}

void AlertWin::ButtonsSetUp(const QString& captions, qint32 defaultButton, qint32 cancelButton) {
    // An alert without a button could never be dismissed: it has no close box.
    QStringList fields = captions.isEmpty() ? QStringList() : captions.split(QLatin1Char(';'));
    if (fields.isEmpty()) fields << fw::OkCaption();
    ButtonCount = std::min(static_cast<qint32>(fields.size()), qint32(kMaxButtons));

    fw::Graphics g = MeasuringGraphics();
    int freeRight = Width() - kRightMargin;
    for (int i = 1; i <= ButtonCount; ++i) {
        theButton = i == 1 ? &Button(0) : &NewButton();
        theButton->SetCaption(Field(fields, i));
        theButton->SetDefault(i == defaultButton);
        // A lone button is the only answer there is: Escape gives it as
        // Return does, as it closes the message boxes.
        theButton->SetCancel(i == cancelButton || ButtonCount == 1);
        const int width = std::max(kMinButtonWidth, 30 + GetWidth(g, theButton->Caption(), theButton->TextFont(),
                                                                    theButton->TextSize()));
        int left = 0;
        if (i == ButtonCount && SpaceButtonStyle == 1) {
            left = message(0).Left();
        } else {
            left = freeRight - width;
            freeRight -= width + kButtonGap;
        }
        theButton->SetBounds(left, Height() - kButtonFromBottom, width, kButtonHeight);
    }
    // Left to itself Qt would give the focus to button 1, which is the one
    // that acts where the alert asks before something that can't be undone,
    // and Space would press it unseen. The alert opens on the button Return
    // presses (there the safe answer), else on the one Escape presses, its
    // ring showing; the answer form keeps the focus in its field.
    if (mAnswerField->Visible()) return;
    fw::PushButton* first = DefaultButton();
    if (first == nullptr) first = CancelButton();
    if (first == nullptr) first = &Button(0);
    first->SetKeyboardFocus();
}

void AlertWin::Activate() {
    // Our own window over the main window: its next activation is no return
    // of the user from elsewhere, so it skips its refresh.
    if (AppState::Exists()) AppState::Instance().InternalCall = true;
}

void AlertWin::Closing() {
    TargetObj = nullptr;
    theButton = nullptr;
}

void AlertWin::Canvas1_Paint(fw::Graphics& g) {
    if (const fw::PicturePtr badge = Badge(AlertType)) g.DrawPicture(badge, 32, 32);
}

void AlertWin::Button_Action(int index) {
    if (TargetObj != nullptr) {
        TargetObj->ChosenButton = index + 1;
        if (mAnswerField->Visible()) TargetObj->AnswerText = mAnswerField->Text();
    }
    Close();
}
