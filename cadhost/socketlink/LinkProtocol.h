#pragma once
// The framed protocol of the host's loopback socket, in plain C++ so that the
// host (Qt) and the COM stand-in (Win32, no Qt) share one codec. A frame is a
// 4-byte little-endian body length and the body; docs/automation.md has the
// layout.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hostlink {

// A larger frame is hostile: the connection is closed.
constexpr std::uint32_t kMaxFrameBytes = 1u << 20;

struct Empty {
    bool operator==(const Empty&) const = default;
};
struct Point {
    std::vector<double> coords;  // 2 or 3
    bool operator==(const Point&) const = default;
};
struct Object {
    std::string path;
    bool operator==(const Object&) const = default;
};
struct Handle {
    std::uint64_t value = 0;
    bool operator==(const Handle&) const = default;
};
// Integers, reals, booleans, UTF-8 strings, points, objects, window handles.
using Value = std::variant<Empty, std::int64_t, double, bool, std::string, Point, Object, Handle>;

enum class Kind : char { Get = 'G', Put = 'P', Invoke = 'I' };

struct Request {
    std::uint32_t id = 0;
    Kind kind = Kind::Get;
    std::string path, member;
    std::vector<Value> args;  // Get: none; Put: the value; Invoke: the arguments
    bool operator==(const Request&) const = default;
};

struct Reply {
    std::uint32_t id = 0;
    bool ok = true;
    std::vector<Value> values;  // Get: the value; Put: none; Invoke: the results
    std::string errorName, errorMessage;
    bool operator==(const Reply&) const = default;
};

// Whole frames, length included.
std::string encode(const Request& request);
std::string encode(const Reply& reply);
// Bodies; nullopt for anything malformed (unknown tags, short data, bytes left over).
std::optional<Request> decodeRequest(std::string_view body);
std::optional<Reply> decodeReply(std::string_view body);

enum class Frame { Incomplete, Complete, Bad };
// Takes the first frame's body off the front of buffer. Bad for a length over
// kMaxFrameBytes; the buffer is then left as it was.
Frame takeFrame(std::string& buffer, std::string& body);

}  // namespace hostlink
