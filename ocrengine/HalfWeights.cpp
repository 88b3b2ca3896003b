/*
 * Widens the float16 weights of a serialized ONNX model to float32 by re-encoding its protobuf
 * bytes. It rewrites the model's graph field and, within it, each initializer tensor. A tensor
 * whose data type is float16 gets its raw data converted value by value and its type set to float;
 * every other field is copied byte for byte. Nested messages are rebuilt from the inside out, so
 * their length prefixes match the new sizes, and any parse failure yields an empty result.
 */
#include "ocrengine/HalfWeights.h"

#include "ocrengine/ProtoReader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr uint64_t kModelGraph = 7, kGraphInitializer = 5, kTensorDataType = 2, kTensorRawData = 9;
constexpr uint64_t kFloat = 1, kFloat16 = 10;

void putVarint(std::string& out, uint64_t v)
{
    // Seven bits go in each byte, low bits first, with the top bit marking that more follow; 300
    // becomes 0xAC 0x02.
    while (v >= 0x80) {
        out += char((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += char(v);
}

void putBytes(std::string& out, uint64_t field, const std::string& payload)
{
    putVarint(out, field << 3 | kBytes);
    putVarint(out, payload.size());
    out += payload;
}

// Rewrites a message: fields named in `nested` are rewritten by `inner`, the rest copied.
template <typename Inner>
bool rewrite(const std::string& in, uint64_t nestedField, Inner inner, std::string& out)
{
    ProtoReader r(in);
    while (r.ok && r.p < r.end) {
        const unsigned char* fieldStart = r.p;
        const uint64_t key = r.varint();
        const int wire = int(key & 7);
        const std::string v(r.value(wire));
        // A malformed field stops the rewrite with false.
        if (!r.ok)
            return false;
        if ((key >> 3) == nestedField && wire == kBytes) {
            std::string rewritten;
            if (!inner(v, rewritten))
                return false;
            // The rewritten payload can differ in size, so it gets a fresh length prefix instead
            // of the original bytes.
            putBytes(out, nestedField, rewritten);
        } else {
            out.append(reinterpret_cast<const char*>(fieldStart), size_t(r.p - fieldStart));
        }
    }
    return r.ok;
}

bool widenTensor(const std::string& in, std::string& out)
{
    ProtoReader r(in);
    uint64_t type = 0;
    std::string raw, rest;
    while (r.ok && r.p < r.end) {
        const unsigned char* fieldStart = r.p;
        const uint64_t key = r.varint();
        const std::string v(r.value(int(key & 7)));
        if (!r.ok)
            return false;
        // The key matches both field number and wire type, so a data_type field with any other
        // wire type is copied into rest unchanged.
        if (key == (kTensorDataType << 3 | kVarint)) {
            ProtoReader vr(v);
            type = vr.varint();
        } else if (key == (kTensorRawData << 3 | kBytes)) {
            raw = v;
        } else {
            rest.append(reinterpret_cast<const char*>(fieldStart), size_t(r.p - fieldStart));
        }
    }
    if (!r.ok)
        return false;
    // Other fields keep their order; data_type and raw_data are appended after them.
    out = rest;
    if (type == kFloat16) {
        // An odd byte count cannot hold whole two-byte values.
        if (raw.size() % 2)
            return false;
        std::string wide(raw.size() * 2, '\0');
        // Each two-byte value at index i becomes four bytes at the same index.
        for (size_t i = 0; i < raw.size() / 2; ++i) {
            uint16_t h = 0;
            std::memcpy(&h, raw.data() + 2 * i, 2);
            const float f = halfToFloat(h);
            std::memcpy(wide.data() + 4 * i, &f, 4);
        }
        raw = std::move(wide);
        type = kFloat;
    }
    putVarint(out, kTensorDataType << 3 | kVarint);
    putVarint(out, type);
    // Tensors of other types that had no raw data still get no raw_data field.
    if (!raw.empty() || type == kFloat)
        putBytes(out, kTensorRawData, raw);
    return true;
}

}  // namespace

float halfToFloat(unsigned short h)
{
    const int sign = (h >> 15) & 1, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
    float v;
    // Exponent 0 means zero or subnormal, mantissa·2^-24. Normal values add the implicit bit:
    // 0x3C00 has exponent 15 and mantissa 0, giving 1024·2^-10 = 1.0.
    if (exponent == 0)
        v = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        v = mantissa ? NAN : INFINITY;
    else
        v = std::ldexp(float(mantissa | 0x400), exponent - 25);
    // The sign is applied last, so 0x8000 gives -0.
    return sign ? -v : v;
}

std::vector<char> widenHalfWeights(const std::vector<char>& onnx)
{
    std::string out;
    const bool ok = rewrite(std::string(onnx.begin(), onnx.end()), kModelGraph,
                            [](const std::string& graph, std::string& g) {
                                return rewrite(graph, kGraphInitializer, widenTensor, g);
                            },
                            out);
    // On any parse failure the result is empty rather than a partly rewritten model.
    return ok ? std::vector<char>(out.begin(), out.end()) : std::vector<char>();
}
