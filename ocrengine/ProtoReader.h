#pragma once
// Protocol buffer wire format, only as far as the ONNX readers need it: a
// bounds-checked cursor over one message's bytes. Any read past the end or an
// unknown wire type clears ok and yields nothing further.
#include <cstddef>
#include <cstdint>
#include <string_view>

enum WireType { kVarint = 0, kFixed64 = 1, kBytes = 2, kFixed32 = 5 };

struct ProtoReader {
    const unsigned char* p;
    const unsigned char* end;
    bool ok = true;

    explicit ProtoReader(std::string_view bytes)
        : p(reinterpret_cast<const unsigned char*>(bytes.data())), end(p + bytes.size())
    {
    }
    bool more() const { return ok && p < end; }

    uint64_t varint()
    {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (p >= end) {
                ok = false;
                return 0;
            }
            const unsigned char b = *p++;
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        ok = false;
        return 0;
    }
    // Skips a field's value; returns its bytes (for a length-delimited field, only the payload).
    std::string_view value(int wire)
    {
        const unsigned char* start = p;
        size_t n = 0;
        switch (wire) {
        case kVarint: varint(); return ok ? view(start, size_t(p - start)) : std::string_view();
        case kFixed64: n = 8; break;
        case kFixed32: n = 4; break;
        case kBytes: {
            const uint64_t length = varint();
            if (ok && length > uint64_t(end - p))
                ok = false;
            n = size_t(length);
            start = p;
            break;
        }
        default: ok = false; return {};
        }
        if (!ok || size_t(end - p) < n) {
            ok = false;
            return {};
        }
        p += n;
        return view(start, n);
    }

private:
    static std::string_view view(const unsigned char* s, size_t n) { return {reinterpret_cast<const char*>(s), n}; }
};
