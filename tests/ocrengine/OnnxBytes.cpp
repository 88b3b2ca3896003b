/*
 * Encodes an ONNX TensorProto for the tests. Each dimension gets its own varint field, followed by
 * the type and name fields. The values follow as the float's bytes in memory, either in raw_data
 * or in the float_data field, and are narrowed to FLOAT16 when asked.
 */
#include "OnnxBytes.h"

#include <cmath>

namespace onnxbytes {

namespace {
uint16_t toHalf(float f)  // normal values and zero only, as the tests use
{
    if (f == 0)
        return 0;
    int exponent = 0;
    const float mantissa = std::frexp(std::fabs(f), &exponent);  // [0.5, 1)
    // For f = 1, frexp gives mantissa 0.5 and exponent 1, so the fraction bits are 0 and the
    // biased exponent is 15, which makes 0x3C00.
    const auto bits = uint16_t(std::lround((mantissa * 2 - 1) * 1024));
    return uint16_t((f < 0 ? 0x8000 : 0) | (exponent - 1 + 15) << 10 | bits);
}
}  // namespace

std::string tensor(const std::string& name, const std::vector<int64_t>& dims, const std::vector<float>& values,
                   Storage storage)
{
    const bool half = storage == Storage::RawHalf;
    std::string out;
    for (int64_t d : dims)
        out += varintField(1, uint64_t(d));
    out += varintField(2, half ? 10 : 1) + bytesField(8, name);
    std::string data;
    for (float v : values) {
        if (half) {
            const uint16_t h = toHalf(v);
            data.append(reinterpret_cast<const char*>(&h), 2);
        } else {
            data.append(reinterpret_cast<const char*>(&v), 4);
        }
    }
    return out + bytesField(storage == Storage::FloatData ? 4 : 9, data);
}

}  // namespace onnxbytes
