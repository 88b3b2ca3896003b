// The host process spoken to over its loopback socket, as the COM stand-in
// does: the object model end to end, late picks, hostile frames.
#include "tests/support/QtTestSupport.h"
#include "../e2e/CadHostProcess.h"
#include "cadhost/socketlink/LinkProtocol.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace hostlink;

namespace {

// Each expected errorName is this prefix followed by a suffix such as "UnknownMember".
const QString kHost = QStringLiteral(MIRTEX_BIN_DIR "/cadhost");
const std::string kError = "org.mirtex.Automation.Error.";

// Listening on port 0 lets the system choose a free port. The probe closes when it goes out of
// scope, so the port is free again for the host to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A blocking client: every wait happens on the socket itself. m_buffer keeps bytes beyond the
// frame just taken, so a second reply arriving in the same read is not lost. m_id numbers requests
// from 1.
class LinkClient {
public:
    bool connectTo(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(5000);
    }
    void sendRaw(const std::string& bytes)
    {
        m_socket.write(bytes.data(), qint64(bytes.size()));
        m_socket.flush();
    }
    void send(const Request& request) { sendRaw(encode(request)); }
    // The next reply frame; nullopt when none comes within timeoutMs or the host closed.
    std::optional<Reply> next(int timeoutMs = 10000)
    {
        std::string body;
        // takeFrame pulls one frame off the front of the buffer when it is complete. Until then
        // more bytes are read; a timeout or a closed socket ends the wait with nullopt.
        while (takeFrame(m_buffer, body) != Frame::Complete) {
            if (!m_socket.waitForReadyRead(timeoutMs)) return std::nullopt;
            m_buffer += m_socket.readAll().toStdString();
        }
        return decodeReply(body);
    }
    // The id is raised before sending and must come back in the reply. With no reply, a failed
    // placeholder reply with id 0 is returned, so the caller's own checks fail instead of
    // dereferencing nothing.
    Reply call(Kind kind, const std::string& path, const std::string& member, std::vector<Value> args = {})
    {
        send(Request{++m_id, kind, path, member, std::move(args)});
        const auto reply = next();
        EXPECT_TRUE(reply) << member;
        EXPECT_EQ(reply ? reply->id : 0, m_id) << member;
        return reply.value_or(Reply{0, false, {}, "none", "no reply"});
    }
    // Whether the host closed this connection within timeoutMs.
    bool closedByHost(int timeoutMs)
    {
        return waitUntil(
            [this] {
                // Each poll waits up to 50 ms and discards what arrived, since only the socket
                // state is looked at.
                m_socket.waitForReadyRead(50);
                m_socket.readAll();
                return m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            timeoutMs);
    }

private:
    QTcpSocket m_socket;
    std::string m_buffer;
    std::uint32_t m_id = 0;
};

class SocketLink : public ::testing::Test {
protected:
    // One Qt application object is made for the whole suite, shared by every test's sockets.
    static void SetUpTestSuite() { testApplication<QCoreApplication>(); }
    void SetUp() override
    {
        // The port reaches the host only through this variable while it starts. It is removed
        // again so nothing started later inherits it. The application name carries the port, which
        // differs for each test.
        m_port = freePort();
        qputenv("MIRTEX_CADHOST_PORT", QByteArray::number(m_port));
        const bool started = m_host.start(kHost, QStringLiteral("MirtexSocket.App%1").arg(m_port),
                                          QStringLiteral(MIRTEX_SOURCE_DIR "/samples/plan.dxf"));
        qunsetenv("MIRTEX_CADHOST_PORT");
        ASSERT_TRUE(started) << m_host.error().toStdString();
    }

    quint16 m_port = 0;
    CadHostProcess m_host;
};

// Gives an empty string when the reply holds no value or its first value is not an Object, so a
// failing comparison shows an empty path.
std::string objectPath(const Reply& r)
{
    const auto* o = r.values.empty() ? nullptr : std::get_if<Object>(&r.values.front());
    return o ? o->path : std::string();
}

}  // namespace

TEST_F(SocketLink, ReadsAVariableAddsATextAndReadsItBack)
{
    LinkClient client;
    ASSERT_TRUE(client.connectTo(m_port));
    const std::string document = objectPath(client.call(Kind::Get, "/Application", "ActiveDocument"));
    ASSERT_EQ(document, "/Documents/1");

    // The lowercase "viewctr" is accepted, and the view centre comes back as a point with three
    // coordinates.
    const Reply center = client.call(Kind::Invoke, document, "GetVariable", {std::string("viewctr")});
    ASSERT_TRUE(center.ok) << center.errorMessage;
    ASSERT_EQ(center.values.size(), 1u);
    const auto* point = std::get_if<Point>(&center.values[0]);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->coords.size(), 3u);
    const Reply osmode = client.call(Kind::Invoke, document, "GetVariable", {std::string("OSMODE")});
    ASSERT_EQ(osmode.values.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(osmode.values[0]));

    const std::string space = objectPath(client.call(Kind::Get, document, "ModelSpace"));
    const std::string japanese = "部屋名 ＬＤＫ 12.5㎡";
    const std::string text = objectPath(
        client.call(Kind::Invoke, space, "AddText", {japanese, Point{{10, 20, 0}}, 2.5}));
    // rfind with position 0 tests a prefix: the new text's path must start with the document's
    // "/Entities/".
    ASSERT_EQ(text.rfind(document + "/Entities/", 0), 0u) << text;
    EXPECT_TRUE(client.call(Kind::Put, text, "Color", {std::int64_t(3)}).ok);
    EXPECT_TRUE(client.call(Kind::Put, text, "Rotation", {0.5}).ok);

    const Reply back = client.call(Kind::Get, text, "TextString");
    ASSERT_EQ(back.values.size(), 1u);
    EXPECT_EQ(std::get<std::string>(back.values[0]), japanese);
    EXPECT_EQ(client.call(Kind::Get, text, "Color").values.at(0), Value(std::int64_t(3)));
    EXPECT_EQ(client.call(Kind::Get, text, "Rotation").values.at(0), Value(0.5));
    const Reply window = client.call(Kind::Get, "/Application", "HWND");
    ASSERT_EQ(window.values.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Handle>(window.values[0]));

    // The host's own record agrees.
    bool found = false;
    // The host's entity list, read through CadHostProcess as JSON, must hold the text with the
    // colour and height set over the socket.
    for (const QJsonObject& e : m_host.entities())
        if (e.value("text").toString().toStdString() == japanese) {
            found = true;
            EXPECT_EQ(e.value("colour").toInt(), 3);
            EXPECT_DOUBLE_EQ(e.value("height").toDouble(), 2.5);
        }
    EXPECT_TRUE(found);
}

TEST_F(SocketLink, ErrorsAndBusyAnswersKeepTheirBusNames)
{
    LinkClient client;
    ASSERT_TRUE(client.connectTo(m_port));
    // Every case must fail with its own error name: a missing argument, an unknown variable, an
    // out-of-range window state, an Object whose path is no path, and an entity handle that does
    // not exist.
    const struct {
        Kind kind;
        const char* path;
        const char* member;
        std::vector<Value> args;
        const char* error;
    } cases[] = {
        {Kind::Get, "/Application", "NoSuchMember", {}, "UnknownMember"},
        {Kind::Invoke, "/Documents/1", "GetVariable", {std::string("NOSUCHVAR")}, "BadArgument"},
        {Kind::Invoke, "/Documents/1", "GetVariable", {}, "BadArgument"},
        {Kind::Put, "/Application", "WindowState", {std::int64_t(7)}, "BadArgument"},
        {Kind::Get, "/Documents/1/Entities/FFFFFF", "TextString", {}, "Failed"},
        {Kind::Invoke, "/Documents/1", "GetVariable", {Object{"not a path"}}, "BadArgument"},
    };
    for (const auto& c : cases) {
        const Reply r = client.call(c.kind, c.path, c.member, c.args);
        EXPECT_FALSE(r.ok) << c.member;
        EXPECT_EQ(r.errorName, kError + c.error) << c.member << ": " << r.errorMessage;
    }
    // The host then answers the next two calls with RetryLater. The third identical call must
    // succeed, so the count of failed calls is exact.
    m_host.failNextCalls(2, QStringLiteral("retry"));
    EXPECT_EQ(client.call(Kind::Get, "/Application", "ActiveDocument").errorName, kError + "RetryLater");
    EXPECT_EQ(client.call(Kind::Get, "/Application", "ActiveDocument").errorName, kError + "RetryLater");
    EXPECT_TRUE(client.call(Kind::Get, "/Application", "ActiveDocument").ok);
}

TEST_F(SocketLink, APickIsAnsweredLateWhileOtherCallsAreServed)
{
    LinkClient picker;
    ASSERT_TRUE(picker.connectTo(m_port));
    picker.send(Request{1, Kind::Invoke, "/Documents/1/Utility", "GetPoint", {std::string("Pick a point")}});
    // No reply within 300 ms shows the pick is still pending rather than answered or refused.
    ASSERT_FALSE(picker.next(300)) << "a pick without an answer waits for the user";
    // The same connection and another one are served meanwhile.
    picker.send(Request{2, Kind::Get, "/Application", "ActiveDocument", {}});
    const auto during = picker.next();
    ASSERT_TRUE(during);
    EXPECT_EQ(during->id, 2u);
    LinkClient other;
    ASSERT_TRUE(other.connectTo(m_port));
    EXPECT_TRUE(other.call(Kind::Get, "/Application", "WindowState").ok);
    // Escape on the host cancels the pick: its late reply reaches the caller.
    other.call(Kind::Invoke, "/Documents/1", "SendCommand", {std::string("\x1b")});
    const auto cancelled = picker.next();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->id, 1u);
    EXPECT_EQ(cancelled->errorName, kError + "Cancelled");
}

TEST_F(SocketLink, AHostileFrameClosesOnlyItsConnection)
{
    LinkClient bystander;
    ASSERT_TRUE(bystander.connectTo(m_port));
    const std::string good = encode(Request{1, Kind::Get, "/Application", "ActiveDocument", {}});
    // Frames here are a four-byte length followed by the body, as "\5\0\0\0hello" shows. The last
    // case starts with a valid request, so bad bytes close a connection even after good ones.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"oversized length", std::string("\xff\xff\xff\xff", 4) + "junk"},
        {"junk body", std::string("\5\0\0\0hello", 9)},
        {"reply sent as a request", encode(Reply{1, true, {}, {}, {}})},
        {"good frame then junk", good + std::string("\3\0\0\0Q\0\0", 7)},
    };
    // Each hostile frame gets a fresh connection, and after every close the bystander must still
    // be answered.
    for (const auto& c : cases) {
        LinkClient hostile;
        ASSERT_TRUE(hostile.connectTo(m_port)) << c.what;
        hostile.sendRaw(c.bytes);
        EXPECT_TRUE(hostile.closedByHost(5000)) << c.what;
        EXPECT_EQ(objectPath(bystander.call(Kind::Get, "/Application", "ActiveDocument")), "/Documents/1") << c.what;
    }
    // A client that goes away during a pick leaves nothing behind for the host to trip over.
    {
        // This client's socket closes at the end of the block while its pick is pending. The sleep
        // gives the host time to receive the request first. The Escape below then cancels a pick
        // whose caller is gone, and the host must go on answering.
        LinkClient leaving;
        ASSERT_TRUE(leaving.connectTo(m_port));
        leaving.send(Request{1, Kind::Invoke, "/Documents/1/Utility", "GetPoint", {std::string("Pick")}});
        QThread::msleep(200);
    }
    bystander.call(Kind::Invoke, "/Documents/1", "SendCommand", {std::string("\x1b")});
    EXPECT_TRUE(bystander.call(Kind::Get, "/Application", "ActiveDocument").ok);
}
