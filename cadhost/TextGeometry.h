#pragma once
// How the host lays out a TEXT entity: the outline in drawing units. The text
// height is the height of capital letters, as in a CAD; the width factor
// stretches horizontally; the justification places the outline on the
// insertion point (left baseline), between the insertion and alignment points
// (aligned, fit) or on the alignment point (all others).
#include "cadhost/Drawing.h"

#include <QPainterPath>
#include <QRectF>

// Outline: filled glyph outlines of the host's TrueType face. Strokes: open
// polylines of the LibreCAD stroke fonts (kst32b, with standard for ASCII), to
// be drawn one pixel wide, as a CAD draws SHX text.
enum class TextFont { Outline, Strokes };

// What the text's style asks for: strokes unless its font file is TrueType
// (.ttf, .ttc, .otf); a style the drawing lacks gives the outline face. Strokes
// fall back to the outline face where the stroke fonts are not installed.
TextFont textFontOf(const Drawing& drawing, const Entity& text);

QPainterPath textOutline(const Entity& text, TextFont font = TextFont::Outline);
// The insertion point (DXF group 10, the left end of the baseline) as a CAD
// keeps it: given for a text placed by it (left, aligned, fit), otherwise
// worked out from the alignment point and the text's size.
QPointF textInsertionPoint(const Entity& text, TextFont font = TextFont::Outline);
// Axis-aligned bounds of the text as drawn; an empty box at the text's
// origin when nothing is drawn.
QRectF textBounds(const Entity& text, TextFont font = TextFont::Outline);
