#pragma once
// Writes small ONNX models byte by byte for the tests of the own forward pass.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace onnxbytes {

inline std::string varint(uint64_t v)
{
    std::string out;
    while (v >= 0x80) {
        out += char((v & 0x7F) | 0x80);
        v >>= 7;
    }
    return out + char(v);
}
inline std::string bytesField(uint64_t number, const std::string& payload)
{
    return varint(number << 3 | 2) + varint(payload.size()) + payload;
}
inline std::string varintField(uint64_t number, uint64_t value) { return varint(number << 3) + varint(value); }

inline std::string ints(const char* name, const std::vector<int64_t>& values)
{
    std::string packed;
    for (int64_t v : values)
        packed += varint(uint64_t(v));
    return bytesField(1, name) + bytesField(8, packed) + varintField(20, 7);
}
inline std::string integer(const char* name, int64_t value)
{
    return bytesField(1, name) + varintField(3, uint64_t(value)) + varintField(20, 2);
}
inline std::string real(const char* name, float value)
{
    std::string bits(4, '\0');
    std::memcpy(bits.data(), &value, 4);
    return bytesField(1, name) + varint(2 << 3 | 5) + bits + varintField(20, 1);
}

inline std::string node(const std::string& op, const std::vector<std::string>& inputs,
                        const std::vector<std::string>& outputs, const std::vector<std::string>& attributes = {})
{
    std::string out;
    for (const std::string& i : inputs)
        out += bytesField(1, i);
    for (const std::string& o : outputs)
        out += bytesField(2, o);
    out += bytesField(4, op);
    for (const std::string& a : attributes)
        out += bytesField(5, a);
    return out;
}

// How a tensor's values are stored: FLOAT or FLOAT16 (values exact in half
// precision) raw bytes, or FLOAT in the packed float_data field.
enum class Storage { Raw, RawHalf, FloatData };
std::string tensor(const std::string& name, const std::vector<int64_t>& dims, const std::vector<float>& values,
                   Storage storage = Storage::Raw);

inline std::string valueInfo(const std::string& name) { return bytesField(1, name); }

// ModelProto: opset first, so that every proper prefix lacks the graph or cuts it short.
inline std::string model(const std::vector<std::string>& nodes, const std::vector<std::string>& constants,
                         const std::string& input, const std::string& output, int64_t opset = 11)
{
    std::string graph;
    for (const std::string& n : nodes)
        graph += bytesField(1, n);
    graph += bytesField(2, "g");
    for (const std::string& c : constants)
        graph += bytesField(5, c);
    graph += bytesField(11, valueInfo(input)) + bytesField(12, valueInfo(output));
    return varintField(1, 6) + bytesField(8, varintField(2, uint64_t(opset))) + bytesField(7, graph);
}

}  // namespace onnxbytes
