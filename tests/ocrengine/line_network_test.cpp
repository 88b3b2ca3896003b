// The shipped recogniser through the own forward pass and through OpenCV's
// DNN module: the same log-probabilities and the same text on rendered lines.
#include "ocrengine/LineNetwork.h"
#include "ocrengine/LineRecognizer.h"
#include "ocrengine/training/LineRenderer.h"
#include "tests/support/QtTestSupport.h"

#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Returns an empty vector when the file cannot be opened; it reports no error itself, so a missing
// file shows up later when the bytes fail to load.
std::vector<char> fileBytes(const char* path)
{
    QFile f(QString::fromUtf8(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return std::vector<char>(bytes.begin(), bytes.end());
}

class LineNetworkTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. It starts the Qt GUI application before any rendering, reads
    // the model and charset bytes, and renders 24 lines from the held-out face set with seed 11,
    // so every test works on the same samples.
    static void SetUpTestSuite()
    {
        testApplication<QGuiApplication>();
        model_ = fileBytes(MIRTEX_SOURCE_DIR "/ocrengine/model/recognizer.onnx");
        const std::vector<char> charset = fileBytes(MIRTEX_SOURCE_DIR "/ocrengine/training/charset.txt");
        // The charset bytes are copied into the string as they are, with no decoding.
        charset_.assign(charset.begin(), charset.end());
        LineRendererData data;
        QString error;
        ASSERT_TRUE(loadRendererData(MIRTEX_SOURCE_DIR "/ocrengine/training", "/usr/share/librecad/fonts",
                                     LineSet::HeldOutFace, data, &error))
            << error.toStdString();
        LineRenderer renderer(data, LineSet::HeldOutFace, 11);
        for (int i = 0; i < 24; ++i)
            lines_.push_back(renderer.next());
    }
    // These are static so that every test of the suite shares one model, one charset and one set
    // of rendered lines; the definitions below give them storage.
    static std::vector<char> model_;
    static std::string charset_;
    static std::vector<LineSample> lines_;
};
std::vector<char> LineNetworkTest::model_;
std::string LineNetworkTest::charset_;
std::vector<LineSample> LineNetworkTest::lines_;

TEST_F(LineNetworkTest, OwnPassGivesOpenCvsLogProbabilities)
{
    auto own = makeOwnLineNetwork();
    auto opencv = makeOpenCvLineNetwork();
    ASSERT_TRUE(own->load(model_));
    ASSERT_TRUE(opencv->load(model_));
    float worst = 0;
    for (const LineSample& line : lines_) {
        SCOPED_TRACE(line.text.toStdString());
        int padded = 0;
        // Returns the float input and sets `padded` to its width. The network yields one step per
        // four padded columns, as the asserts below check.
        const std::vector<float> input = networkInput(line.pixels, line.width, line.height, padded);
        StepLogProbs a, b;
        ASSERT_TRUE(own->run(input, line.height, padded, a));
        ASSERT_TRUE(opencv->run(input, line.height, padded, b));
        ASSERT_EQ(a.steps, padded / 4);
        ASSERT_EQ(a.steps, b.steps);
        ASSERT_EQ(a.classes, b.classes);
        for (size_t i = 0; i < a.values.size(); ++i) {
            ASSERT_TRUE(std::isfinite(a.values[i]));
            // A finite OpenCV value is compared relative to its size, with the divisor at least 1.
            // A difference of 0.01 at -20 counts as 0.0005, while near zero the same difference
            // counts in full.
            if (std::isfinite(b.values[i]))
                worst = std::max(worst, std::fabs(a.values[i] - b.values[i]) / std::max(1.f, std::fabs(b.values[i])));
            else  // OpenCV takes the logarithm of a probability that underflowed
                EXPECT_LT(a.values[i], -80.f);
        }
    }
    EXPECT_LT(worst, 1e-3f);  // relative beyond a log-probability of -1
}

TEST_F(LineNetworkTest, BothBackendsReadTheSameText)
{
    LineRecognizer opencv, own;
    // MIRTEX_OCR_NETWORK is read at load time: it is unset for the recognizer named opencv and set
    // to "own" for the other. It is cleared again so that later tests start from the default.
    unsetenv("MIRTEX_OCR_NETWORK");
    ASSERT_TRUE(opencv.load(model_, charset_));
    setenv("MIRTEX_OCR_NETWORK", "own", 1);
    ASSERT_TRUE(own.load(model_, charset_));
    unsetenv("MIRTEX_OCR_NETWORK");
    int nonEmpty = 0;
    for (const LineSample& line : lines_) {
        const LineReading a = opencv.read(line.pixels, line.width, line.height);
        const LineReading b = own.read(line.pixels, line.width, line.height);
        EXPECT_EQ(a.text, b.text) << line.text.toStdString();
        EXPECT_NEAR(a.confidence, b.confidence, 1e-3f);
        EXPECT_NEAR(a.weakest, b.weakest, 1e-3f);
        // Counts the lines that produced text, so two backends that both return blanks cannot pass
        // by agreeing.
        nonEmpty += !a.text.empty();
    }
    EXPECT_GT(nonEmpty, int(lines_.size()) / 2);  // the lines are read, not both blank
}

TEST_F(LineNetworkTest, OwnPassRunsAtAnyPaddedWidth)
{
    auto own = makeOwnLineNetwork();
    ASSERT_TRUE(own->load(model_));
    // The widths are all multiples of four, from one step up to 251 steps, on a flat grey input 32
    // rows high.
    for (int width : {4, 8, 12, 36, 1004}) {
        StepLogProbs out;
        ASSERT_TRUE(own->run(std::vector<float>(size_t(32 * width), 0.5f), 32, width, out)) << width;
        EXPECT_EQ(out.steps, width / 4);
        // Each step's probabilities sum to one.
        double sum = 0;
        // Only the first step is checked; exp turns its log-probabilities back into probabilities.
        for (int c = 0; c < out.classes; ++c)
            sum += std::exp(double(out.values[size_t(c)]));
        EXPECT_NEAR(sum, 1.0, 1e-4) << width;
    }
}

TEST_F(LineNetworkTest, OwnPassRefusesTheModelCutShort)
{
    auto own = makeOwnLineNetwork();
    // The truncations run from empty to one byte short of the full model. The network and the
    // recognizer must each refuse every one, and a recognizer that failed to load reads an empty
    // string.
    for (size_t n : {size_t(0), size_t(1), size_t(100), model_.size() / 3, model_.size() - 1}) {
        EXPECT_FALSE(own->load(std::vector<char>(model_.begin(), model_.begin() + std::ptrdiff_t(n)))) << n;
        LineRecognizer recognizer;
        setenv("MIRTEX_OCR_NETWORK", "own", 1);
        EXPECT_FALSE(recognizer.load(std::vector<char>(model_.begin(), model_.begin() + std::ptrdiff_t(n)), charset_));
        unsetenv("MIRTEX_OCR_NETWORK");
        EXPECT_EQ(recognizer.read(std::vector<uint8_t>(32 * 16, 0), 16, 32).text, "");
    }
}

}  // namespace
