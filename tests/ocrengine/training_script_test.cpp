// The recogniser's training script runs a few steps on rendered lines and its
// export loads in the engine's recogniser, so neither can rot unnoticed.
// Skipped where the training packages (ocrengine/training/install-training-deps.sh) are absent.
#include "ocrengine/LineRecognizer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every script runs under this interpreter; if it is absent, the probe in each test gets -1 and
// the test is skipped instead of failing.
const QString kPython = QStringLiteral("/usr/bin/python3");
// The build passes the source directory as a string literal, so this is plain literal
// concatenation, and the trailing slash lets script names be appended directly.
const QString kTraining = QStringLiteral(MIRTEX_SOURCE_DIR "/ocrengine/training/");

// Runs python3 with the given arguments and waits up to 240000 ms (four minutes); a timeout or
// failed start returns -1 and leaves output untouched, otherwise output receives stdout and stderr
// together.
int run(const QStringList& args, QByteArray* output = nullptr)
{
    QProcess p;
    // Merging the channels puts a failing script's traceback in the same buffer that the
    // assertions print.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kPython, args);
    if (!p.waitForFinished(240000))
        return -1;
    if (output)
        *output = p.readAll();
    // After a crash the exit code means nothing, so it is mapped to -1, which no assertion here
    // accepts as success.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(TrainingScript, TrainsAFewStepsAndExportsAModelTheEngineLoads)
{
    // All three packages are imported in one interpreter, so any missing package gives a nonzero
    // exit.
    if (run({"-c", "import torch, onnx, numpy"}) != 0)
        GTEST_SKIP() << "python3-torch / python3-onnx not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray log;
    ASSERT_EQ(run({kTraining + "train.py", "--renderer", MIRTEX_BIN_DIR "/ocr-render-lines", "--out", dir.path(),
                   "--steps", "2", "--batch", "4", "--eval-lines", "4"},
                  &log),
              0)
        << log.toStdString();
    // Only the substring is checked: the log must contain the closing record's "final": true
    // marker.
    EXPECT_TRUE(log.contains("\"final\": true")) << log.toStdString();
    const QString onnx = dir.filePath("recognizer.onnx");
    // The export reads the checkpoint that train.py wrote into dir, and this call overwrites log
    // with the export's own output.
    ASSERT_EQ(run({kTraining + "export.py", dir.filePath("checkpoint.pt"), onnx}, &log), 0) << log.toStdString();

    QFile model(onnx), charset(kTraining + "charset.txt");
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    ASSERT_TRUE(charset.open(QIODevice::ReadOnly));
    const QByteArray bytes = model.readAll();
    // The bound is 20 × 1024 × 1024 = 20971520 bytes.
    EXPECT_LT(bytes.size(), 20 * 1024 * 1024);
    LineRecognizer recognizer;
    ASSERT_TRUE(recognizer.load(std::vector<char>(bytes.begin(), bytes.end()), charset.readAll().toStdString()));
    // Any width reads; a blank line gives no characters or unsure ones.
    for (int width : {8, 61, 300}) {
        // With all bytes at 255, each width gives a white image 32 rows high: 8 wide is 256 bytes
        // and 300 wide is 9600 bytes; only the confidence ceiling is asserted.
        const LineReading r = recognizer.read(std::vector<uint8_t>(size_t(width) * 32u, 255), width, 32);
        EXPECT_LE(r.confidence, 1.0f);
    }
    // A character set that does not fit the network is refused.
    EXPECT_FALSE(LineRecognizer().load(std::vector<char>(bytes.begin(), bytes.end()), " \nA\nB\n"));
}

// A new schedule over before its first step gives the network back as it
// went in: from an export within the rounding of its folded normalisations
// and half-precision weights, from another run's checkpoint exactly.
TEST(TrainingScript, StartsANewScheduleFromTrainedWeights)
{
    if (run({"-c", "import torch, onnx, numpy"}) != 0)
        GTEST_SKIP() << "python3-torch / python3-onnx not installed";
    QTemporaryDir first;
    ASSERT_TRUE(first.isValid());
    // Both train.py runs share these options, so the second run renders and batches like the
    // first.
    const QStringList common = {"--renderer", MIRTEX_BIN_DIR "/ocr-render-lines", "--batch", "4", "--eval-lines", "4"};
    QByteArray log;
    ASSERT_EQ(run(QStringList{kTraining + "train.py", "--out", first.path(), "--steps", "2"} + common, &log), 0)
        << log.toStdString();
    const QString a = first.filePath("a.onnx");
    ASSERT_EQ(run({kTraining + "export.py", first.filePath("checkpoint.pt"), a}, &log), 0) << log.toStdString();
    // Loads both ONNX graphs and collects, for each Conv node, its weight and bias tensors as
    // float32. Each graph must have exactly 12 Conv nodes. For each tensor pair it takes the
    // largest absolute difference divided by p's largest absolute value plus 1e-6, and exits 0
    // only if the worst value is within argv[3]. Example: a tensor peaking at 2.0 that differs by
    // at most 0.01 scores 0.005, which passes 0.01 but fails 0.
    const QString compare = QStringLiteral(
        "import sys, onnx, numpy\n"
        "from onnx import numpy_helper as h\n"
        "def convs(p):\n"
        "    g = onnx.load(p).graph\n"
        "    w = {i.name: h.to_array(i).astype(numpy.float32) for i in g.initializer}\n"
        "    return [[w[n] for n in node.input[1:]] for node in g.node if node.op_type == 'Conv']\n"
        "x, y = convs(sys.argv[1]), convs(sys.argv[2])\n"
        "assert len(x) == len(y) == 12, (len(x), len(y))\n"
        "worst = max(float(numpy.abs(p - q).max() / (numpy.abs(p).max() + 1e-6)) for u, v in zip(x, y) for p, q in zip(u, v))\n"
        "print('worst', worst)\n"
        "sys.exit(0 if worst <= float(sys.argv[3]) else 1)\n");
    // Exits with the checkpoint's stored step, so exit code 0 means the saved step is 0.
    const QString steps = QStringLiteral("import sys, torch; sys.exit(torch.load(sys.argv[1])['step'])");
    // The export is compared within a relative tolerance of 0.01, and the checkpoint with 0, which
    // demands identical float32 values.
    const struct {
        QString from, tolerance;
    } cases[] = {{a, "0.01"}, {first.filePath("checkpoint.pt"), "0"}};
    for (const auto& c : cases) {
        // Labels any failure in this iteration with the starting file that was used.
        SCOPED_TRACE(c.from.toStdString());
        QTemporaryDir second;
        ASSERT_TRUE(second.isValid());
        // A limit of 0.00001 minutes is 0.0006 s, so the schedule ends before its first step and
        // the checkpoint keeps the weights it was started from.
        ASSERT_EQ(run(QStringList{kTraining + "train.py", "--out", second.path(), "--minutes", "0.00001", "--start-from",
                                  c.from} + common,
                      &log),
                  0)
            << log.toStdString();
        EXPECT_TRUE(log.contains("\"started_from\"")) << log.toStdString();
        EXPECT_EQ(run({"-c", steps, second.filePath("checkpoint.pt")}), 0) << "the new schedule starts at step 0";
        const QString b = second.filePath("b.onnx");
        ASSERT_EQ(run({kTraining + "export.py", second.filePath("checkpoint.pt"), b}, &log), 0) << log.toStdString();
        // Export a, from the first run, is the reference for both starting points.
        EXPECT_EQ(run({"-c", compare, a, b, c.tolerance}, &log), 0) << log.toStdString();
    }
}

}  // namespace
