#pragma once
// The OCR engine beside a benchmark program, read through the binding as the
// crop command reads it, with the time it took.
#include <QImage>
#include <QStringList>

struct EngineReading {
    QStringList results;  // the binding's result lines
    double seconds = 0;
};

EngineReading readWithEngine(const QImage& image);
