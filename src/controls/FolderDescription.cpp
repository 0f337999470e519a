/*
 * Renders the item preview into one picture with a mask, and answers accessibility queries from
 * what it last rendered. SetVeilnest and Update first copy the title, visibility and item count
 * into the mShown fields through ReadRecord. MakePicture then picks the icon for that state, and
 * the two-argument MakePicture draws the icon, title lines and info line, recording each line's
 * position and size for the pointer code. Paint only copies the result, and the accessible
 * description reads the same cached fields and mInfo.
 */
#include "controls/FolderDescription.h"

#include "controls/DrawTextUtils.h"
#include "controls/IconOverlay.h"
#include "controls/NotifyTimer.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Locale.h"
#include "framework/ui/Accessible.h"
#include "framework/ui/DragTracker.h"
#include "model/GraphicModule.h"
#include "model/Veilnest.h"

#include <QFontMetrics>

namespace {

// Filled into the mask behind every text line: it lets less than 1 % of the
// image through, so it can't be seen, yet the whole line counts as part of
// the preview for the pointer.
constexpr QRgb kHitFill = 0xFDFDFD;
// Fills the image from the info line's top down to the bottom, so the info letters cut into the
// mask show blue while the title letters show the black background.
constexpr QRgb kInfoBlue = 0x3075D8;
constexpr int kInfoTextSize = 10;

// Only a space or a tab counts as a break point when the title is split into two lines.
bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

VEILNEST_LOCALISED(FolderDescription, kNoItems, "No Items")
VEILNEST_LOCALISED(FolderDescription, kItem, "Item")
VEILNEST_LOCALISED(FolderDescription, kItems, "Items")
VEILNEST_LOCALISED(FolderDescription, kStatusNotFoundFile, "The file is missing.")
VEILNEST_LOCALISED(FolderDescription, kStatusNotFoundFolder, "The folder is missing.")

}  // namespace

FolderDescription::FolderDescription(fw::Window& window, fw::Control* container) : Canvas(window, container) {
    Canvas::OnPaint = [this](fw::Graphics& g) { Paint(g); };
    Canvas::OnMouseDown = [this](int x, int y) { return MouseDown(x, y); };
    Canvas::OnMouseDrag = [this](int x, int y) { MouseDrag(x, y); };
    Canvas::OnMouseUp = [this](int x, int y) { MouseUp(x, y); };
    Canvas::OnMouseMove = [this](int x, int y) { MouseMove(x, y); };
}

FolderDescription::~FolderDescription() = default;

void FolderDescription::SetVeilnest(VeilnestPtr record) {
    // A cross-fade belongs to the item it began for: carried on into another
    // record, it would end on that record's icon in the look of the first
    // item's new state, a visible item drawn as hidden.
    if (record != mVeilnest) StopAnimation();
    mVeilnest = std::move(record);
    // ReadRecord must come first, because the layout reads only the cached title, visibility and
    // count.
    ReadRecord();
    MakePicture();
    Invalidate();
    AccessibleChanged(QAccessible::NameChanged);
    AccessibleChanged(QAccessible::DescriptionChanged);
}

void FolderDescription::ReadRecord() {
    // With no record, the cached values are left as they were.
    if (!mVeilnest) return;
    mShownVisible = mVeilnest->FolderVisible();
    mShownTitle = mVeilnest->FolderTitle();
    mShownCount = mVeilnest->FolderDirectory ? mVeilnest->ItemCount() : 0;
}

void FolderDescription::SetTextFont(const QString& family) {
    mTextFont = family;
    TextStyleChanged();
}

void FolderDescription::SetTextSize(int size) {
    mTextSize = size;
    TextStyleChanged();
}

void FolderDescription::SetTextBold(bool on) {
    mTextBold = on;
    TextStyleChanged();
}

void FolderDescription::SetTextItalic(bool on) {
    mTextItalic = on;
    TextStyleChanged();
}

void FolderDescription::SetTextUnderline(bool on) {
    mTextUnderline = on;
    TextStyleChanged();
}

void FolderDescription::TextStyleChanged() {
    MakePicture();
    Invalidate();
}

void FolderDescription::Update() {
    ReadRecord();
    MakePicture();
    AccessibleChanged(QAccessible::NameChanged);
    AccessibleChanged(QAccessible::DescriptionChanged);
}

// Forgets the text layout before a rebuild. NameX2 and InfoX at -1 mark that there is no second
// title line or no info line. FolderImage is not touched.
void FolderDescription::Reset() {
    Name1.clear();
    Name2.clear();
    mInfo.clear();
    NameX1 = -1;
    NameY1 = -1;
    NameX2 = -1;
    InfoX = -1;
    InfoY = -1;
}

QString FolderDescription::StatusNotFound() const {
    // It dereferences mVeilnest, so it must only be called while a record is set.
    return mVeilnest->FolderDirectory ? kStatusNotFoundFolder() : kStatusNotFoundFile();
}

void FolderDescription::MakePicture() {
    Reset();
    if (!mVeilnest) return;
    fw::PicturePtr icon;
    // A missing item that is reported as such shows the record's missing icon, dimmed here when
    // hidden. Otherwise the record already holds both a normal and a dimmed image.
    if (mVeilnest->FolderMissing && mVeilnest->NoticeMissingFolder) {
        icon = mVeilnest->MissingIcon();
        if (!mShownVisible) icon = GraphicModule::DimPicture(icon);
    } else {
        icon = mShownVisible ? mVeilnest->FolderXImage : mVeilnest->FolderXImageDimmed;
    }
    MakePicture(icon);
}

void FolderDescription::MakePicture(const fw::PicturePtr& p) {
    Reset();
    // A null icon throws, whereas a picture that can't be created returns silently and leaves the
    // previous FolderImage in place.
    if (!p) throw fw::NilObjectException(QStringLiteral("the preview has no icon to draw"));
    const int W = Width();
    const int H = Height();
    fw::PicturePtr picture = fw::Picture::CreateAtScreenDepth(W, H, PixelRatio());
    if (!picture) return;
    FolderImage = picture;

    fw::Graphics image(*picture);
    image.SetForeColor(QRgb(0));
    // The image starts all black and the icon is centred at the top. For example, a 64-pixel icon
    // in a 128-wide preview lands at x 32, and its mask goes to the same spot in the preview's
    // mask.
    image.FillRect(0, 0, W, H);
    image.DrawPicture(p, (W - p->Width()) / 2, 0);

    // The texts go into the mask in black, so the image shows through the
    // letters: black for the title, blue for the info line.
    const fw::PicturePtr iconMask = p->Mask();
    fw::Graphics mask(*picture->Mask());
    // isOver treats white in the mask as outside the preview, so everything except the icon starts
    // out transparent.
    mask.SetForeColor(QRgb(0xFFFFFF));
    mask.FillRect(0, 0, W, H);
    mask.DrawPicture(iconMask, (W - iconMask->Width()) / 2, 0);
    mask.SetTextFont(mTextFont);
    mask.SetTextSize(mTextSize);
    mask.SetBold(mTextBold);
    mask.SetItalic(mTextItalic);
    mask.SetUnderline(mTextUnderline);

    LayOutTitle(mask, p);
    mask.SetForeColor(kHitFill);
    // The first line's fill starts 5 pixels higher, which covers the gap below the icon so the
    // pointer doesn't drop out between icon and title.
    mask.FillRect(NameX1, NameY1 - 5, NameWidth1, NameHeight + 5);
    mask.SetForeColor(QRgb(0));
    mask.DrawString(Name1, NameX1, NameY1 + mask.TextAscent());
    // LayOutTitle leaves NameX2 at -1 when there is no second line.
    if (NameX2 > 0) {
        mask.SetForeColor(kHitFill);
        mask.FillRect(NameX2, NameY2, NameWidth2, NameHeight);
        mask.SetForeColor(QRgb(0));
        mask.DrawString(Name2, NameX2, NameY2 + mask.TextAscent());
    }

    mInfo = InfoText();
    if (mInfo.isEmpty()) return;
    // The info line uses a fixed size but keeps the title's font, bold, italic and underline.
    mask.SetTextSize(kInfoTextSize);
    InfoWidth = mask.StringWidth(mInfo);
    InfoHeight = mask.TextHeight();
    InfoX = (W - InfoWidth) / 2;
    // The info line sits one info-line height below the top of the last title line, plus a gap of
    // 3 pixels, or 2 when underlined. With NameY1 69, InfoHeight 13 and no underline, InfoY is 85.
    InfoY = (NameX2 < 0 ? NameY1 : NameY2) + InfoHeight + (mTextUnderline ? 2 : 3);
    mask.SetForeColor(kHitFill);
    mask.FillRect(InfoX, InfoY, InfoWidth, InfoHeight);
    mask.SetForeColor(QRgb(0));
    mask.DrawString(mInfo, InfoX, InfoY + mask.TextAscent());
    image.SetForeColor(kInfoBlue);
    image.FillRect(0, InfoY, W, H - InfoY);
}

void FolderDescription::LayOutTitle(fw::Graphics& mask, const fw::PicturePtr& p) {
    const int W = Width();
    const QString title = mShownTitle;
    Name1 = title;
    // This is the longest prefix narrower than the preview; a title that fits whole stays on one
    // line.
    const QString fitted = FitString(mask, Name1, W);
    if (fitted != Name1) {
        const qsizetype n = fitted.size();
        QString first = fitted;
        // The line breaks where the fitted prefix ends if a blank follows it; otherwise it breaks
        // after the last blank inside the prefix, which stays on the first line. With no blank at
        // all, the word is cut where the width ran out. For example, 'Holiday Photos Archive'
        // fitted to 'Holiday Photos Arc' becomes 'Holiday Photos ' and 'Archive'.
        if (!(n < title.size() && IsBlank(title.at(n)))) {
            qsizetype lastBlank = -1;
            for (qsizetype i = fitted.size() - 1; i >= 0; --i) {
                if (IsBlank(fitted.at(i))) {
                    lastBlank = i;
                    break;
                }
            }
            if (lastBlank >= 0) first = fitted.left(lastBlank + 1);
        }
        // The rest goes on the second line, shortened in the middle to 4 pixels less than the
        // width; nothing beyond two lines is drawn.
        Name2 = TruncString(title.mid(first.size()), W - 4, true, mTextFont, mTextSize);
        Name1 = first;
    }
    NameWidth1 = mask.StringWidth(Name1);
    NameHeight = mask.TextHeight();
    NameX1 = (W - NameWidth1) / 2;
    // The title starts 5 pixels below the bottom of the icon's mask.
    NameY1 = p->Mask()->Height() + 5;
    if (!Name2.isEmpty()) {
        NameWidth2 = mask.StringWidth(Name2);
        NameX2 = (W - NameWidth2) / 2;
        NameY2 = NameY1 + NameHeight;
    } else {
        NameX2 = -1;
        NameY2 = -1;
    }
}

QString FolderDescription::FitString(const fw::Graphics& g, const QString& s, int w) const {
    QString candidate = DrawTextUtils::FieldTrim(g, s, w);
    // A search that runs out of tolerance may end on a prefix one character
    // too wide; the line must never be cut at the preview's edges.
    while (!candidate.isEmpty() && g.StringWidth(candidate) >= w) candidate.chop(1);
    return candidate;
}

QString FolderDescription::TruncString(const QString& text, int width, bool middle, const QString& fontName,
                                       int size) const {
    const QFontMetrics metrics(fw::ResolveFont(fontName, size, mTextBold, mTextItalic, mTextUnderline));
    // A negative width is clamped to 0 before Qt elides the text.
    return metrics.elidedText(text, middle ? Qt::ElideMiddle : Qt::ElideRight, width < 0 ? 0 : width);
}

QString FolderDescription::InfoText() {
    // The missing notice takes precedence over the count. An existing non-directory gets no info
    // line, which also means no blue fill. A count of 3 reads '3 Items' and 1 reads '1 Item'.
    if (mVeilnest->FolderMissing && mVeilnest->NoticeMissingFolder) return StatusNotFound();
    if (!mVeilnest->FolderDirectory) return {};
    const qint32 n = mShownCount;
    if (n == 0) return kNoItems();
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? kItem() : kItems());
}

void FolderDescription::Paint(fw::Graphics& g) {
    if (FolderImage) g.DrawPicture(FolderImage, 0, 0);
}

// From what the picture was last made of: a reader's question must not wait on the disk.
void FolderDescription::DescribeAccessible(fw::AccessibleFacts& facts) const {
    // The role is reported even with no record; the remaining facts only with one.
    facts.role = QAccessible::Graphic;
    if (!mVeilnest) return;
    facts.name = mShownTitle;
    facts.description = mInfo;
    facts.text = mInfo.isEmpty() ? mShownTitle : mShownTitle + QLatin1Char('\n') + mInfo;
    if (mShownVisible) facts.actions << QAccessibleActionInterface::pressAction();
}

void FolderDescription::DoAccessibleAction(const QString& action) {
    // Pressing acts like a click, and only while the item is shown as visible and the control is
    // showing.
    if (action == QAccessibleActionInterface::pressAction() && mVeilnest && mShownVisible && IsShowing()) {
        fw::Raise(OnAction);
    }
}
