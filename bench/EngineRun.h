#pragma once
// The OCR engine beside a benchmark program, read through the binding as the
// crop command reads it, with the time it took.
#include <QGuiApplication>
#include <QImage>
#include <QStringList>

struct EngineReading {
    QStringList results;  // the binding's result lines
    double seconds = 0;
};

EngineReading readWithEngine(const QImage& image);

// The application of an engine benchmark: offscreen unless a platform is set,
// the engine looked for beside the program, and the flags every engine
// benchmark takes ("-v" lists each line, "--no-tesseract" skips tesseract).
class EngineBenchApp : public QGuiApplication {
public:
    EngineBenchApp(int& argc, char** argv);
    bool verbose = false;
    bool withTesseract = true;
    QStringList args;  // the other arguments, the program's name left out
};
