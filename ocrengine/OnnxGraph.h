#pragma once
// An ONNX model's graph read into plain data: its nodes in order, the
// constant tensors (FLOAT or FLOAT16, widened to float) and the names of the
// graph's inputs and outputs. Only what a feed-forward convolutional network
// needs; anything else in the message (sparse or external tensors, sub-graphs,
// other data types, operators outside the standard domain) makes the read fail.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct OnnxTensor {
    std::vector<int64_t> dims;
    std::vector<float> values;
};

struct OnnxAttribute {
    std::string name;
    int64_t i = 0;
    float f = 0;
    std::string s;
    std::vector<int64_t> ints;
};

struct OnnxNode {
    std::string op;
    std::vector<std::string> inputs, outputs;
    std::vector<OnnxAttribute> attributes;
};

struct OnnxGraph {
    int64_t opset = 0;  // of the standard domain
    std::vector<OnnxNode> nodes;
    std::map<std::string, OnnxTensor> constants;
    std::vector<std::string> inputs;  // without the constants some exporters list as inputs too
    std::vector<std::string> outputs;
};

// False (graph unspecified) when the bytes are not such a model.
bool readOnnxGraph(std::string_view bytes, OnnxGraph& graph);
