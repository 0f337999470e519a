#pragma once

#include "framework/core/Locale.h"
#include "controls/NotificableInterface.h"
#include "framework/core/Picture.h"
#include "framework/ui/Canvas.h"

#include <QCursor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class IconOverlay;
class NotifyTimer;
class Veilnest;

namespace fw {
class DragTracker;
}

// The large preview of the item selected in the main window: its icon, its
// title on one or two centred lines and, for a folder, the number of items in
// it (or, for an item reported missing, a line that says so).
//
// Everything is rendered into one picture with a mask whenever the record or
// a text setting changes; painting only copies it. The mask makes all but the
// icon and the texts transparent and is the area the pointer counts as the
// preview: the title and info lines are filled into it with a near-white that
// can't be seen, so their whole rectangles can be hit.
//
// Behaviour (FolderDescriptionPointer.cpp): MouseOver and MouseOutside when
// the pointer crosses the edge of that area; Action for a click on it; a drag
// of a visible item carries a ghost of the preview, and a drop outside the
// window ends in the poof and DraggedOut; Hide and Show play a four-step
// cross-fade on an 80 ms timer and raise AnimationComplete at its end.
//
// Assistive technology sees a picture named by the item's title, described
// and read out with its info line, that it may press (for a visible item)
// as a click does.
class FolderDescription : public fw::Canvas, public NotificableInterface {
public:
    using VeilnestPtr = std::shared_ptr<::Veilnest>;

    explicit FolderDescription(fw::Window& window, fw::Control* container = nullptr);
    ~FolderDescription() override;

    // The record shown (nullptr: none). Setting it rebuilds the picture and
    // repaints; another record also ends a running animation, whose steps
    // belong to the record it was started for.
    VeilnestPtr Veilnest() const { return mVeilnest; }
    void SetVeilnest(VeilnestPtr record);

    // The text style of the title and the info line. Every assignment
    // rebuilds the picture and repaints, also one that changes nothing.
    QString TextFont() const { return mTextFont; }
    void SetTextFont(const QString& family);
    int TextSize() const { return mTextSize; }
    void SetTextSize(int size);
    bool TextBold() const { return mTextBold; }
    void SetTextBold(bool on);
    bool TextItalic() const { return mTextItalic; }
    void SetTextItalic(bool on);
    bool TextUnderline() const { return mTextUnderline; }
    void SetTextUnderline(bool on);

    // Reads the record again and rebuilds the picture, without asking for a
    // repaint. Only this and SetVeilnest read the record's title, visibility
    // and item count, which touch the disk: animation steps and text styles
    // redraw from what they read, so drawing never waits on the disk.
    void Update();
    // The hide and show cross-fades; nothing without a record.
    void Hide();
    void Show();

    // The info line as drawn; empty when there is none.
    QString Info() const { return mInfo; }
    bool Dragged() const { return mDragged; }
    void SetDragged(bool dragged) { mDragged = dragged; }
    // The cursor put back after a drag (nullopt: the default one).
    std::optional<QCursor> LastCursor() const { return mLastCursor; }

    // The text shortened to width pixels with an ellipsis, in the middle or
    // at the end, measured in the font given and the preview's own bold,
    // italic and underline.
    QString TruncString(const QString& text, int width, bool middle, const QString& fontName, int size) const;

    void Notified(const QVariant& parameter) override;

    std::function<void()> OnMouseOver;
    std::function<void()> OnMouseOutside;
    std::function<void()> OnAction;
    std::function<void()> OnDraggedOut;
    std::function<void()> OnAnimationComplete;

    static VEILNEST_LOCALISED(FolderDescription, kNoItems, "No Items")
    static VEILNEST_LOCALISED(FolderDescription, kItem, "Item")
    static VEILNEST_LOCALISED(FolderDescription, kItems, "Items")
    static VEILNEST_LOCALISED(FolderDescription, kStatusNotFoundFile, "The file is missing.")
    static VEILNEST_LOCALISED(FolderDescription, kStatusNotFoundFolder, "The folder is missing.")

    // The cross-fade's step period.
    static constexpr int kAnimationPeriod = 80;

protected:
    // The canvas's Paint and mouse events, which belong to the preview.
    void Paint(fw::Graphics& g);
    bool MouseDown(int x, int y);
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);
    void MouseMove(int x, int y);

    // Rendering (FolderDescription.cpp).
    void Reset();
    QString FitString(const fw::Graphics& g, const QString& s, int w) const;
    QString StatusNotFound() const;
    void MakePicture();
    void MakePicture(const fw::PicturePtr& p);

    // Pointer and animation (FolderDescriptionPointer.cpp).
    bool isOver(int x, int y) const;
    fw::PicturePtr TransitionImage(int n) const;

    QString Name1;
    QString Name2;
    QString mInfo;
    VeilnestPtr mVeilnest;
    bool Over = false;
    int NameX1 = -1;
    int NameY1 = -1;
    int NameX2 = -1;
    int NameY2 = -1;
    int NameWidth1 = 0;
    int NameWidth2 = 0;
    int NameHeight = 0;
    int InfoX = -1;
    int InfoY = -1;
    int InfoWidth = -1;
    int InfoHeight = -1;
    QString mTextFont = QStringLiteral("Lucida Grande");
    int mTextSize = 12;
    bool mTextUnderline = false;
    bool mTextItalic = false;
    bool mTextBold = false;
    bool mDragged = false;
    std::unique_ptr<IconOverlay> io;
    int mouseclickedx = 0;
    int mouseclickedy = 0;
    fw::PicturePtr FolderImage;
    std::unique_ptr<NotifyTimer> AnimationTimer;
    // The step the cross-fade has reached; 0 when none runs.
    int frame = 0;
    std::optional<QCursor> mLastCursor;
    // The record's title, visibility and item count as last read (the
    // visibility also as Hide and Show last set it).
    QString mShownTitle;
    bool mShownVisible = true;
    qint32 mShownCount = 0;

private:
    using Canvas::OnMouseDown;
    using Canvas::OnMouseDrag;
    using Canvas::OnMouseMove;
    using Canvas::OnMouseUp;
    using Canvas::OnPaint;

    void Animate(bool hiding);
    void StopAnimation();
    void TextStyleChanged();
    void LayOutTitle(fw::Graphics& mask, const fw::PicturePtr& p);
    QString InfoText();
    void ReadRecord();
    void DescribeAccessible(fw::AccessibleFacts& facts) const override;
    void DoAccessibleAction(const QString& action) override;
    void DragStep(int x, int y);
    void Drop(int x, int y);
    void StartDrag();
    // The cursor the control shows now (nullopt: the default one).
    std::optional<QCursor> MouseCursor() const;

    std::unique_ptr<fw::DragTracker> mTracker;
    // The record a drag was started with: the drop reports a drag-out only
    // while the preview still shows it.
    VeilnestPtr mDraggedRecord;
};
