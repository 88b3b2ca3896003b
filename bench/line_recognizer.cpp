// bench-line-recognizer [--lines N] [--threads N]: the line recogniser's
// network run by OpenCV's DNN module and by the own forward pass on the same
// rendered lines (the training renderer's held-out face, seeded), in one run:
// milliseconds per line of each, wall and CPU time (best of three rounds, the
// backends taking turns), the largest difference of their (finite) log-probabilities and how many
// lines decode to different text. Both run on the same number of threads:
// one unless --threads says otherwise.
#include "ocrengine/Gemm.h"
#include "ocrengine/LineNetwork.h"
#include "ocrengine/training/LineRenderer.h"

#include <QFile>
#include <QGuiApplication>

#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

struct Line {
    std::vector<float> input;
    int width = 0;  // padded
};

std::vector<char> fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return std::vector<char>(bytes.begin(), bytes.end());
}

struct Seconds {
    double wall = 0, cpu = 0;  // CPU time of the process: steadier on a loaded machine
};

// One pass over the lines; the results kept. Negative when a line fails.
Seconds timeRun(LineNetwork& network, const std::vector<Line>& lines, std::vector<StepLogProbs>& out)
{
    out.resize(lines.size());
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    for (size_t i = 0; i < lines.size(); ++i)
        if (!network.run(lines[i].input, 32, lines[i].width, out[i]))
            return {-1, -1};
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            double(std::clock() - cpuStart) / CLOCKS_PER_SEC};
}

// Best class per step, blanks and repeats collapsed: what the text decodes from.
std::vector<int> bestPath(const StepLogProbs& p)
{
    std::vector<int> path;
    int last = 0;
    for (int t = 0; t < p.steps; ++t) {
        const float* row = p.values.data() + size_t(t) * size_t(p.classes);
        const int best = int(std::max_element(row, row + p.classes) - row);
        if (best != 0 && best != last)
            path.push_back(best);
        last = best;
    }
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    int count = 200, threads = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--lines")
            count = std::max(1, std::atoi(argv[i + 1]));
        else if (std::string(argv[i]) == "--threads")
            threads = std::max(1, std::atoi(argv[i + 1]));
    }
    cv::setNumThreads(threads);
    setGemmThreads(threads);
    const QString source = QStringLiteral(MIRTEX_SOURCE_DIR);
    const std::vector<char> model = fileBytes(source + "/ocrengine/model/recognizer.onnx");
    auto own = makeOwnLineNetwork();
    auto opencv = makeOpenCvLineNetwork();
    if (!own->load(model) || !opencv->load(model)) {
        std::fprintf(stderr, "cannot load %s/ocrengine/model/recognizer.onnx\n", MIRTEX_SOURCE_DIR);
        return 1;
    }
    LineRendererData data;
    QString error;
    if (!loadRendererData(source + "/ocrengine/training", "/usr/share/librecad/fonts", LineSet::HeldOutFace, data,
                          &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    LineRenderer renderer(data, LineSet::HeldOutFace, 5);
    std::vector<Line> lines;
    double widths = 0;
    for (int i = 0; i < count; ++i) {
        const LineSample s = renderer.next();
        Line line;
        line.input = networkInput(s.pixels, s.width, s.height, line.width);
        widths += line.width;
        lines.push_back(std::move(line));
    }
    std::vector<StepLogProbs> a, b;
    Seconds bestOwn{1e9, 1e9}, bestOpenCv{1e9, 1e9};
    for (int round = 0; round < 3; ++round) {
        const Seconds tOpenCv = timeRun(*opencv, lines, b), tOwn = timeRun(*own, lines, a);
        if (tOwn.wall < 0 || tOpenCv.wall < 0) {
            std::fprintf(stderr, "a network failed on a line\n");
            return 1;
        }
        bestOwn = {std::min(bestOwn.wall, tOwn.wall), std::min(bestOwn.cpu, tOwn.cpu)};
        bestOpenCv = {std::min(bestOpenCv.wall, tOpenCv.wall), std::min(bestOpenCv.cpu, tOpenCv.cpu)};
    }
    float worst = 0;
    int differentText = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t k = 0; k < a[i].values.size(); ++k)
            if (std::isfinite(b[i].values[k]))  // OpenCV gives -inf where the probability underflows
                worst = std::max(worst, std::fabs(a[i].values[k] - b[i].values[k]));
        differentText += bestPath(a[i]) != bestPath(b[i]);
    }
    const auto perLine = [count](double seconds) { return 1000 * seconds / count; };
    std::printf("%d lines, mean width %.0f px; %d thread(s) each\n", count, widths / count, threads);
    std::printf("| backend | ms per line (wall) | CPU ms per line |\n|---|---|---|\n");
    std::printf("| OpenCV DNN | %.2f | %.2f |\n| own pass | %.2f | %.2f |\n", perLine(bestOpenCv.wall),
                perLine(bestOpenCv.cpu), perLine(bestOwn.wall), perLine(bestOwn.cpu));
    std::printf("own / OpenCV: %.2f wall, %.2f CPU; largest log-probability difference %.2g; lines decoding "
                "differently: %d\n",
                bestOwn.wall / bestOpenCv.wall, bestOwn.cpu / bestOpenCv.cpu, double(worst), differentText);
    return 0;
}
