/*
 * Compiles an ONNX graph of a few operators into a flat list of steps over numbered tensor slots,
 * then runs it. The operators are Conv, BatchNormalization, MaxPool, Relu, Add, Transpose and
 * LogSoftmax. load checks each node's attributes and reads its weights from the graph's constants.
 * It gives slot 0 to the graph input and a new slot to each constant used as data and to each node
 * output. run fills a fresh slot vector, executes the steps in node order and moves out the output
 * slot. Tensor sizes are capped by kMaxElements, and any shape mismatch makes a step, and so run,
 * return false.
 */
#include "ocrengine/ConvNet.h"

#include "ocrengine/Gemm.h"
#include "ocrengine/OnnxGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace {

// Per tensor (256 MB): a line of some 25,000 pixels still fits, a hostile graph
// cannot ask for gigabytes.
constexpr int64_t kMaxElements = int64_t(1) << 26;

enum class Op { Conv, BatchNorm, Relu, MaxPool, Add, Transpose, LogSoftmax };

struct Window {  // a 2-D kernel's geometry
    int kh = 1, kw = 1;
    int padTop = 0, padLeft = 0, padBottom = 0, padRight = 0;
    int dilH = 1, dilW = 1, strideH = 1, strideW = 1;

    // Output length without ceil mode. For example, h 32, pads 1 and 1, kernel 3, dilation 1 and
    // stride 2 give (32 + 2 - 2 - 1) / 2 + 1 = 16.
    int outH(int h) const { return (h + padTop + padBottom - dilH * (kh - 1) - 1) / strideH + 1; }
    int outW(int w) const { return (w + padLeft + padRight - dilW * (kw - 1) - 1) / strideW + 1; }
    // True when the padded input spans at least one dilated kernel. Then outH and outW are at
    // least 1 and the division never gets a negative numerator.
    bool fits(int h, int w) const
    {
        return h + padTop + padBottom >= dilH * (kh - 1) + 1 && w + padLeft + padRight >= dilW * (kw - 1) + 1;
    }
};

// Returns -1 for a negative dim or once the running product passes 2^26. Checking after every
// multiply keeps n from overflowing, since each factor is an int. An empty shape gives 1 and a
// zero dim gives 0.
int64_t elements(const std::vector<int>& shape)
{
    int64_t n = 1;
    for (int d : shape) {
        if (d < 0)
            return -1;
        n *= d;
        if (n > kMaxElements)
            return -1;
    }
    return n;
}

// Zero-filled on success; on failure the tensor is left as it was.
bool allocate(NetTensor& t, std::vector<int> shape)
{
    const int64_t n = elements(shape);
    if (n < 0)
        return false;
    t.shape = std::move(shape);
    t.data.assign(size_t(n), 0.f);
    return true;
}

const OnnxAttribute* attribute(const OnnxNode& node, const char* name)
{
    for (const OnnxAttribute& a : node.attributes)
        if (a.name == name)
            return &a;
    return nullptr;
}

// False for any name outside known, and for a name given twice.
bool onlyAttributes(const OnnxNode& node, std::initializer_list<std::string_view> known)
{
    std::set<std::string> seen;
    for (const OnnxAttribute& a : node.attributes)
        if (std::find(known.begin(), known.end(), a.name) == known.end() || !seen.insert(a.name).second)
            return false;
    return true;
}

// A list attribute of `count` values within [low, high], or its default when absent.
bool ints(const OnnxNode& node, const char* name, size_t count, int64_t low, int64_t high, std::vector<int>& out)
{
    const OnnxAttribute* a = attribute(node, name);
    if (!a)
        return true;
    // A present attribute must have exactly count values, each within [low, high].
    if (a->ints.size() != count)
        return false;
    out.clear();
    for (int64_t v : a->ints) {
        if (v < low || v > high)
            return false;
        out.push_back(int(v));
    }
    return true;
}

// An absent attribute counts as the wanted value.
bool intIs(const OnnxNode& node, const char* name, int64_t wanted)
{
    const OnnxAttribute* a = attribute(node, name);
    return !a || a->i == wanted;
}

// Only explicit padding is supported.
bool noAutoPad(const OnnxNode& node)
{
    const OnnxAttribute* a = attribute(node, "auto_pad");
    return !a || a->s == "NOTSET";
}

// kernel_shape, pads, dilations and strides of a 2-D Conv or MaxPool.
bool readWindow(const OnnxNode& node, int kh, int kw, Window& w)
{
    // The kernel size comes from the caller and must agree with any kernel_shape attribute. Pads
    // are in ONNX order (top, left, bottom, right), and every value is at most 256.
    constexpr int64_t kLimit = 256;
    std::vector<int> kernel{kh, kw}, pads{0, 0, 0, 0}, dilations{1, 1}, strides{1, 1};
    if (!ints(node, "kernel_shape", 2, 1, kLimit, kernel) || !ints(node, "pads", 4, 0, kLimit, pads)
        || !ints(node, "dilations", 2, 1, kLimit, dilations) || !ints(node, "strides", 2, 1, kLimit, strides)
        || !noAutoPad(node) || kernel[0] != kh || kernel[1] != kw)
        return false;
    w = Window{kh, kw, pads[0], pads[1], pads[2], pads[3], dilations[0], dilations[1], strides[0], strides[1]};
    return true;
}

}  // namespace

// One compiled node: in holds the slots of its data inputs, out its result slot.
struct ConvNet::Step {
    Op op;
    std::vector<int> in;
    int out = -1;
    Window window;
    PackedRows weights;        // Conv: output channels x (input channels * kh * kw)
    std::vector<float> scale;  // BatchNorm: per channel; Conv: its bias
    std::vector<float> shift;  // BatchNorm
    std::vector<int> perm;     // Transpose
    int axis = 0;              // LogSoftmax
    bool flattenFromAxis = false;  // LogSoftmax before opset 13: over all axes from `axis` on
};

namespace {

// Convolution as im2col plus a matrix product. For each batch image, the value each kernel tap
// sees is scattered into a panel matrix in Gemm's panelled layout. The panel has depth rows
// (channel, ky, kx) by oh * ow columns, and padding positions stay zero. multiplyPacked then forms
// weights times panels and adds the bias.
bool runConv(const ConvNet::Step& s, const NetTensor& x, NetTensor& y)
{
    const Window& w = s.window;
    // Input channels times kernel area must equal the packed depth; for example, 64 channels with
    // a 3 x 3 kernel need depth 576.
    if (x.shape.size() != 4 || int64_t(x.shape[1]) * w.kh * w.kw != s.weights.depth || !w.fits(x.shape[2], x.shape[3]))
        return false;
    const int n = x.shape[0], channels = x.shape[1], h = x.shape[2], width = x.shape[3];
    const int oh = w.outH(h), ow = w.outW(width), depth = s.weights.depth;
    // The panel of depth x oh * ow values is capped like a tensor.
    if (int64_t(oh) * ow * depth > kMaxElements || !allocate(y, {n, s.weights.rows, oh, ow}))
        return false;
    const int columns = oh * ow;
    std::vector<float> panels(panelledSize(depth, columns));
    for (int b = 0; b < n; ++b) {
        const float* image = x.data.data() + size_t(b) * size_t(channels) * size_t(h) * size_t(width);
        // Cleared for every image, because positions that fall in padding are skipped below and
        // must read as zero.
        std::fill(panels.begin(), panels.end(), 0.f);
        for (int c = 0; c < channels; ++c)
            for (int ky = 0; ky < w.kh; ++ky)
                for (int kx = 0; kx < w.kw; ++kx) {
                    // Row index in the layout of the flattened ONNX weight tensor {out, in, kh,
                    // kw}.
                    const int k = (c * w.kh + ky) * w.kw + kx;
                    for (int oy = 0; oy < oh; ++oy) {
                        const int iy = oy * w.strideH - w.padTop + ky * w.dilH;
                        if (iy < 0 || iy >= h)
                            continue;
                        const float* row = image + (size_t(c) * size_t(h) + size_t(iy)) * size_t(width);
                        for (int ox = 0; ox < ow; ++ox) {
                            const int ix = ox * w.strideW - w.padLeft + kx * w.dilW;
                            if (ix >= 0 && ix < width)
                                panels[panelledIndex(depth, k, oy * ow + ox)] = row[ix];
                        }
                    }
                }
        // s.scale holds the Conv bias here, passed as null when there is none.
        multiplyPacked(s.weights, panels.data(), columns, s.scale.empty() ? nullptr : s.scale.data(), false,
                       y.data.data() + size_t(b) * size_t(s.weights.rows) * size_t(columns));
    }
    return true;
}

// Dilation is not applied here; compileMaxPool accepts only dilations of 1. Padding positions are
// left out of the maximum rather than counted as values.
bool runMaxPool(const ConvNet::Step& s, const NetTensor& x, NetTensor& y)
{
    const Window& w = s.window;
    if (x.shape.size() != 4 || !w.fits(x.shape[2], x.shape[3]))
        return false;
    // Each of the N * C planes is pooled independently.
    const int planes = x.shape[0] * x.shape[1], h = x.shape[2], width = x.shape[3];
    const int oh = w.outH(h), ow = w.outW(width);
    if (!allocate(y, {x.shape[0], x.shape[1], oh, ow}))
        return false;
    float* out = y.data.data();
    for (int p = 0; p < planes; ++p) {
        const float* plane = x.data.data() + size_t(p) * size_t(h) * size_t(width);
        for (int oy = 0; oy < oh; ++oy)
            for (int ox = 0; ox < ow; ++ox) {
                float best = -std::numeric_limits<float>::infinity();
                for (int ky = 0; ky < w.kh; ++ky) {
                    const int iy = oy * w.strideH - w.padTop + ky;
                    for (int kx = 0; kx < w.kw && iy >= 0 && iy < h; ++kx) {
                        const int ix = ox * w.strideW - w.padLeft + kx;
                        if (ix >= 0 && ix < width)
                            best = std::max(best, plane[size_t(iy) * size_t(width) + size_t(ix)]);
                    }
                }
                *out++ = best;
            }
    }
    return true;
}

// Applies the folded per-channel y = x * scale + shift. Flat index i belongs to channel (i /
// plane) % C; for shape {1,2,3,3}, plane is 9 and indices 9 to 17 use channel 1.
bool runBatchNorm(const ConvNet::Step& s, const NetTensor& x, NetTensor& y)
{
    if (x.shape.size() < 2 || x.shape[1] != int(s.scale.size()))
        return false;
    y = x;
    if (y.data.empty())
        return true;
    // Reached only with non-empty data, so the first two dims are non-zero and the division is
    // defined.
    const size_t plane = size_t(elements(x.shape) / (int64_t(x.shape[0]) * x.shape[1]));
    for (size_t i = 0; i < y.data.size(); ++i) {
        const size_t c = (i / plane) % s.scale.size();
        y.data[i] = y.data[i] * s.scale[c] + s.shift[c];
    }
    return true;
}

bool runTranspose(const ConvNet::Step& s, const NetTensor& x, NetTensor& y)
{
    const size_t rank = x.shape.size();
    if (s.perm.size() != rank)
        return false;
    std::vector<int> shape(rank);
    for (size_t i = 0; i < rank; ++i)
        shape[i] = x.shape[size_t(s.perm[i])];
    if (!allocate(y, shape))
        return false;
    // Strides of the input along each output axis; walk the output in order.
    std::vector<size_t> inStride(rank, 1), along(rank);
    // Row-major input strides; for shape {2,3,4} they are {12,4,1}.
    for (size_t i = rank; i-- > 1;)
        inStride[i - 1] = inStride[i] * size_t(x.shape[i]);
    // along[i] is how far the input offset moves when output index i grows by one. For example,
    // perm {0,2,1} on {2,3,4} gives along {12,1,4} and output shape {2,4,3}.
    for (size_t i = 0; i < rank; ++i)
        along[i] = inStride[size_t(s.perm[i])];
    // Rows along the last output axis, the axes before it counted like an odometer.
    const int inner = shape[rank - 1];
    const size_t step = along[rank - 1];
    std::vector<int> index(rank, 0);
    size_t from = 0;
    for (float* row = y.data.data(); row < y.data.data() + y.data.size(); row += inner) {
        for (int j = 0; j < inner; ++j)
            row[j] = x.data[from + size_t(j) * step];
        // Advances the outer output indices from the second-to-last axis down. Each index that
        // reaches its size rolls back to 0 and takes its offset back out of from.
        for (size_t i = rank - 1; i-- > 0;) {
            from += along[i];
            if (++index[i] < shape[i])
                break;
            from -= along[i] * size_t(shape[i]);
            index[i] = 0;
        }
    }
    return true;
}

typedef float Floats4 __attribute__((vector_size(16)));
typedef int32_t Ints4 __attribute__((vector_size(16)));
constexpr size_t kLanes = 4;

// e^x for x <= 0 to a few units in the last place, four at a time (glibc's expf
// is scalar and slow where it underflows, as it does for most classes).
inline Floats4 expNonPositive(Floats4 x)
{
    const Floats4 low = Floats4{} - 80.f;  // e^-80 adds nothing to a sum that holds 1; lower gives slow subnormals
    x = x < low ? low : x;
    // Subtracting 0.5 before truncation toward zero rounds x * log2(e) to the nearest integer for
    // x <= 0.
    const Ints4 n = __builtin_convertvector(x * 1.44269504f - 0.5f, Ints4);  // x = n ln 2 + r, |r| <= ln 2 / 2
    const Floats4 nf = __builtin_convertvector(n, Floats4);
    // ln 2 is applied as a short constant plus a small correction, so subtracting n ln 2 adds
    // little rounding error to r.
    const Floats4 r = (x - nf * 0.693359375f) + nf * 2.12194440e-4f;
    Floats4 p = Floats4{} + 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * r * r + r + 1.f;
    // 2^n is built by putting n + 127 in the float exponent field. With x clamped at -80, n is at
    // least about -115, so the field stays positive.
    return p * reinterpret_cast<const Floats4&>(static_cast<const Ints4&>((n + 127) << 23));
}

// One row of contiguous values, four lanes at a time.
void logSoftmaxRow(float* v, size_t count)
{
    // Computed as v - (peak + log sum e^(v - peak)), so every argument to expNonPositive is at
    // most 0.
    const size_t whole = count / kLanes * kLanes;
    float peak = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < count; ++i)
        peak = std::max(peak, v[i]);
    Floats4 sums{};
    for (size_t i = 0; i < whole; i += kLanes) {
        Floats4 x;
        std::memcpy(&x, v + i, sizeof x);
        sums += expNonPositive(x - peak);
    }
    // Unused lanes of the last partial group are clamped to -80, so each adds about 1.8e-35 to the
    // sum.
    Floats4 tail = Floats4{} - 100.f;  // e^-100 counts as nothing
    for (size_t i = whole; i < count; ++i)
        tail[i - whole] = v[i] - peak;
    sums += expNonPositive(tail);
    float sum = 0;
    for (size_t j = 0; j < kLanes; ++j)
        sum += sums[j];
    // For example, values {0, ln 3} give peak ln 3, sum 1/3 + 1 = 4/3 and shift ln 4. The outputs
    // are ln(1/4) and ln(3/4).
    const float shift = peak + std::log(sum);
    for (size_t i = 0; i < count; ++i)
        v[i] -= shift;
}

bool runLogSoftmax(const ConvNet::Step& s, const NetTensor& x, NetTensor& y)
{
    const int rank = int(x.shape.size());
    // A negative axis counts from the end; -1 on rank 3 is axis 2.
    const int axis = s.axis < 0 ? s.axis + rank : s.axis;
    if (axis < 0 || axis >= rank)
        return false;
    size_t outer = 1, count = 1, inner = 1;
    // Splits the shape into outer axes, the softmax span and inner axes. Before opset 13 the span
    // takes every axis from axis on, so inner stays 1. For example, {2,5,7} with axis 1 gives
    // outer 2, count 5 and inner 7; flattened, count is 35 and inner is 1.
    for (int i = 0; i < rank; ++i)
        (i < axis ? outer : i == axis || s.flattenFromAxis ? count : inner) *= size_t(x.shape[size_t(i)]);
    // Rows of contiguous values: the axis moved last first where it is not.
    y = x;
    std::vector<float> row(count);
    for (size_t o = 0; o < outer; ++o)
        for (size_t in = 0; in < inner; ++in) {
            float* v = y.data.data() + o * count * inner + in;
            // Contiguous rows are done in place; strided ones are gathered into row and scattered
            // back.
            if (inner == 1) {
                logSoftmaxRow(v, count);
                continue;
            }
            for (size_t i = 0; i < count; ++i)
                row[i] = v[i * inner];
            logSoftmaxRow(row.data(), count);
            for (size_t i = 0; i < count; ++i)
                v[i * inner] = row[i];
        }
    return true;
}

bool runStep(const ConvNet::Step& s, const std::vector<const NetTensor*>& in, NetTensor& y)
{
    switch (s.op) {
    case Op::Conv: return runConv(s, *in[0], y);
    case Op::MaxPool: return runMaxPool(s, *in[0], y);
    case Op::BatchNorm: return runBatchNorm(s, *in[0], y);
    case Op::Transpose: return runTranspose(s, *in[0], y);
    case Op::LogSoftmax: return runLogSoftmax(s, *in[0], y);
    case Op::Relu:
        y = *in[0];
        for (float& v : y.data)
            v = std::max(v, 0.f);
        return true;
    case Op::Add:
        // Add needs identical shapes; there is no broadcasting.
        if (in[0]->shape != in[1]->shape)
            return false;
        y = *in[0];
        for (size_t i = 0; i < y.data.size(); ++i)
            y.data[i] += in[1]->data[i];
        return true;
    }
    return false;
}

// The per-operator part of compiling a node: its inputs beyond the data (weights)
// are read from the graph's constants.
using Constants = std::map<std::string, OnnxTensor>;

// The named constant when it has exactly rank dims, otherwise null.
const OnnxTensor* constant(const Constants& constants, const std::string& name, size_t rank)
{
    const auto it = constants.find(name);
    return it != constants.end() && it->second.dims.size() == rank ? &it->second : nullptr;
}

// Accepts only ungrouped 2-D convolutions whose weights are a 4-D constant {out, in, kh, kw}. The
// weights are packed once here. A non-empty third input must be a 1-D bias of length out. Only the
// first input counts as run-time data.
bool compileConv(const OnnxNode& node, const Constants& constants, ConvNet::Step& s)
{
    if (node.inputs.size() < 2 || node.inputs.size() > 3
        || !onlyAttributes(node, {"kernel_shape", "pads", "dilations", "strides", "group", "auto_pad"})
        || !intIs(node, "group", 1))
        return false;
    const OnnxTensor* w = constant(constants, node.inputs[1], 4);
    constexpr int64_t kKernelLimit = 256;
    if (!w || w->dims[0] < 1 || w->dims[1] < 1 || w->dims[2] < 1 || w->dims[3] < 1 || w->dims[2] > kKernelLimit
        || w->dims[3] > kKernelLimit
        || !readWindow(node, int(w->dims[2]), int(w->dims[3]), s.window))
        return false;
    const int rows = int(w->dims[0]);
    s.weights = packRows(w->values.data(), rows, int(w->dims[1] * w->dims[2] * w->dims[3]));
    if (node.inputs.size() == 3 && !node.inputs[2].empty()) {
        const OnnxTensor* bias = constant(constants, node.inputs[2], 1);
        if (!bias || bias->dims[0] != rows)
            return false;
        s.scale = bias->values;
    }
    return true;
}

bool compileBatchNorm(const OnnxNode& node, const Constants& constants, ConvNet::Step& s)
{
    if (node.inputs.size() != 5 || node.outputs.size() != 1
        || !onlyAttributes(node, {"epsilon", "momentum", "spatial", "training_mode"}) || !intIs(node, "spatial", 1)
        || !intIs(node, "training_mode", 0))
        return false;
    const OnnxAttribute* eps = attribute(node, "epsilon");
    const float epsilon = eps ? eps->f : 1e-5f;
    const OnnxTensor* p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = constant(constants, node.inputs[size_t(i) + 1], 1);
        if (!p[i] || p[i]->dims != p[0]->dims)
            return false;
    }
    for (size_t c = 0; c < p[0]->values.size(); ++c) {
        const float variance = p[3]->values[c] + epsilon;
        // Rejects zero, negative and NaN variance, which would give an infinite or NaN scale.
        if (!(variance > 0))
            return false;
        const float scale = p[0]->values[c] / std::sqrt(variance);
        s.scale.push_back(scale);
        s.shift.push_back(p[1]->values[c] - p[2]->values[c] * scale);
    }
    return true;
}

bool compileMaxPool(const OnnxNode& node, ConvNet::Step& s)
{
    const OnnxAttribute* kernel = attribute(node, "kernel_shape");
    std::vector<int> unit{1, 1};
    // kernel_shape is required here, since no weight tensor supplies the kernel size. Dilations
    // are read only to insist that they are 1.
    if (!kernel || kernel->ints.size() != 2
        || !onlyAttributes(node, {"kernel_shape", "pads", "strides", "ceil_mode", "dilations", "storage_order",
                                  "auto_pad"})
        || !intIs(node, "ceil_mode", 0) || !intIs(node, "storage_order", 0) || node.outputs.size() != 1
        || !ints(node, "dilations", 2, 1, 1, unit) || !readWindow(node, int(kernel->ints[0]), int(kernel->ints[1]), s.window))
        return false;
    // Padding never outweighs the window: every output sees an input.
    return s.window.padTop < s.window.kh && s.window.padBottom < s.window.kh && s.window.padLeft < s.window.kw
        && s.window.padRight < s.window.kw;
}

// perm must be a permutation of 0 to n - 1 with 1 to 8 axes; runTranspose also needs n to equal
// the input's rank.
bool compileTranspose(const OnnxNode& node, ConvNet::Step& s)
{
    const OnnxAttribute* perm = attribute(node, "perm");
    if (!perm || !onlyAttributes(node, {"perm"}) || perm->ints.empty() || perm->ints.size() > 8)
        return false;
    std::vector<bool> used(perm->ints.size(), false);
    for (int64_t p : perm->ints) {
        if (p < 0 || p >= int64_t(used.size()) || used[size_t(p)])
            return false;
        used[size_t(p)] = true;
        s.perm.push_back(int(p));
    }
    return true;
}

// Without an axis attribute the default is 1 before opset 13 and -1 from 13 on, following ONNX's
// change to LogSoftmax.
bool compileLogSoftmax(const OnnxNode& node, int64_t opset, ConvNet::Step& s)
{
    if (!onlyAttributes(node, {"axis"}))
        return false;
    const OnnxAttribute* axis = attribute(node, "axis");
    const int64_t a = axis ? axis->i : opset < 13 ? 1 : -1;
    if (a < -8 || a > 8)
        return false;
    s.axis = int(a);
    s.flattenFromAxis = opset < 13;
    return true;
}

// One node as a step; dataInputs: how many of its inputs are values computed at
// run time (the rest are weights, read here).
bool compileNode(const OnnxNode& node, const OnnxGraph& g, ConvNet::Step& s, size_t& dataInputs)
{
    // One data input unless the operator says otherwise; only Add sets two.
    dataInputs = 1;
    if (node.outputs.empty() || node.inputs.empty())
        return false;
    if (node.op == "Conv") {
        s.op = Op::Conv;
        return compileConv(node, g.constants, s);
    }
    if (node.op == "BatchNormalization") {
        s.op = Op::BatchNorm;
        return compileBatchNorm(node, g.constants, s);
    }
    if (node.op == "MaxPool") {
        s.op = Op::MaxPool;
        return compileMaxPool(node, s);
    }
    if (node.op == "Transpose") {
        s.op = Op::Transpose;
        return node.inputs.size() == 1 && compileTranspose(node, s);
    }
    if (node.op == "LogSoftmax") {
        s.op = Op::LogSoftmax;
        return node.inputs.size() == 1 && compileLogSoftmax(node, g.opset, s);
    }
    if (node.op == "Relu" || node.op == "Add") {
        s.op = node.op == "Relu" ? Op::Relu : Op::Add;
        dataInputs = node.op == "Relu" ? 1 : 2;
        // Relu and Add take no attributes and no weight inputs.
        return node.inputs.size() == dataInputs && node.attributes.empty();
    }
    return false;
}

}  // namespace

ConvNet::ConvNet() = default;
ConvNet::~ConvNet() = default;
ConvNet::ConvNet(ConvNet&&) noexcept = default;
ConvNet& ConvNet::operator=(ConvNet&&) noexcept = default;

bool ConvNet::load(std::string_view onnx)
{
    OnnxGraph graph;
    return readOnnxGraph(onnx, graph) && load(graph);
}

bool ConvNet::load(const OnnxGraph& g)
{
    *this = ConvNet();
    // The net has just been reset, so a failed load leaves it empty and run refuses it.
    if (g.inputs.size() != 1 || g.outputs.size() != 1)
        return false;
    // Slot 0 is the graph input; every other name gets its slot when first met.
    std::map<std::string, int> slotOf{{g.inputs[0], 0}};
    int slots = 1;
    std::vector<std::pair<int, NetTensor>> constants;
    std::vector<Step> steps;
    // A name not yet seen must be a constant. It gets a new slot, and its tensor is kept to be
    // copied in on every run. Unknown names and oversized constants give -1.
    auto slotFor = [&](const std::string& name) {
        const auto it = slotOf.find(name);
        if (it != slotOf.end())
            return it->second;
        const auto c = g.constants.find(name);
        if (c == g.constants.end() || elements(std::vector<int>(c->second.dims.begin(), c->second.dims.end())) < 0)
            return -1;
        NetTensor t{std::vector<int>(c->second.dims.begin(), c->second.dims.end()), c->second.values};
        constants.emplace_back(slots, std::move(t));
        return slotOf[name] = slots++;
    };
    for (const OnnxNode& node : g.nodes) {
        Step s{};
        size_t dataInputs = 0;
        // compileNode already rejects nodes with no output; here a node with more than one output
        // fails too.
        if (!compileNode(node, g, s, dataInputs) || node.outputs.size() != 1)
            return false;
        for (size_t i = 0; i < dataInputs; ++i) {
            const int slot = slotFor(node.inputs[i]);
            if (slot < 0)
                return false;
            s.in.push_back(slot);
        }
        // Steps keep node order, so a data input must be the graph input, a constant or an earlier
        // node's output.
        if (slotOf.count(node.outputs[0]) || g.constants.count(node.outputs[0]))
            return false;  // every value is written once
        s.out = slotOf[node.outputs[0]] = slots++;
        steps.push_back(std::move(s));
    }
    const auto out = slotOf.find(g.outputs[0]);
    // The graph output must have a slot and cannot be the graph input itself.
    if (out == slotOf.end() || out->second == 0)
        return false;
    steps_ = std::move(steps);
    constants_ = std::move(constants);
    slots_ = slots;
    outputSlot_ = out->second;
    return true;
}

// Every call builds its own slot vector, copying the input and each data constant, so run keeps no
// state between calls. It returns false for an unloaded net, for input data whose size does not
// match its shape, and for any failing step.
bool ConvNet::run(const NetTensor& input, NetTensor& output) const
{
    if (steps_.empty() || elements(input.shape) != int64_t(input.data.size()))
        return false;
    std::vector<NetTensor> values;
    values.resize(size_t(slots_));
    values[0] = input;
    for (const auto& [slot, t] : constants_)
        values[size_t(slot)] = t;
    std::vector<const NetTensor*> in;
    for (const Step& s : steps_) {
        in.clear();
        for (int slot : s.in)
            in.push_back(&values[size_t(slot)]);
        if (!runStep(s, in, values[size_t(s.out)]))
            return false;
    }
    // output is replaced only after every step has succeeded.
    output = std::move(values[size_t(outputSlot_)]);
    return true;
}
