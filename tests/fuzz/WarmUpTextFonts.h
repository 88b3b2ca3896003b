#pragma once
// The host loads its outline face and its stroke fonts on the first text it
// lays out; done before fuzzing, that once-only cost (seconds under the
// sanitizers) is not taken for a slow input.
#include "cadhost/TextGeometry.h"

inline void warmUpTextFonts()
{
    Entity text;
    text.type = EntityType::Text;
    text.text = QStringLiteral("A鉄");
    text.height = 1;
    textBounds(text, TextFont::Outline);
    textBounds(text, TextFont::Strokes);
}
