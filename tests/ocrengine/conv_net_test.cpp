// The own forward pass on graphs written byte by byte: each operator against
// values worked out by hand, and models it must refuse without crashing.
#include "OnnxBytes.h"
#include "ocrengine/ConvNet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace onnxbytes;

// A single operator case: a serialized model, the tensor fed to it, and the output shape and flat
// row-major values it must give back.
struct OpCase {
    // The label shown through SCOPED_TRACE when a check in this case fails.
    const char* what;
    std::string model;
    NetTensor input;
    std::vector<int> shape;
    std::vector<float> expected;
};

// Builds a Conv node reading x and the constant w, with the named bias added as a third input when
// one is given; its output is always y.
std::string conv(const std::vector<std::string>& attributes, const char* bias = nullptr)
{
    std::vector<std::string> inputs{"x", "w"};
    if (bias)
        inputs.push_back(bias);
    return node("Conv", inputs, {"y"}, attributes);
}

// Each case is a one-node or two-node graph whose result can be traced by hand. In the first conv
// the padded row is 0 0 1 2 3 4 5 0 0, and output 0 takes positions 0, 2 and 4: 0·1 + 1·10 + 3·100
// = 310.
std::vector<OpCase> opCases()
{
    // In the second conv, output channel 1 is minus input channel 0 at the window's lower right,
    // plus bias −1. Window columns 0–1 give −6 − 1 = −7, and columns 2–3 give −8 − 1 = −9.
    std::vector<OpCase> cases;
    // Cross-correlation (no kernel flip), dilation 2 along the row, two columns of zero padding each side.
    cases.push_back({"conv, padding and dilation",
                     model({conv({ints("kernel_shape", {1, 3}), ints("pads", {0, 2, 0, 2}), ints("dilations", {1, 2})})},
                           {tensor("w", {1, 1, 1, 3}, {1, 10, 100})}, "x", "y"),
                     {{1, 1, 1, 5}, {1, 2, 3, 4, 5}}, {1, 1, 1, 5}, {310, 420, 531, 42, 53}});
    // Two channels in and out, stride 2 along the row, a bias, weights in half precision.
    cases.push_back({"conv, channels, stride, bias",
                     model({conv({ints("strides", {1, 2})}, "b")},
                           {tensor("w", {2, 2, 2, 2}, {1, 0, 0, 0, /**/ 0, 0, 0, 1, /**/ 0, 0, 0, -1, /**/ 0, 0, 0, 0},
                                   Storage::RawHalf),
                            tensor("b", {2}, {0.5f, -1})},
                           "x", "y"),
                     {{1, 2, 2, 4}, {1, 2, 3, 4, 5, 6, 7, 8, /**/ 1, 1, 1, 1, 1, 1, 1, 1}}, {1, 2, 1, 2},
                     {2.5f, 4.5f, -7, -9}});
    // Padding on top only: the first output row sees the top row alone. Weights in float_data.
    cases.push_back({"conv, one-sided padding",
                     model({conv({ints("pads", {1, 0, 0, 0})})}, {tensor("w", {1, 1, 2, 1}, {1, 1}, Storage::FloatData)},
                           "x", "y"),
                     {{1, 1, 2, 2}, {1, 2, 3, 4}}, {1, 1, 2, 2}, {1, 2, 4, 6}});
    // Each 2x2 window covers two columns of both rows: max(1, 5, 3, −1) = 5 and max(2, 0, 7, 4) =
    // 7.
    cases.push_back({"max-pool 2x2",
                     model({node("MaxPool", {"x"}, {"y"}, {ints("kernel_shape", {2, 2}), ints("strides", {2, 2})})}, {},
                           "x", "y"),
                     {{1, 1, 2, 4}, {1, 5, 2, 0, 3, -1, 7, 4}}, {1, 1, 1, 2}, {5, 7}});
    // A window two rows high and one column wide keeps the larger value of each column: 3, 5, 7,
    // 4.
    cases.push_back({"max-pool (2, 1)",
                     model({node("MaxPool", {"x"}, {"y"}, {ints("kernel_shape", {2, 1}), ints("strides", {2, 1})})}, {},
                           "x", "y"),
                     {{1, 1, 2, 4}, {1, 5, 2, 0, 3, -1, 7, 4}}, {1, 1, 1, 4}, {3, 5, 7, 4}});
    // Padding is never the maximum, even over negative values.
    cases.push_back({"max-pool, padding",
                     model({node("MaxPool", {"x"}, {"y"},
                                 {ints("kernel_shape", {1, 2}), ints("strides", {1, 2}), ints("pads", {0, 1, 0, 1})})},
                           {}, "x", "y"),
                     {{1, 1, 1, 3}, {-1, -2, -3}}, {1, 1, 1, 2}, {-1, -2}});
    // The residual of the recogniser's sequence head: x + relu(x).
    cases.push_back({"relu and add",
                     model({node("Relu", {"x"}, {"r"}), node("Add", {"x", "r"}, {"y"})}, {}, "x", "y"),
                     {{1, 1, 1, 3}, {-2, 3, 0.5f}}, {1, 1, 1, 3}, {-2, 6, 1}});
    // The recogniser's head: channels last, then log-probabilities over them.
    cases.push_back({"transpose and log-softmax",
                     model({node("Transpose", {"x"}, {"t"}, {ints("perm", {0, 2, 3, 1})}),
                            node("LogSoftmax", {"t"}, {"y"}, {integer("axis", 3)})},
                           {}, "x", "y"),
                     {{1, 2, 1, 2}, {0, std::log(3.f), 0, 0}}, {1, 1, 2, 2},
                     {-std::log(2.f), -std::log(2.f), std::log(0.75f), std::log(0.25f)}});
    // y = s·(x − m)/sqrt(v + epsilon) + b with epsilon 0. Channel 0 maps 1 to 2·0.5/0.5 = 2, and
    // channel 1 maps 6 to (6 − 2)/2 + 1 = 3.
    cases.push_back({"batch normalisation",
                     model({node("BatchNormalization", {"x", "s", "b", "m", "v"}, {"y"}, {real("epsilon", 0)})},
                           {tensor("s", {2}, {2, 1}), tensor("b", {2}, {0, 1}), tensor("m", {2}, {0.5f, 2}),
                            tensor("v", {2}, {0.25f, 4})},
                           "x", "y"),
                     {{1, 2, 1, 2}, {1, 0.5f, 2, 6}}, {1, 2, 1, 2}, {2, 0, 1, 3}});
    return cases;
}

// Each case gets a fresh ConvNet, so nothing carries over between cases. Shapes must match
// exactly, while values may differ by 1e-5 to allow for float rounding, as in the logarithms.
TEST(ConvNet, EachOperatorGivesTheValuesWorkedOutByHand)
{
    for (const OpCase& c : opCases()) {
        SCOPED_TRACE(c.what);
        ConvNet net;
        // An ASSERT here returns from the whole test body, so the remaining cases are skipped
        // after the first load or run that fails.
        ASSERT_TRUE(net.load(c.model));
        NetTensor out;
        ASSERT_TRUE(net.run(c.input, out));
        EXPECT_EQ(out.shape, c.shape);
        // The size is checked before the element loop, so the loop never indexes past the end of
        // out.data.
        ASSERT_EQ(out.data.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(out.data[i], c.expected[i], 1e-5f) << "at " << i;
    }
}

TEST(ConvNet, InputThatDoesNotFitTheGraphFailsTheRun)
{
    ConvNet net;
    // One output channel over two input channels with a 3x3 kernel and no padding. Every input
    // must therefore have two channels, be at least 3 high and wide, and carry as much data as its
    // shape claims.
    ASSERT_TRUE(net.load(model({conv({})}, {tensor("w", {1, 2, 3, 3}, std::vector<float>(18, 1))}, "x", "y")));
    NetTensor out;
    EXPECT_FALSE(net.run({{1, 1, 4, 4}, std::vector<float>(16)}, out));  // one channel, the weights want two
    // Height 2 is below the kernel's 3, so no window fits.
    EXPECT_FALSE(net.run({{1, 2, 2, 4}, std::vector<float>(16)}, out));  // lower than the kernel
    // The shape claims 32 values, but only 3 are given.
    EXPECT_FALSE(net.run({{1, 2, 4, 4}, std::vector<float>(3)}, out));   // data short of the shape
    // A 2x3x3 input of ones fits exactly one window, so the single output is the sum of 18
    // products 1·1.
    EXPECT_TRUE(net.run({{1, 2, 3, 3}, std::vector<float>(18, 1)}, out));
    EXPECT_EQ(out.data, std::vector<float>{18});
}

TEST(ConvNet, EmptyInputGivesEmptyOutput)
{
    // Zero-length scale, bias, mean and variance match an input with zero channels.
    const std::string batchNorm = model({node("BatchNormalization", {"x", "s", "b", "m", "v"}, {"y"})},
                                        {tensor("s", {0}, {}), tensor("b", {0}, {}), tensor("m", {0}, {}),
                                         tensor("v", {0}, {})},
                                        "x", "y");
    ConvNet net;
    ASSERT_TRUE(net.load(batchNorm));
    NetTensor out;
    // The shape 1x0x2x2 holds no elements, so the run must succeed with empty data instead of
    // being refused.
    EXPECT_TRUE(net.run({{1, 0, 2, 2}, {}}, out));
    EXPECT_TRUE(out.data.empty());
}

TEST(ConvNet, RefusesWhatItCannotRun)
{
    // A 1x1x1x1 weight of one, shared by the cases that need valid weights, so that only the flaw
    // each case names can make it fail.
    const std::string w = tensor("w", {1, 1, 1, 1}, {1});
    // The hand-built tensors use ONNX fields directly: 1 dims, 2 data_type (7 INT64, 1 FLOAT), 8
    // name, 9 raw_data and 14 data_location (1 EXTERNAL). "Shorter than their shape" gives 8 bytes
    // where four floats need 16. The last raw cases are a graph claiming a 2^40-byte length with
    // nothing after it, and a varint longer than the ten bytes any 64-bit value needs.
    const struct {
        const char* what;
        std::string model;
    } cases[] = {
        {"unknown operator", model({node("Sigmoid", {"x"}, {"y"})}, {}, "x", "y")},
        {"unknown attribute", model({conv({integer("tiles", 2)})}, {w}, "x", "y")},
        {"grouped convolution", model({conv({integer("group", 2)})}, {w}, "x", "y")},
        {"kernel_shape unlike the weights", model({conv({ints("kernel_shape", {3, 3})})}, {w}, "x", "y")},
        {"automatic padding", model({conv({bytesField(1, "auto_pad") + bytesField(4, "SAME_UPPER")})}, {w}, "x", "y")},
        {"weights that are not constant", model({conv({})}, {}, "x", "y")},
        {"max-pool rounding up", model({node("MaxPool", {"x"}, {"y"}, {ints("kernel_shape", {2, 2}), integer("ceil_mode", 1)})}, {}, "x", "y")},
        {"max-pool without a kernel", model({node("MaxPool", {"x"}, {"y"})}, {}, "x", "y")},
        {"transpose repeating an axis", model({node("Transpose", {"x"}, {"y"}, {ints("perm", {0, 1, 1, 2})})}, {}, "x", "y")},
        {"value read before it is written", model({node("Add", {"x", "later"}, {"y"}), node("Relu", {"x"}, {"later"})}, {}, "x", "y")},
        {"value written twice", model({node("Relu", {"x"}, {"y"}), node("Relu", {"x"}, {"y"})}, {}, "x", "y")},
        {"output nobody writes", model({node("Relu", {"x"}, {"r"})}, {}, "x", "y")},
        {"operator of another domain", model({node("Relu", {"x"}, {"y"}) + bytesField(7, "com.microsoft")}, {}, "x", "y")},
        {"weights of another type", model({conv({})}, {varintField(1, 1) + varintField(2, 7) + bytesField(8, "w") + bytesField(9, std::string(8, '\0'))}, "x", "y")},
        {"weights shorter than their shape", model({conv({})}, {varintField(1, 4) + varintField(2, 1) + bytesField(8, "w") + bytesField(9, std::string(8, '\0'))}, "x", "y")},
        {"weights in another file", model({conv({})}, {w + varintField(14, 1)}, "x", "y")},
        {"a huge shape", model({conv({})}, {tensor("w", {1 << 20, 1 << 20, 1, 1}, {})}, "x", "y")},
        {"a negative dimension", model({conv({})}, {tensor("w", {-1, 1, 1, 1}, {})}, "x", "y")},
        {"a length past the end", varintField(1, 6) + varint(7 << 3 | 2) + varint(uint64_t(1) << 40)},
        {"an endless varint", std::string(12, char(0xFF))},
        {"not a model at all", "this is text, not a protocol buffer"},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConvNet net;
        // Each case gets its own net, and running it after the refused load must fail too. A load
        // that gives up part-way must therefore leave nothing runnable.
        EXPECT_FALSE(net.load(c.model));
        NetTensor out;
        EXPECT_FALSE(net.run({{1, 1, 1, 1}, {1}}, out));  // nothing half-loaded runs
    }
}

TEST(ConvNet, RefusesEveryTruncationAndSurvivesFlippedBytes)
{
    // Conv with padding and bias, then Relu, then MaxPool, over half-precision weights: a single
    // model touching several decoding paths, used for the damage checks below.
    const std::string whole =
        model({conv({ints("pads", {1, 1, 1, 1})}, "b"), node("Relu", {"y"}, {"r"}),
               node("MaxPool", {"r"}, {"p"}, {ints("kernel_shape", {2, 2}), ints("strides", {2, 2})})},
              {tensor("w", {2, 1, 3, 3}, std::vector<float>(18, 0.5f), Storage::RawHalf), tensor("b", {2}, {1, -1})}, "x", "p");
    ConvNet net;
    ASSERT_TRUE(net.load(whole));
    // Every proper prefix, the empty one included, must be refused, which relies on model()
    // writing the graph last.
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(net.load(whole.substr(0, n))) << n << " of " << whole.size() << " bytes";
    // A flipped byte may still make a valid model; whatever loads must run or fail cleanly.
    int loaded = 0;
    // Each byte is xored with 0x01, 0x80 and 0xFF in turn, giving three damaged copies per byte.
    // All of them load into the same net on top of whatever it held before.
    for (size_t i = 0; i < whole.size(); ++i)
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            std::string bad = whole;
            bad[i] = char(bad[i] ^ flip);
            if (net.load(bad)) {
                ++loaded;
                NetTensor out;
                // The run's result is ignored: a damaged model that loads may give any answer or
                // fail, but it must not crash.
                net.run({{1, 1, 4, 4}, std::vector<float>(16, 1)}, out);
            }
        }
    // With three attempts per byte, this bound lets fewer than one in three damaged copies load.
    EXPECT_LT(loaded, int(whole.size()));  // most damage is caught when loading
}

}  // namespace
