/*
 * Wraps OpenCV's DNN module as a LineNetwork. load widens the model's half-precision weights and
 * builds a network run on the CPU; run feeds one grey line image as a 1x1xHxW tensor and copies
 * the output's last two axes out as steps by classes. load must succeed before run, and any
 * cv::Exception from either is turned into false.
 */
#include "ocrengine/HalfWeights.h"
#include "ocrengine/LineNetwork.h"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

namespace {

class OpenCvLineNetwork : public LineNetwork {
public:
    bool load(const std::vector<char>& onnx) override
    {
        try {
            const std::vector<char> wide = widenHalfWeights(onnx);  // OpenCV 4.6 reads no FLOAT16 tensors
            if (wide.empty())
                return false;
            net_ = cv::dnn::readNetFromONNX(wide.data(), wide.size());
            net_.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
            net_.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
            return !net_.empty();
        } catch (const cv::Exception&) {
            return false;
        }
    }

    bool run(const std::vector<float>& line, int height, int width, StepLogProbs& out) override
    {
        // The pixels must fill the shape exactly: a 32x100 line needs 3200 floats.
        if (height <= 0 || width <= 0 || line.size() != size_t(height) * size_t(width))
            return false;
        const int dims[4] = {1, 1, height, width};
        try {
            // The Mat borrows the line's storage rather than copying it.
            net_.setInput(cv::Mat(4, dims, CV_32F, const_cast<float*>(line.data())));
            const cv::Mat result = net_.forward();
            // Only a contiguous 1x1xSxC output can be copied as one flat block of S*C values, step
            // by step.
            if (result.dims != 4 || result.size[0] != 1 || result.size[1] != 1 || !result.isContinuous())
                return false;
            out.steps = result.size[2];
            out.classes = result.size[3];
            const float* p = result.ptr<float>();
            out.values.assign(p, p + size_t(out.steps) * size_t(out.classes));
            return true;
        } catch (const cv::Exception&) {
            return false;
        }
    }

private:
    cv::dnn::Net net_;
};

}  // namespace

std::unique_ptr<LineNetwork> makeOpenCvLineNetwork() { return std::make_unique<OpenCvLineNetwork>(); }
