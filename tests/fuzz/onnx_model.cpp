// Any bytes as the line recogniser's model, through the own forward pass: it
// loads or refuses without crashing, and whatever it loads runs on a small
// input or fails cleanly.
#include "ocrengine/ConvNet.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ConvNet net;
    if (!net.load(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    NetTensor out;
    for (const int channels : {1, 2})
        net.run(NetTensor{{1, channels, 8, 8}, std::vector<float>(size_t(channels) * 64, 0.5f)}, out);
    return 0;
}
