/*
 * Maps font requests onto installed families and draws through QPainter on a widget's painter, on
 * a picture, or on nothing. ResolveFont starts from the application font and keeps a requested
 * family only when it isn't a generic name and is installed. Graphics stores state only (colour,
 * font fields, pen size, clip); every drawing call goes through WithPainter, which wraps a
 * caller's painter in save and restore, opens a short-lived painter on the picture's image, or
 * does nothing when there is neither. The text measurements rebuild the font from the stored
 * fields on each call, and WrapLines underlies both StringHeight and DrawString.
 */
#include "framework/core/Graphics.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Picture.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QSet>

#include <algorithm>

namespace fw {

namespace {

// Pixel sizes used when the requested size is 0 or less.
constexpr int kStandardSize = 13;
constexpr int kSmallStandardSize = 11;

bool IsSmallSystem(const QString& family) {
    return family.compare(QLatin1String("SmallSystem"), Qt::CaseInsensitive) == 0;
}

// Names the layouts use for "the system's font", which no Linux desktop has.
bool IsGenericName(const QString& family) {
    static const QStringList generic = {QStringLiteral("System"), QStringLiteral("SmallSystem"),
                                        QStringLiteral("Lucida Grande"), QStringLiteral("Helvetica"),
                                        QStringLiteral("Helvetica Neue"), QStringLiteral("Geneva")};
    // An empty family also counts as generic.
    return family.isEmpty() || generic.contains(family, Qt::CaseInsensitive);
}

bool IsInstalled(const QString& family) {
    // Built once on first use from lowercased names, so fonts installed later are not seen and the
    // match ignores case.
    static const QSet<QString> installed = [] {
        QSet<QString> names;
        for (const QString& name : QFontDatabase::families()) names.insert(name.toLower());
        return names;
    }();
    return installed.contains(family.toLower());
}

QString DefaultFamily() {
    return QGuiApplication::font().family();
}

}  // namespace

QFont ResolveFont(const QString& family, int size, bool bold, bool italic, bool underline) {
    QFont font = QGuiApplication::font();
    // "Helvetica" falls to the default family even where it is installed; an installed non-generic
    // family such as "DejaVu Sans" is kept.
    if (!IsGenericName(family) && IsInstalled(family)) {
        font.setFamily(family);
    } else {
        font.setFamily(DefaultFamily());
    }
    // Size 0 with "smallsystem", in any case, gives 11 pixels; size 0 with any other family gives
    // 13.
    font.setPixelSize(size > 0 ? size : (IsSmallSystem(family) ? kSmallStandardSize : kStandardSize));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

// Negative sizes clamp to 0.
Graphics::Graphics(int width, int height) : mWidth(std::max(width, 0)), mHeight(std::max(height, 0)) {}

// The picture's size is taken once, here.
Graphics::Graphics(Picture& target) : mTarget(&target), mWidth(target.Width()), mHeight(target.Height()) {}

Graphics::Graphics(QPainter& painter, int width, int height)
    : mPainter(&painter), mWidth(width), mHeight(height) {}

Graphics::~Graphics() = default;

QFont Graphics::Font() const { return ResolveFont(mTextFont, mTextSize, mBold, mItalic, mUnderline); }

void Graphics::SetClip(int x, int y, int width, int height) {
    // Negative clip sizes clamp to an empty rectangle, which clips everything away.
    mClip = QRect(x, y, std::max(width, 0), std::max(height, 0));
    mClipped = true;
}

void Graphics::ClearClip() { mClipped = false; }

template <typename Paint>
void Graphics::WithPainter(bool antialias, Paint&& paint) {
    auto prepare = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, antialias);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // IntersectClip keeps any clip the painter's owner already set.
        if (mClipped) painter.setClipRect(mClip, Qt::IntersectClip);
        paint(painter);
    };
    if (mPainter != nullptr) {
        // Save and restore keep hints, pen, brush, font and clip from leaking back into the
        // caller's painter.
        mPainter->save();
        prepare(*mPainter);
        mPainter->restore();
    } else if (mTarget != nullptr) {
        // The painter ends at the close of this block, so the image is free for pixel access
        // afterwards.
        QPainter painter(&mTarget->Image());
        prepare(painter);
    }
}

int Graphics::StringWidth(const QString& text) const {
    return QFontMetrics(Font()).horizontalAdvance(text);
}

int Graphics::TextAscent() const { return QFontMetrics(Font()).ascent(); }

// At least 1, so a font with no line spacing still gives each line some height.
int Graphics::TextHeight() const { return std::max(QFontMetrics(Font()).lineSpacing(), 1); }

QStringList Graphics::WrapLines(const QString& text, int wrapWidth) const {
    QString normalised = text;
    // CR LF is replaced before a lone CR; the other order would turn each CR LF into two breaks.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    // Without a width, each paragraph is one line, however long.
    if (wrapWidth <= 0) return paragraphs;

    QStringList lines;
    for (const QString& paragraph : paragraphs) {
        QString rest = paragraph;
        if (rest.isEmpty()) {
            lines << QString();
            continue;
        }
        while (!rest.isEmpty()) {
            if (StringWidth(rest) <= wrapWidth) {
                lines << rest;
                break;
            }
            // The longest start that fits, then back to its last space.
            int fits = 0;
            while (fits < rest.size() && StringWidth(rest.left(fits + 1)) <= wrapWidth) ++fits;
            // Searching back from index fits lets the space that didn't fit serve as the break:
            // with "ab cd" and room for "ab ", fits is 3, cut is 2, the line is "ab" and "cd"
            // remains.
            int cut = rest.lastIndexOf(QLatin1Char(' '), fits);
            if (cut <= 0) {
                // Breaking at least one character guarantees progress even when not one character
                // fits.
                cut = std::max(fits, 1);  // a word longer than the line
                lines << rest.left(cut);
                rest = rest.mid(cut);
            } else {
                lines << rest.left(cut);
                // The space at the break is dropped rather than starting the next line.
                rest = rest.mid(cut + 1);
            }
        }
    }
    return lines;
}

int Graphics::StringHeight(const QString& text, int wrapWidth) const {
    // Empty text still yields one empty line, so it measures one TextHeight.
    return TextHeight() * static_cast<int>(WrapLines(text, wrapWidth).size());
}

void Graphics::DrawString(const QString& text, int x, int y, int wrapWidth, bool condensed) {
    const QFont font = Font();
    QStringList lines;
    if (condensed && wrapWidth > 0) {
        // Condensed text is elided as one string; its line breaks aren't split.
        lines << QFontMetrics(font).elidedText(text, Qt::ElideRight, wrapWidth);
    } else {
        lines = WrapLines(text, wrapWidth);
    }
    const int lineHeight = TextHeight();
    WithPainter(false, [&](QPainter& painter) {
        painter.setFont(font);
        painter.setPen(mForeColor);
        int baseline = y;
        for (const QString& line : lines) {
            painter.drawText(QPoint(x, baseline), line);
            baseline += lineHeight;
        }
    });
}

void Graphics::FillRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    WithPainter(false, [&](QPainter& painter) { painter.fillRect(QRect(x, y, width, height), mForeColor); });
}

void Graphics::DrawRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    // The pen is clamped to the rectangle so the frame never spills out of it.
    const int pw = std::min(mPenWidth, width);
    const int ph = std::min(mPenHeight, height);
    WithPainter(false, [&](QPainter& painter) {
        // Four bands inside the rectangle: with pen 2 and a 10×10 rectangle at 0,0, rows 0–1 and
        // 8–9 and columns 0–1 and 8–9 are filled.
        painter.fillRect(QRect(x, y, width, ph), mForeColor);
        painter.fillRect(QRect(x, y + height - ph, width, ph), mForeColor);
        painter.fillRect(QRect(x, y, pw, height), mForeColor);
        painter.fillRect(QRect(x + width - pw, y, pw, height), mForeColor);
    });
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    WithPainter(false, [&](QPainter& painter) {
        if (mPenWidth == 1 && mPenHeight == 1) {
            painter.setPen(QPen(mForeColor, 1));
            painter.drawLine(x1, y1, x2, y2);
            return;
        }
        // A thick pen hangs below and to the right of the line, as a pen
        // rectangle dragged along it would.
        QPen pen(mForeColor, std::max(mPenWidth, mPenHeight));
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        // With pen 3×3, dx and dy are 1, so a line from (0,0) is stroked at (1.5,1.5) and covers
        // pixels 0 to 2 on both axes.
        const double dx = (mPenWidth - 1) / 2.0;
        const double dy = (mPenHeight - 1) / 2.0;
        painter.drawLine(QPointF(x1 + dx + 0.5, y1 + dy + 0.5), QPointF(x2 + dx + 0.5, y2 + dy + 0.5));
    });
}

void Graphics::FillOval(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    WithPainter(true, [&](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(mForeColor);
        painter.drawEllipse(QRectF(x, y, width, height));
    });
}

void Graphics::DrawOval(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const double pen = std::max(mPenWidth, mPenHeight);
    WithPainter(true, [&](QPainter& painter) {
        painter.setPen(QPen(mForeColor, pen));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen width so the stroke stays inside the rectangle.
        painter.drawEllipse(QRectF(x + pen / 2, y + pen / 2, width - pen, height - pen));
    });
}

void Graphics::FillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight) {
    if (width <= 0 || height <= 0) return;
    WithPainter(true, [&](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(mForeColor);
        // Arc sizes are diameters; drawRoundedRect takes radii, hence the halving.
        painter.drawRoundedRect(QRectF(x, y, width, height), arcWidth / 2.0, arcHeight / 2.0);
    });
}

void Graphics::DrawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight) {
    if (width <= 0 || height <= 0) return;
    const double pen = std::max(mPenWidth, mPenHeight);
    WithPainter(true, [&](QPainter& painter) {
        painter.setPen(QPen(mForeColor, pen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(x + pen / 2, y + pen / 2, width - pen, height - pen),
                                arcWidth / 2.0, arcHeight / 2.0);
    });
}

void Graphics::DrawPicture(const PicturePtr& source, int x, int y) {
    if (!source) throw NilObjectException(QStringLiteral("DrawPicture of a nil picture"));
    // The whole picture is drawn at its own size, one to one.
    DrawPicture(source, x, y, source->Width(), source->Height(), 0, 0, source->Width(), source->Height());
}

void Graphics::DrawPicture(const PicturePtr& source, int x, int y, int width, int height, int sourceX,
                           int sourceY, int sourceWidth, int sourceHeight) {
    if (!source) throw NilObjectException(QStringLiteral("DrawPicture of a nil picture"));
    WithPainter(false, [&](QPainter& painter) {
        // Scaling, the mask and the transparency mode are left to the picture's DrawOn.
        source->DrawOn(painter, QRect(x, y, width, height), QRect(sourceX, sourceY, sourceWidth, sourceHeight));
    });
}

}  // namespace fw
