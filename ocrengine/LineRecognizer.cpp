#include "ocrengine/LineRecognizer.h"

#include "ocrengine/LineNetwork.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Builds with OpenCV run the network through its DNN module unless
// MIRTEX_OCR_NETWORK=own asks for the own forward pass (the benchmarks
// compare them); builds without OpenCV have only the own pass.
std::unique_ptr<LineNetwork> makeNetwork()
{
#ifdef MIRTEX_OCR_OPENCV
    const char* choice = std::getenv("MIRTEX_OCR_NETWORK");
    if (!choice || std::strcmp(choice, "own") != 0)
        return makeOpenCvLineNetwork();
#endif
    return makeOwnLineNetwork();
}

}  // namespace

struct LineRecognizer::Impl {
    std::unique_ptr<LineNetwork> network;
    std::vector<std::string> classes;  // class 0 is the CTC blank
};

LineRecognizer::LineRecognizer() : impl_(std::make_unique<Impl>()) {}
LineRecognizer::~LineRecognizer() = default;

bool LineRecognizer::load(const std::vector<char>& onnx, const std::string& charset)
{
    impl_->classes.assign(1, std::string());
    std::istringstream lines(charset);
    std::string c;
    while (std::getline(lines, c))
        if (!c.empty())
            impl_->classes.push_back(c);
    impl_->network = makeNetwork();
    if (impl_->classes.size() < 2 || onnx.empty() || !impl_->network->load(onnx)) {
        impl_->network.reset();
        return false;
    }
    // One probe tells whether the graph and the character set agree.
    StepLogProbs probe;
    if (!impl_->network->run(std::vector<float>(size_t(kHeight) * 16, 0.f), kHeight, 16, probe)
        || probe.classes != int(impl_->classes.size())) {
        impl_->network.reset();
        return false;
    }
    return true;
}

LineReading LineRecognizer::read(const std::vector<uint8_t>& view, int width, int height) const
{
    LineReading out;
    if (height != kHeight || width <= 0 || view.size() != size_t(width) * size_t(height))
        return out;
    int padded = 0;
    const std::vector<float> line = networkInput(view, width, height, padded);
    StepLogProbs result;
    if (!impl_->network || !impl_->network->run(line, kHeight, padded, result)
        || result.classes != int(impl_->classes.size()))
        return out;
    const int steps = std::min(result.steps, width / 4);
    const int classes = result.classes;
    const float* lp = result.values.data();
    int last = 0;
    double sum = 0;
    int count = 0;
    float weakest = 1;
    float peak = 0;
    for (int t = 0; t < steps; ++t) {
        const float* row = lp + size_t(t) * size_t(classes);
        int best = 0;
        for (int k = 1; k < classes; ++k)
            if (row[k] > row[best])
                best = k;
        const float prob = std::exp(row[best]);
        if (best != 0 && best != last) {
            if (count > 0) {
                sum += peak;
                weakest = std::min(weakest, peak);
            }
            out.text += impl_->classes[size_t(best)];
            ++count;
            peak = prob;
        } else if (best != 0) {
            peak = std::max(peak, prob);
        }
        last = best;
    }
    if (count > 0) {
        sum += peak;
        weakest = std::min(weakest, peak);
        out.confidence = float(sum / count);
        out.weakest = weakest;
    }
    return out;
}
