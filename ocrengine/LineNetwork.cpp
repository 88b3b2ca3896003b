/*
 * Turns a rendered line view into network input and runs a ConvNet-backed network on it.
 * networkInput gives a padded float image. The network that makeOwnLineNetwork creates loads the
 * ONNX bytes and returns its output as steps by classes.
 */
#include "ocrengine/LineNetwork.h"

#include "ocrengine/ConvNet.h"

#include <string_view>

namespace {

class OwnLineNetwork : public LineNetwork {
public:
    bool load(const std::vector<char>& onnx) override { return net_.load(std::string_view(onnx.data(), onnx.size())); }

    bool run(const std::vector<float>& line, int height, int width, StepLogProbs& out) override
    {
        NetTensor result;
        // Any output not shaped 1 x 1 x steps x classes counts as a failure.
        if (!net_.run(NetTensor{{1, 1, height, width}, line}, result) || result.shape.size() != 4
            || result.shape[0] != 1 || result.shape[1] != 1)
            return false;
        out.steps = result.shape[2];
        out.classes = result.shape[3];
        out.values = std::move(result.data);
        return true;
    }

private:
    ConvNet net_;
};

}  // namespace

std::vector<float> networkInput(const std::vector<uint8_t>& view, int width, int height, int& paddedWidth)
{
    // The width is rounded up to a multiple of 4, so 10 becomes 12. Padded columns stay 0, which
    // is background, and black 0 becomes ink 1.
    paddedWidth = (width + 3) / 4 * 4;
    std::vector<float> line(size_t(height) * size_t(paddedWidth), 0.f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            line[size_t(y) * size_t(paddedWidth) + size_t(x)] = (255.f - view[size_t(y) * size_t(width) + size_t(x)]) / 255.f;
    return line;
}

std::unique_ptr<LineNetwork> makeOwnLineNetwork() { return std::make_unique<OwnLineNetwork>(); }
