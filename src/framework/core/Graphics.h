#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;

namespace fw {

class Picture;
using PicturePtr = std::shared_ptr<Picture>;

// The font for a family name and a size in pixels. Family names the desktop
// lacks ("System", "SmallSystem", "Lucida Grande", "Helvetica" or any font not
// installed) become the desktop's default sans-serif family; a size of 0 or
// less is the family's standard size (13, or 11 for "SmallSystem"). Sizes are
// pixels, as the layouts count them, not points.
QFont ResolveFont(const QString& family, int size, bool bold = false, bool italic = false,
                  bool underline = false);

// A drawing context: on a widget while it paints, on a picture, or on
// nothing (measuring only, where drawing does nothing).
//
// Coordinates are pixels from the top-left corner. Rectangles cover exactly
// the pixels x .. x + width - 1; DrawRect and DrawOval keep their frame
// inside the rectangle. DrawString's y is the baseline of the first line.
//
// On a picture each operation opens its own painter on the picture's image,
// so pixel access and drawing can be mixed freely and nothing is left open.
//
// The text measurements are virtual so a test of layout code can give fixed
// metrics.
class Graphics {
public:
    // Measuring only, as large as the given size.
    explicit Graphics(int width = 0, int height = 0);
    explicit Graphics(Picture& target);
    // Draws through a painter that someone else opened (a widget's paint event).
    Graphics(QPainter& painter, int width, int height);
    virtual ~Graphics();
    Graphics(const Graphics&) = default;
    Graphics& operator=(const Graphics&) = default;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    QColor ForeColor() const { return mForeColor; }
    void SetForeColor(const QColor& colour) { mForeColor = colour; }
    // 0xRRGGBB
    void SetForeColor(QRgb rgb) { mForeColor = QColor::fromRgb(rgb | 0xFF000000u); }

    QString TextFont() const { return mTextFont; }
    void SetTextFont(const QString& family) { mTextFont = family; }
    // 0 is the font's standard size.
    int TextSize() const { return mTextSize; }
    void SetTextSize(int size) { mTextSize = size; }
    bool Bold() const { return mBold; }
    void SetBold(bool on) { mBold = on; }
    bool Italic() const { return mItalic; }
    void SetItalic(bool on) { mItalic = on; }
    bool Underline() const { return mUnderline; }
    void SetUnderline(bool on) { mUnderline = on; }
    QFont Font() const;

    int PenWidth() const { return mPenWidth; }
    void SetPenWidth(int width) { mPenWidth = width < 1 ? 1 : width; }
    int PenHeight() const { return mPenHeight; }
    void SetPenHeight(int height) { mPenHeight = height < 1 ? 1 : height; }

    // Drawing is limited to this rectangle until ClearClip.
    void SetClip(int x, int y, int width, int height);
    void ClearClip();

    virtual int StringWidth(const QString& text) const;
    // The height of the text wrapped to wrapWidth (no wrapping when 0 or less):
    // TextHeight times the number of lines.
    virtual int StringHeight(const QString& text, int wrapWidth) const;
    virtual int TextAscent() const;
    // The distance from one baseline to the next.
    virtual int TextHeight() const;
    // The lines the text falls into at that width: breaks at line ends
    // (CR, LF or CR LF), then at the last space that fits; a word wider than
    // the line is broken between characters.
    virtual QStringList WrapLines(const QString& text, int wrapWidth) const;

    // y is the baseline. With a wrap width the text is wrapped (each further
    // line TextHeight lower); condensed instead cuts one line to the width
    // with an ellipsis.
    virtual void DrawString(const QString& text, int x, int y, int wrapWidth = 0, bool condensed = false);

    void FillRect(int x, int y, int width, int height);
    void DrawRect(int x, int y, int width, int height);
    void DrawLine(int x1, int y1, int x2, int y2);
    void FillOval(int x, int y, int width, int height);
    void DrawOval(int x, int y, int width, int height);
    void FillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);
    void DrawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);

    // Through the picture's mask and transparency mode; a size change is
    // smoothed. A nil picture raises NilObjectException.
    void DrawPicture(const PicturePtr& source, int x, int y);
    void DrawPicture(const PicturePtr& source, int x, int y, int width, int height, int sourceX,
                     int sourceY, int sourceWidth, int sourceHeight);

private:
    template <typename Paint>
    void WithPainter(bool antialias, Paint&& paint);

    QPainter* mPainter = nullptr;  // not owned
    Picture* mTarget = nullptr;    // not owned
    int mWidth = 0;
    int mHeight = 0;
    QColor mForeColor = Qt::black;
    QString mTextFont = QStringLiteral("System");
    int mTextSize = 0;
    bool mBold = false;
    bool mItalic = false;
    bool mUnderline = false;
    int mPenWidth = 1;
    int mPenHeight = 1;
    QRect mClip;
    bool mClipped = false;
};

}  // namespace fw
