#pragma once
// The line recogniser's network behind one call, run either by OpenCV's DNN
// module (builds with MIRTEX_OCR_OPENCV) or by the own forward pass
// (ConvNet, every build): a 1 x 1 x height x width line in, log-probabilities
// per output step out.
#include <cstdint>
#include <memory>
#include <vector>

struct StepLogProbs {
    std::vector<float> values;  // steps x classes
    int steps = 0;
    int classes = 0;
};

class LineNetwork {
public:
    virtual ~LineNetwork() = default;
    // The ONNX graph with its half-precision weights; false when unusable.
    virtual bool load(const std::vector<char>& onnx) = 0;
    // line: height x width, ink 1 on background 0. False when the network fails.
    virtual bool run(const std::vector<float>& line, int height, int width, StepLogProbs& out) = 0;
};

// A dark-on-light line view as the network reads it: ink 1 on background 0,
// the width padded with background to the network's stride of 4.
std::vector<float> networkInput(const std::vector<uint8_t>& view, int width, int height, int& paddedWidth);

std::unique_ptr<LineNetwork> makeOwnLineNetwork();
#ifdef MIRTEX_OCR_OPENCV
std::unique_ptr<LineNetwork> makeOpenCvLineNetwork();
#endif
