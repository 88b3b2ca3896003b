// liboneocr-recognizer.so: the recogniser the engine library loads. When the
// packed model carries the engine's own line recogniser ("recognizer.onnx" and
// "charset.txt") it reads with it, and each block it is unsure of with
// Tesseract too, keeping the surer reading (Tesseract reads much ordinary
// Japanese in faces the recogniser never saw better); otherwise with
// Tesseract alone. MIRTEX_OCR_READER=tesseract or =own picks one reader
// alone (benchmarks compare them). Builds without Tesseract read with the
// own recogniser alone.
#include "ocrengine/InkImage.h"
#include "ocrengine/LineReader.h"
#include "ocrengine/LineRecognizer.h"
#include "ocrengine/Recognizer.h"
#include "ocrengine/TesseractReader.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#ifdef _WIN32
#define OCR_EXPORT extern "C" __declspec(dllexport)
#else
#define OCR_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr const char* kNetworkFile = "recognizer.onnx";
constexpr const char* kCharsetFile = "charset.txt";

struct Reader {
    std::unique_ptr<LineRecognizer> own;  // null: Tesseract reads everything
    void* tesseract = nullptr;            // null: the own recogniser reads alone
};

const std::vector<char>* fileNamed(const std::vector<std::pair<std::string, std::vector<char>>>& files,
                                   const char* name)
{
    for (const auto& [n, bytes] : files)
        if (n == name)
            return &bytes;
    return nullptr;
}

enum class Readers { Both, Own, Tesseract };

Readers readersWanted(bool ownAvailable)
{
    if (!tesseractAvailable())
        return Readers::Own;  // a build without Tesseract: no second reading of unsure blocks
    if (!ownAvailable)
        return Readers::Tesseract;
    const char* choice = std::getenv("MIRTEX_OCR_READER");
    if (choice && std::strcmp(choice, "tesseract") == 0)
        return Readers::Tesseract;
    if (choice && std::strcmp(choice, "own") == 0)
        return Readers::Own;
    return Readers::Both;
}

}  // namespace

OCR_EXPORT void* mirtexRecognizerCreate(const std::vector<std::pair<std::string, std::vector<char>>>* files)
{
    if (!files)
        return nullptr;
    auto reader = std::make_unique<Reader>();
    const std::vector<char>* network = fileNamed(*files, kNetworkFile);
    const std::vector<char>* charset = fileNamed(*files, kCharsetFile);
    const Readers wanted = readersWanted(network && charset);
    if (wanted != Readers::Tesseract) {
        if (!network || !charset)
            return nullptr;
        reader->own = std::make_unique<LineRecognizer>();
        if (!reader->own->load(*network, std::string(charset->begin(), charset->end())))
            return nullptr;
    }
    if (wanted != Readers::Own) {
        reader->tesseract = createTesseractReader(files);
        if (!reader->tesseract)
            return nullptr;
    }
    return reader.release();
}

OCR_EXPORT bool mirtexRecognizerRun(void* recognizer, const uint8_t* bgra, int width, int height, int64_t stride,
                                    int maxLines, std::vector<RecognizedLine>* lines)
{
    if (!recognizer || !bgra || !lines || width <= 0 || height <= 0)
        return false;
    auto& reader = *static_cast<Reader*>(recognizer);
    if (!reader.own)
        return runTesseractReader(reader.tesseract, bgra, width, height, stride, maxLines, lines);
    lines->clear();
    if (width < 4 || height < 4)
        return true;
    BlockFallback tesseractForBlock;
    if (reader.tesseract)
        tesseractForBlock = [&](int left, int top, int right, int bottom, std::vector<RecognizedLine>& out) {
            // The block's part of the image, read in place (same rows, same stride).
            const uint8_t* corner = bgra + int64_t(top) * stride + int64_t(left) * 4;
            if (!runTesseractReader(reader.tesseract, corner, right - left + 1, bottom - top + 1, stride, maxLines,
                                    &out))
                return;
            for (RecognizedLine& l : out)
                for (int i = 0; i < 8; i += 2) {
                    l.box[i] += float(left);
                    l.box[i + 1] += float(top);
                }
        };
    readLines(*reader.own, inkFromBgra(bgra, width, height, stride), maxLines, *lines, tesseractForBlock);
    return true;
}
