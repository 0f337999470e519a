#pragma once

#include "framework/core/Graphics.h"

#include <QString>

// Word-wrapped text blocks: paragraphs split at carriage returns, lines broken
// at spaces and tabs, each line optionally centred or right-aligned and its
// letter case changed. A block can be drawn or only measured, and the caller's
// text is cut to what fitted so the rest can go on elsewhere.
namespace DrawTextUtils {

// Lays out text in the box whose left edge is x and whose first baseline is
// y; width and height of 0 reach to the edge of g. format is "Uppercase",
// "Lowercase" or "Titlecase" (any letter case) or anything else for none;
// align is 1 centred, 2 right-aligned, else left. Draws only when draw is
// set. Returns the top of the line after the last one laid out; text is cut
// to the characters laid out (a carriage return counts for each paragraph
// passed). The first line is laid out even when it does not fit the height.
int DrawBlock(fw::Graphics& g, QString& text, int x, int y, int width, int height, const QString& format,
              int align, bool draw);

// The paragraph in the wanted letter case; an empty one becomes a carriage return.
QString FormatText(const QString& text, const QString& format);

// A leading part of text that fits width, found by halving: the whole text
// when it is no wider than width - 2, otherwise a part with at most about a
// text size to spare (rarely a character too wide).
QString FieldTrim(const fw::Graphics& g, const QString& text, int width);

// The offset of text in width: centred for 1, right-aligned for 2, 0 for any
// other value and for a text as wide as width or wider.
int Align(const fw::Graphics& g, const QString& text, int align, int width);

}  // namespace DrawTextUtils
