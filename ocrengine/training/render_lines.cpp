// ocr-render-lines: writes random rendered text lines for the recogniser's
// training, endlessly or COUNT of them, as a binary stream on standard output:
// per line "LN" (2 bytes), width and height (uint16 each), the UTF-8 length
// (uint16) and bytes of "style TAB size TAB text", then width * height grey
// pixels (dark on light).
// --lexicon FILE adds its words (lexicon.py's training share) to what is drawn.
// With --png DIR it writes DIR/NNNNN.png views and scenes and DIR/labels.tsv instead.
#include "ocrengine/training/LineRenderer.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Printed to standard output for --help and -h, and to standard error for any unknown option or an
// option given without its value.
const char* kUsage =
    "usage: ocr-render-lines [--set train|held-out-face|held-out-stroke] [--seed N] [--count N]\n"
    "                        [--data DIR] [--fonts DIR] [--lexicon FILE] [--png DIR]\n";

// Writes v as two bytes, low byte first, whatever the host byte order; only the low 16 bits
// survive, so 0x1234 goes out as 0x34 then 0x12.
void put16(std::FILE* out, unsigned v)
{
    const uint8_t b[2] = {uint8_t(v & 0xFF), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, out);
}

}  // namespace

int main(int argc, char** argv)
{
    // Chooses the offscreen platform unless the caller named one, so lines render without a
    // display; it has to happen before QGuiApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    LineSet set = LineSet::Train;
    quint32 seed = 1;
    // A negative count means no limit: the loop below then runs until writing to the reader fails.
    long long count = -1;
    QString dataDir = QStringLiteral(MIRTEX_TRAINING_DIR), fontDir = "/usr/share/librecad/fonts", pngDir, lexicon;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // An option that needs a value but comes last fails this test and falls through to the
        // usage error, exit status 2.
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--set" && hasValue) {
            const QString v = args[++i];
            // Any value other than the two held-out names selects the training set, so a misspelt
            // name renders training lines.
            set = v == "held-out-face" ? LineSet::HeldOutFace : v == "held-out-stroke" ? LineSet::HeldOutStroke
                                                                                       : LineSet::Train;
        } else if (a == "--seed" && hasValue) {
            // toUInt gives 0 for text that is not a number, so a bad seed silently becomes seed 0.
            seed = args[++i].toUInt();
        } else if (a == "--count" && hasValue) {
            // A count of 0 writes nothing; any negative number, like the default -1, is endless.
            count = args[++i].toLongLong();
        } else if (a == "--data" && hasValue) {
            dataDir = args[++i];
        } else if (a == "--fonts" && hasValue) {
            fontDir = args[++i];
        } else if (a == "--lexicon" && hasValue) {
            lexicon = args[++i];
        } else if (a == "--png" && hasValue) {
            pngDir = args[++i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    LineRendererData data;
    QString error;
    if (!loadRendererData(dataDir, fontDir, set, data, &error)) {
        std::fprintf(stderr, "ocr-render-lines: %s\n", error.toUtf8().constData());
        return 1;
    }
    if (!lexicon.isEmpty() && !loadLexicon(lexicon, data)) {
        std::fprintf(stderr, "ocr-render-lines: no words in %s\n", lexicon.toUtf8().constData());
        return 1;
    }
    // Checked after loading, so a set whose faces are absent stops with exit status 1 before any
    // output.
    const QStringList missing = missingFaces(set);
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "ocr-render-lines: faces missing: %s\n", missing.join(", ").toUtf8().constData());
        return 1;
    }
    LineRenderer renderer(data, set, seed);
    QFile labels;
    if (!pngDir.isEmpty()) {
        // labels.tsv is truncated on each run, so a rerun into the same directory replaces the
        // earlier labels.
        QDir().mkpath(pngDir);
        labels.setFileName(pngDir + "/labels.tsv");
        if (!labels.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
    }
    for (long long n = 0; count < 0 || n < count; ++n) {
        const LineSample s = renderer.next();
        // For style "A", size 12 and text "abc" this gives "A\t12\tabc"; the length field below
        // counts these UTF-8 bytes.
        const QByteArray text = QString("%1\t%2\t%3").arg(s.style).arg(s.size).arg(s.text).toUtf8();
        if (!pngDir.isEmpty()) {
            // The QImage reads the sample's pixel buffer in place; the bytes per line equal the
            // width because each grey pixel is one byte.
            QImage view(s.pixels.data(), s.width, s.height, s.width, QImage::Format_Grayscale8);
            // The sample number is zero-padded to five digits, 7 becoming "00007"; from 100000 on
            // the names simply grow longer.
            const QString stem = QString("%1/%2").arg(pngDir).arg(n, 5, 10, QChar('0'));
            view.save(stem + ".png");
            s.scene.save(stem + "-scene.png");
            labels.write(QString("%1\t%2\t%3\t%4\n").arg(n).arg(s.style).arg(s.size).arg(s.text).toUtf8());
            // In PNG mode nothing at all goes to standard output.
            continue;
        }
        std::fwrite("LN", 1, 2, stdout);
        put16(stdout, unsigned(s.width));
        put16(stdout, unsigned(s.height));
        put16(stdout, unsigned(text.size()));
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fwrite(s.pixels.data(), 1, s.pixels.size(), stdout);
        // A write error counts as a normal end, so a reader that stops early still sees exit
        // status 0.
        if (std::ferror(stdout))
            return 0;  // the reader went away
    }
    // Reached only with a finite count; the flush pushes the last buffered lines to the reader.
    std::fflush(stdout);
    return 0;
}
