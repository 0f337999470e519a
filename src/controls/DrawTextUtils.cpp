/*
 * Lays out paragraphs separated by carriage returns into a box. For each paragraph, DrawBlock
 * changes the case with FormatText, takes the widest prefix that fits with FieldTrim, pulls it
 * back to the last space or tab, offsets it with Align and draws it. It then counts the characters
 * it consumed so the caller's text can be cut. Every loop calls Yield so long layouts let other
 * work run.
 */
#include "controls/DrawTextUtils.h"

#include "framework/core/Text.h"
#include "framework/core/Yield.h"

#include <QStringList>

#include <algorithm>

namespace DrawTextUtils {

namespace {

// This is both the paragraph separator and the marker FormatText returns for an empty paragraph.
constexpr QChar kReturn = QChar(13);

bool IsBreak(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// The font size the search allows as slack; a size of 0 means the font's standard one.
int SearchTolerance(const fw::Graphics& g) {
    if (g.TextSize() > 0) return g.TextSize();
    const QFont font = g.Font();
    return font.pixelSize() > 0 ? font.pixelSize() : std::max(1, font.pointSize());
}

// Lowercases the text, then uppercases the first letter or digit of each word. Any other character
// starts a new word, except an apostrophe: "HELLO-don't" becomes "Hello-Don't", not "Don'T".
QString TitleCase(const QString& text) {
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& c : result) {
        if (c.isLetterOrNumber()) {
            if (wordStart) c = c.toUpper();
            wordStart = false;
        } else {
            wordStart = !(c == QLatin1Char('\''));
        }
    }
    return result;
}

}  // namespace

QString FormatText(const QString& text, const QString& format) {
    // DrawBlock recognises this single carriage return and only advances one line for it.
    if (text.isEmpty()) return QString(kReturn);
    if (fw::TextEquals(format, QStringLiteral("Uppercase"))) return text.toUpper();
    if (fw::TextEquals(format, QStringLiteral("Lowercase"))) return text.toLower();
    if (fw::TextEquals(format, QStringLiteral("Titlecase"))) return TitleCase(text);
    return text;
}

QString FieldTrim(const fw::Graphics& g, const QString& text, int width) {
    if (g.StringWidth(text) <= width - 2) return text;
    const int size = SearchTolerance(g);
    // lo is a prefix length known to fit with too much room to spare, and hi is a length known to
    // be too wide; each pass tries lo + step and halves the range. For example, with 40 characters
    // and width 100: left(20) at 130 wide sets hi to 20, left(10) at 65 leaves 35 spare and sets
    // lo to 10, and left(15) at 97 is accepted.
    int lo = 0;
    int hi = static_cast<int>(text.size());
    int step = hi / 2;
    int tolerance = size;
    QString part;
    bool found = false;
    do {
        part = text.left(lo + step);
        const int w = g.StringWidth(part);
        if (w < width) {
            if (width - w <= tolerance) {
                found = true;
            } else {
                lo += step;
            }
        } else {
            hi = lo + step;
        }
        if ((hi - lo) / 2 > 1) {
            step = (hi - lo) / 2;
        } else {
            // Once the range cannot be halved, the search steps one character at a time and
            // accepts one more pixel of slack each pass, up to twice the text size.
            step = 1;
            ++tolerance;
        }
        fw::Yield();
    } while (!found && tolerance <= 2 * size);
    return part;
}

int Align(const fw::Graphics& g, const QString& text, int align, int width) {
    const int w = g.StringWidth(text);
    if (w >= width) return 0;
    // For a 60-wide text in a width of 100, centred gives 20 and right-aligned gives 40.
    if (align == 1) return (width - w) / 2;
    if (align == 2) return width - w;
    return 0;
}

int DrawBlock(fw::Graphics& g, QString& text, int x, int y, int width, int height, const QString& format,
              int align, bool draw) {
    if (width == 0) width = g.Width() - x;
    if (height == 0) height = g.Height() - y;
    const int bottom = y + height;
    const int ascent = g.TextAscent();
    // A font that reports no line height would never fill the box.
    const int lineHeight = std::max(1, g.TextHeight());
    // top is the top of the current line; drawing at top + ascent puts the first baseline at y.
    int top = y - ascent;

    const QStringList paragraphs = text.split(kReturn);
    int consumed = 0;
    // Adds one character per paragraph passed. When every paragraph fits, this counts one more
    // than the text holds, and the check below leaves the text whole.
    int stoppedAt = static_cast<int>(paragraphs.size()) + 1;  // 1-based paragraph where the block ended
    for (int i = 0; i < paragraphs.size(); ++i) {
        QString s = FormatText(paragraphs[i], format);
        if (s == QString(kReturn)) {
            top += lineHeight;
        } else {
            for (;;) {
                QString line = FieldTrim(g, s, width);
                auto n = line.size();
                // The cut falls inside a word. Without any space or tab, the word is split at the
                // width. The break character is counted with this line and then trimmed from what
                // is drawn.
                if (n < s.size() && !IsBreak(s[n])) {
                    // Back to the last break character, which stays with this line.
                    qsizetype lastBreak = -1;
                    for (qsizetype k = 0; k < line.size(); ++k) {
                        if (IsBreak(line[k])) lastBreak = k;
                        fw::Yield();
                    }
                    if (lastBreak >= 0) n = lastBreak + 1;
                }
                line = line.left(n);
                consumed += static_cast<int>(n);
                s = s.mid(n);
                line = line.trimmed();
                const int offset = align > 0 ? Align(g, line, align, width) : 0;
                if (draw) g.DrawString(line, x + offset, top + ascent, width);
                top += lineHeight;
                fw::Yield();
                // Ends the paragraph when it is used up or the next line would reach the bottom.
                if (s.isEmpty() || top + lineHeight >= bottom) break;
            }
        }
        // The same test ends the whole block; the paragraph's partial count stays in consumed.
        if (top + lineHeight >= bottom) {
            stoppedAt = i + 1;
            break;
        }
        fw::Yield();
    }
    consumed += stoppedAt - 1;
    if (consumed < text.size()) text = text.left(consumed);
    return top;
}

}  // namespace DrawTextUtils
