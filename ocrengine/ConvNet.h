#pragma once
// A forward pass of feed-forward convolutional ONNX graphs in plain C++, for
// builds without OpenCV: Conv (2-D, one group, any kernel, padding, dilation
// and stride), BatchNormalization (inference), Relu, MaxPool, Add, Transpose
// and LogSoftmax, in single precision. A graph with any other operator, or
// an attribute or input these do not take, is refused when loading.
#include <utility>
#include <string_view>
#include <vector>

struct NetTensor {
    std::vector<int> shape;
    std::vector<float> data;  // row-major
};

struct OnnxGraph;

class ConvNet {
public:
    ConvNet();
    ~ConvNet();
    ConvNet(ConvNet&&) noexcept;
    ConvNet& operator=(ConvNet&&) noexcept;

    // The model's bytes; false (and nothing loaded) when malformed or not supported.
    bool load(std::string_view onnx);
    bool load(const OnnxGraph& graph);
    // The graph's one input to its one output; false when the shapes do not fit.
    bool run(const NetTensor& input, NetTensor& output) const;

    struct Step;

private:
    std::vector<Step> steps_;
    std::vector<std::pair<int, NetTensor>> constants_;  // value slots holding graph constants
    int slots_ = 0;
    int outputSlot_ = -1;
};
