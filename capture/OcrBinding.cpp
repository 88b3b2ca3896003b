/*
 * Runs a bitmap through an OCR engine loaded at run time from the executable's folder, and turns
 * its recognised lines into text lines with corner coordinates. ocrBitmapWithKey resolves the
 * entry points through bind and masks floating-point exceptions. It then copies the image into a
 * tightly packed buffer, creates and runs a pipeline, and walks the result line by line through
 * formatResultLine. checkOcrFiles reports which of the three required files are absent.
 * saveResultText writes the lines produced.
 */
#include "capture/OcrBinding.h"

#include "platform/AppPaths.h"
#include "app/StatusMemo.h"
#include "capture/OcrFiles.h"
#include "output/TextFile.h"
#include "platform/DynamicLibrary.h"
#include "results/CharChecks.h"

#include <QFileInfo>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace {

// Image descriptor handed by pointer to RunOcrPipeline. The field order and sizes must match what
// the library reads, and the static_assert pins the size at 32 bytes: four 4-byte ints, an 8-byte
// stride and an 8-byte pointer on a 64-bit build.
struct OcrImage {
    int32_t type;
    int32_t width;
    int32_t height;
    int32_t reserved;
    int64_t stride;
    const uint8_t* data;
};
static_assert(sizeof(OcrImage) == 32);

using Handle = int64_t;
using Status = int64_t;

// Pointers resolved from the engine library. Handle values are opaque integers the library hands
// out and takes back. Status is its return code, and the caller reads 0 as success where it checks
// one.
struct Engine {
    Status (*CreateOcrInitOptions)(Handle*);
    Status (*OcrInitOptionsSetUseModelDelayLoad)(Handle, char);
    Status (*CreateOcrPipeline)(const char*, const char*, Handle, Handle*);
    Status (*CreateOcrProcessOptions)(Handle*);
    Status (*OcrProcessOptionsSetMaxRecognitionLineCount)(Handle, int64_t);
    Status (*RunOcrPipeline)(Handle, const OcrImage*, Handle, Handle*);
    Status (*GetOcrLineCount)(Handle, int64_t*);
    Status (*GetOcrLine)(Handle, int64_t, Handle*);
    Status (*GetOcrLineContent)(Handle, const char**);
    Status (*GetOcrLineWordCount)(Handle, int64_t*);
    Status (*GetOcrLineBoundingBox)(Handle, const float**);
    void* GetOcrWordBoundingBox;  // looked up so an incomplete library is refused; not called
};

// F is deduced from the member being filled. A missing export throws with its name, so loadEngine
// fails as a whole rather than returning an Engine with a null member.
template <typename F> void bind(void* lib, const char* name, F& fn)
{
    void* sym = DynamicLibrary::symbol(lib, name);
    if (!sym)
        throw std::runtime_error(std::string("Entry point ") + name + " missing in " + OcrFiles::kEngineLibrary + ".");
    fn = reinterpret_cast<F>(sym);
}

// Loaded by full path from the folder on every call and never unloaded, so the
// library in use is always the one beside the executable.
Engine loadEngine(const QString& folder)
{
    // The folder and the file name are joined by plain concatenation, as in checkOcrFiles.
    void* lib = DynamicLibrary::open(QFileInfo(folder + QString::fromLatin1(OcrFiles::kEngineLibrary)).filesystemAbsoluteFilePath());
    if (!lib)
        throw std::runtime_error(std::string("Failed to load ") + OcrFiles::kEngineLibrary + ".");
    // Value-initialised so every pointer is null until bound; the first bind that throws leaves
    // this function.
    Engine e{};
    bind(lib, "CreateOcrInitOptions", e.CreateOcrInitOptions);
    bind(lib, "OcrInitOptionsSetUseModelDelayLoad", e.OcrInitOptionsSetUseModelDelayLoad);
    bind(lib, "CreateOcrPipeline", e.CreateOcrPipeline);
    bind(lib, "CreateOcrProcessOptions", e.CreateOcrProcessOptions);
    bind(lib, "OcrProcessOptionsSetMaxRecognitionLineCount", e.OcrProcessOptionsSetMaxRecognitionLineCount);
    bind(lib, "RunOcrPipeline", e.RunOcrPipeline);
    bind(lib, "GetOcrLineCount", e.GetOcrLineCount);
    bind(lib, "GetOcrLine", e.GetOcrLine);
    bind(lib, "GetOcrLineContent", e.GetOcrLineContent);
    bind(lib, "GetOcrLineWordCount", e.GetOcrLineWordCount);
    bind(lib, "GetOcrLineBoundingBox", e.GetOcrLineBoundingBox);
    bind(lib, "GetOcrWordBoundingBox", e.GetOcrWordBoundingBox);
    return e;
}

// The engine expects every floating-point exception masked; the SSE masks stay set.
void maskSseExceptions()
{
#if defined(__x86_64__) || defined(__i386__)
    // The OR sets the exception-mask bits and leaves the rounding and other MXCSR bits as they
    // were. Nothing restores them afterwards.
    _mm_setcsr(_mm_getcsr() | 0x1F80);
#endif
}

// x87 control word 0x133F (all masked, 64-bit precision, round to nearest)
// while the engine runs; the previous word comes back however the scope ends.
class X87ControlScope {
public:
    X87ControlScope()
    {
#if defined(__x86_64__) || defined(__i386__)
        // fnstcw stores the current control word in m_saved before fldcw loads the replacement, so
        // the destructor can reload the caller's word.
        asm volatile("fnstcw %0" : "=m"(m_saved));
        const uint16_t word = 0x133F;
        asm volatile("fldcw %0" : : "m"(word));
#endif
    }
    ~X87ControlScope()
    {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("fldcw %0" : : "m"(m_saved));
#endif
    }
    X87ControlScope(const X87ControlScope&) = delete;
    X87ControlScope& operator=(const X87ControlScope&) = delete;

private:
    // Stays 0 on other architectures, where neither the constructor nor the destructor touches the
    // FPU.
    uint16_t m_saved = 0;
};

// Rounds half away from zero. For example, 12.5 prints 13, -2.5 prints -3 and -0.3 prints 0.
QString roundedValue(float v)
{
    const double r = std::round(double(v));
    return QString::number(static_cast<long long>(r == 0.0 ? 0.0 : r));
}

}  // namespace

// Builds "index: text: (x0,y0),(x1,y1),(x2,y2),(x3,y3)" with the eight floats read as four x,y
// pairs in order. For example, index 2, text AB and box {1.4,2.6,10,2,10,8,1,8} give "2: AB:
// (1,3),(10,2),(10,8),(1,8)".
QString formatResultLine(long long index, const QString& text, const std::array<float, 8>& box)
{
    QString line = QString::number(index) + QStringLiteral(": ") + text + QStringLiteral(": ");
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += QLatin1Char('(') + roundedValue(box[size_t(2 * i)]) + QLatin1Char(',')
              + roundedValue(box[size_t(2 * i + 1)]) + QLatin1Char(')');
    }
    return line;
}

// For each missing file, logs one memo line and adds one bullet line to a list. When any file is
// missing, the list goes out in a single information message and the result is false; otherwise it
// returns true with no messages.
bool checkOcrFiles(IStatusMemo& memo)
{
    const QString folder = AppPaths::exeFolder();
    QString message;
    for (const char* name : {OcrFiles::kEngineLibrary, OcrFiles::kRuntimeLibrary, OcrFiles::kModelFile}) {
        const QString file = QString::fromLatin1(name);
        if (QFileInfo::exists(folder + file))
            continue;
        message += QStringLiteral("・") + file + QLatin1Char('\n');
        memo.addLine(file + QStringLiteral(" が見つかりません."));
    }
    if (message.isEmpty())
        return true;
    memo.information(message + QStringLiteral("ファイルが不足しています。"));
    return false;
}

// The entry points are called by the C signatures declared above; the library
// declares its own structs of the same layout, which clang's function-type check
// would report as a mismatch of two distinct types.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
int ocrBitmapWithKey(const char* modelKey, const QImage& bitmap, QStringList& lines, QString& flagged,
                     IStatusMemo& memo)
{
    // Cleared first, so a throw from loadEngine or any early return leaves both outputs empty.
    flagged.clear();
    lines.clear();
    maskSseExceptions();
    // Throws std::runtime_error when the library or an export is missing; the caller gets the
    // exception, not a 0 return.
    const Engine e = loadEngine(AppPaths::exeFolder());

    // A null bitmap gives a null image, which becomes a 0 x 0 buffer below.
    const QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);  // B, G, R, A in memory
    const int w = image.isNull() ? 0 : image.width();
    const int h = image.isNull() ? 0 : image.height();
    // Copying scanline by scanline honours whatever bytesPerLine the image has, while the buffer
    // is packed at exactly w * 4 bytes a row.
    std::vector<uint8_t> buffer(size_t(w) * 4 * size_t(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(image.constScanLine(y), size_t(w) * 4, buffer.data() + size_t(y) * size_t(w) * 4);
    // The stride is w * 4 to match the packed buffer. The buffer is a local, so it lives through
    // RunOcrPipeline.
    const OcrImage ocrImage{3, w, h, 0, int64_t(w) * 4, buffer.data()};

    // Built after the image is prepared, so only the engine calls run under the replaced x87
    // control word. It is restored on every exit from the function.
    X87ControlScope fpu;
    Handle initOptions = 0, pipeline = 0, processOptions = 0, result = 0;
    // Only the run's status and its result handle decide success below.
    e.CreateOcrInitOptions(&initOptions);
    e.OcrInitOptionsSetUseModelDelayLoad(initOptions, 0);
    memo.addLine(QStringLiteral("OcrPipeline を作成中 ..."));
    e.CreateOcrPipeline(OcrFiles::kModelFile, modelKey, initOptions, &pipeline);
    // Lets the memo handle pending events, so the status line shows between pipeline creation and
    // the run.
    memo.processMessages();
    e.CreateOcrProcessOptions(&processOptions);
    // At most 1000 lines are recognised per image.
    e.OcrProcessOptionsSetMaxRecognitionLineCount(processOptions, 1000);
    memo.addLine(QStringLiteral("OcrPipeline を実行中 ..."));
    Status status = -1;
    // A C++ exception escaping the run becomes status -1, so it ends as a 0 return like any other
    // failure.
    try {
        status = e.RunOcrPipeline(pipeline, &ocrImage, processOptions, &result);
    } catch (...) {
        status = -1;
    }
    memo.processMessages();
    // Returns 0 with empty outputs when the run failed or produced no result handle.
    if (status != 0 || result == 0)
        return 0;

    int64_t count = 0;
    e.GetOcrLineCount(result, &count);
    // j is the engine's 0-based line index. It numbers the output lines, while flagged lists j +
    // 1.
    for (int64_t j = 0; j < count; ++j) {
        Handle line = 0;
        e.GetOcrLine(result, j, &line);
        // Lines with no handle or no text are skipped silently, so the numbers in the output can
        // have gaps.
        if (line == 0)
            continue;
        const char* text = nullptr;
        if (e.GetOcrLineContent(line, &text) != 0 || !text)
            continue;
        const QString lineText = QString::fromUtf8(text);
        if (checkSjisText(lineText))
            flagged += QString::number(j + 1) + QLatin1Char('\t');
        int64_t words = 0;
        e.GetOcrLineWordCount(line, &words);
        const float* box = nullptr;
        // A line whose box cannot be read is already flagged above, but it is left out of lines.
        if (e.GetOcrLineBoundingBox(line, &box) != 0 || !box)
            continue;
        std::array<float, 8> corners{};
        // Eight floats, read as four corner x,y pairs, as formatResultLine expects.
        std::copy_n(box, 8, corners.begin());
        lines.append(formatResultLine(j, lineText, corners));
    }
    // Removes the trailing tab.
    flagged = flagged.trimmed();
    return int(lines.size());
}

// ocrBitmapWithKey with the model key from OcrFiles.
int ocrBitmapSL(const QImage& bitmap, QStringList& lines, QString& flagged, IStatusMemo& memo)
{
    return ocrBitmapWithKey(OcrFiles::kModelKey, bitmap, lines, flagged, memo);
}

void saveResultText(const QStringList& lines, const QString& path)
{
    // Written as UTF-8 with a byte-order mark.
    writeTextLines(path, lines, TextEncoding::Utf8Bom);
}
