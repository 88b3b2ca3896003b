#include "cadhost/socketlink/LinkProtocol.h"

#include <cstring>

namespace hostlink {
namespace {

class Writer {
public:
    void u8(std::uint8_t v) { m_out.push_back(char(v)); }
    void u16(std::uint16_t v) { bytes(v, 2); }
    void u32(std::uint32_t v) { bytes(v, 4); }
    void u64(std::uint64_t v) { bytes(v, 8); }
    void real(double v)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    void text(const std::string& s)
    {
        u32(std::uint32_t(s.size()));
        m_out += s;
    }
    void value(const Value& v)
    {
        std::visit([this](const auto& x) { put(x); }, v);
    }
    void values(const std::vector<Value>& vs)
    {
        u16(std::uint16_t(vs.size()));
        for (const Value& v : vs) value(v);
    }
    // The body with its length in front.
    std::string frame() const
    {
        Writer head;
        head.u32(std::uint32_t(m_out.size()));
        return head.m_out + m_out;
    }

private:
    void bytes(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i) m_out.push_back(char((v >> (8 * i)) & 0xff));
    }
    void put(const Empty&) { u8('n'); }
    void put(std::int64_t i) { u8('i'); u64(std::uint64_t(i)); }
    void put(double d) { u8('d'); real(d); }
    void put(bool b) { u8('b'); u8(b ? 1 : 0); }
    void put(const std::string& s) { u8('s'); text(s); }
    void put(const Point& p)
    {
        u8('p');
        u8(std::uint8_t(p.coords.size()));
        for (double c : p.coords) real(c);
    }
    void put(const Object& o) { u8('o'); text(o.path); }
    void put(const Handle& h) { u8('h'); u64(h.value); }

    std::string m_out;
};

// Reads from a body; every read fails softly once the data runs out.
class Reader {
public:
    explicit Reader(std::string_view in) : m_in(in) {}
    bool atEnd() const { return m_in.empty(); }

    bool u8(std::uint8_t& v)
    {
        std::uint64_t x = 0;
        if (!bytes(x, 1)) return false;
        v = std::uint8_t(x);
        return true;
    }
    bool u16(std::uint16_t& v) { return narrow(v, 2); }
    bool u32(std::uint32_t& v) { return narrow(v, 4); }
    bool u64(std::uint64_t& v) { return bytes(v, 8); }
    bool real(double& v)
    {
        std::uint64_t bits = 0;
        if (!u64(bits)) return false;
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
    bool text(std::string& s)
    {
        std::uint32_t n = 0;
        if (!u32(n) || n > m_in.size()) return false;
        s.assign(m_in.substr(0, n));
        m_in.remove_prefix(n);
        return true;
    }
    bool value(Value& out);
    bool values(std::vector<Value>& out)
    {
        std::uint16_t n = 0;
        // Every value takes a byte at least: a larger count is a lie.
        if (!u16(n) || n > m_in.size()) return false;
        out.resize(n);
        for (Value& v : out)
            if (!value(v)) return false;
        return true;
    }

private:
    template <class T>
    bool narrow(T& v, int n)
    {
        std::uint64_t x = 0;
        if (!bytes(x, n)) return false;
        v = T(x);
        return true;
    }
    bool bytes(std::uint64_t& v, int n)
    {
        if (m_in.size() < std::size_t(n)) return false;
        v = 0;
        for (int i = 0; i < n; ++i) v |= std::uint64_t(std::uint8_t(m_in[i])) << (8 * i);
        m_in.remove_prefix(n);
        return true;
    }

    std::string_view m_in;
};

bool Reader::value(Value& out)
{
    std::uint8_t tag = 0;
    if (!u8(tag)) return false;
    switch (tag) {
    case 'n': out = Empty{}; return true;
    case 'i': { std::uint64_t i = 0; if (!u64(i)) return false; out = std::int64_t(i); return true; }
    case 'd': { double d = 0; if (!real(d)) return false; out = d; return true; }
    case 'b': { std::uint8_t b = 0; if (!u8(b) || b > 1) return false; out = b == 1; return true; }
    case 's': { std::string s; if (!text(s)) return false; out = std::move(s); return true; }
    case 'o': { Object o; if (!text(o.path)) return false; out = std::move(o); return true; }
    case 'h': { Handle h; if (!u64(h.value)) return false; out = h; return true; }
    case 'p': {
        std::uint8_t n = 0;
        if (!u8(n) || n < 2 || n > 3) return false;
        Point p;
        p.coords.resize(n);
        for (double& c : p.coords)
            if (!real(c)) return false;
        out = std::move(p);
        return true;
    }
    default: return false;
    }
}

bool isKind(std::uint8_t k)
{
    return k == std::uint8_t(Kind::Get) || k == std::uint8_t(Kind::Put) || k == std::uint8_t(Kind::Invoke);
}

}  // namespace

std::string encode(const Request& request)
{
    Writer w;
    w.u8('Q');
    w.u32(request.id);
    w.u8(std::uint8_t(request.kind));
    w.text(request.path);
    w.text(request.member);
    w.values(request.args);
    return w.frame();
}

std::string encode(const Reply& reply)
{
    Writer w;
    w.u8(reply.ok ? 'R' : 'E');
    w.u32(reply.id);
    if (reply.ok) {
        w.values(reply.values);
    } else {
        w.text(reply.errorName);
        w.text(reply.errorMessage);
    }
    return w.frame();
}

std::optional<Request> decodeRequest(std::string_view body)
{
    Reader r(body);
    Request q;
    std::uint8_t tag = 0, kind = 0;
    if (!r.u8(tag) || tag != 'Q' || !r.u32(q.id) || !r.u8(kind) || !isKind(kind)) return std::nullopt;
    q.kind = Kind(kind);
    if (!r.text(q.path) || !r.text(q.member) || !r.values(q.args) || !r.atEnd()) return std::nullopt;
    return q;
}

std::optional<Reply> decodeReply(std::string_view body)
{
    Reader r(body);
    Reply a;
    std::uint8_t tag = 0;
    if (!r.u8(tag) || (tag != 'R' && tag != 'E') || !r.u32(a.id)) return std::nullopt;
    a.ok = tag == 'R';
    const bool read = a.ok ? r.values(a.values) : r.text(a.errorName) && r.text(a.errorMessage);
    if (!read || !r.atEnd()) return std::nullopt;
    return a;
}

Frame takeFrame(std::string& buffer, std::string& body)
{
    if (buffer.size() < 4) return Frame::Incomplete;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= std::uint32_t(std::uint8_t(buffer[i])) << (8 * i);
    if (n > kMaxFrameBytes) return Frame::Bad;
    if (buffer.size() < 4 + std::size_t(n)) return Frame::Incomplete;
    body = buffer.substr(4, n);
    buffer.erase(0, 4 + std::size_t(n));
    return Frame::Complete;
}

}  // namespace hostlink
