// The loopback socket's codec and frames, without a host.
#include "cadhost/socketlink/LinkProtocol.h"
#include "cadhost/socketlink/SocketPort.h"

#include <gtest/gtest.h>

using namespace hostlink;

namespace {

std::string bodyOf(const std::string& frame)
{
    // takeFrame moves one whole frame's body out of buffer; an empty buffer afterwards shows that
    // encode wrote exactly one frame.
    std::string buffer = frame, body;
    EXPECT_EQ(takeFrame(buffer, body), Frame::Complete);
    EXPECT_TRUE(buffer.empty());
    return body;
}

}  // namespace

TEST(LinkProtocol, EveryValueKindSurvivesARequestAndAReply)
{
    // One value of each kind, with edges: INT64_MAX, a string holding a NUL, an empty string, 3D
    // and 2D points, and the largest handle.
    const std::vector<Value> values{
        Empty{}, std::int64_t(-7), std::int64_t(INT64_MAX), 0.1, -1e300, true, false,
        std::string("注記 テキスト\tand ASCII"), std::string("a\0b", 3), std::string(),
        Point{{1.5, -2.25, 0.0}}, Point{{1280, 1024}}, Object{"/Documents/1/Entities/2A"},
        Handle{0xffffffffffffffffull},
    };
    const Request request{42, Kind::Invoke, "/Documents/1/ModelSpace", "AddText", values};
    EXPECT_EQ(decodeRequest(bodyOf(encode(request))), request);
    // A successful reply carries values; the failing one below carries only its two strings, one
    // with non-ASCII text.
    const Reply reply{43, true, values, {}, {}};
    EXPECT_EQ(decodeReply(bodyOf(encode(reply))), reply);
    const Reply error{44, false, {}, "org.mirtex.Automation.Error.BadArgument", "GetVariable(name) 変数"};
    EXPECT_EQ(decodeReply(bodyOf(encode(error))), error);
}

TEST(LinkProtocol, MalformedBodiesAreRefused)
{
    const std::string good = bodyOf(encode(Request{1, Kind::Get, "/Application", "HWND", {}}));
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"empty", ""},
        {"a reply where a request belongs", bodyOf(encode(Reply{1, true, {}, {}, {}}))},
        {"unknown kind", std::string(good).replace(5, 1, "X")},
        {"cut short", good.substr(0, good.size() - 1)},
        {"bytes left over", good + "x"},
        {"string longer than the body", std::string("Q\1\0\0\0G\xff\xff\xff\x7f", 10)},
        {"argument count beyond the body", good.substr(0, good.size() - 2) + std::string("\xff\xff", 2)},
        {"unknown value tag", good.substr(0, good.size() - 2) + std::string("\1\0z", 3)},
        {"point of four", good.substr(0, good.size() - 2) + std::string("\1\0p\4", 4) + std::string(32, '\0')},
        {"boolean of 2", good.substr(0, good.size() - 2) + std::string("\1\0b\2", 4)},
    };
    for (const auto& c : cases) EXPECT_FALSE(decodeRequest(c.body)) << c.what;
    // Reply decoding refuses a request body, just as request decoding refuses a reply body.
    EXPECT_FALSE(decodeReply(good));
}

TEST(LinkProtocol, FramesAreTakenWholeAndOversizedOnesAreBad)
{
    const std::string first = encode(Request{1, Kind::Get, "/Application", "ActiveDocument", {}});
    const std::string second = encode(Request{2, Kind::Put, "/Application", "WindowState", {std::int64_t(3)}});
    // Three bytes are not yet a whole header, so nothing is taken.
    std::string buffer = first.substr(0, 3), body;
    EXPECT_EQ(takeFrame(buffer, body), Frame::Incomplete);
    // The whole first frame plus 6 bytes of the second: the first is taken and those 6 bytes stay
    // behind until the rest arrives.
    buffer = first + second.substr(0, 6);
    EXPECT_EQ(takeFrame(buffer, body), Frame::Complete);
    EXPECT_EQ(decodeRequest(body)->member, "ActiveDocument");
    EXPECT_EQ(takeFrame(buffer, body), Frame::Incomplete);
    buffer += second.substr(6);
    EXPECT_EQ(takeFrame(buffer, body), Frame::Complete);
    EXPECT_EQ(decodeRequest(body)->id, 2u);

    std::string oversized("\1\0\x10\0", 4);  // one byte over kMaxFrameBytes
    EXPECT_EQ(takeFrame(oversized, body), Frame::Bad);
    // The two headers differ only in their first byte, which puts the limit between them: at the
    // largest size, a header with no body yet is merely incomplete.
    std::string largest("\0\0\x10\0", 4);
    EXPECT_EQ(takeFrame(largest, body), Frame::Incomplete);
}

TEST(LinkProtocol, PortFromTheOptionElseTheEnvironment)
{
    const struct {
        const char* option;
        const char* environment;
        int port;
    } cases[] = {
        {"", "", 0},          {"5000", "", 5000},   {"", "6000", 6000}, {"5000", "6000", 5000},
        {"0", "", -1},        {"65536", "", -1},    {"", "x", -1},      {"12ab", "", -1},
        {"65535", "", 65535}, {"-1", "6000", -1},
    };
    // 0 means neither source is set, and -1 means the chosen source is invalid. Only 1 to 65535
    // are accepted, and an option that is set wins over the environment even when it is invalid.
    for (const auto& c : cases)
        EXPECT_EQ(socketPortOption(QString::fromLatin1(c.option), QByteArray(c.environment)), c.port)
            << c.option << " / " << c.environment;
}
