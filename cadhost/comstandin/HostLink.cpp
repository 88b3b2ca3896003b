/*
 * Holds one blocking TCP connection to the host on the loopback address and makes one numbered
 * request at a time over it. call sends a whole frame, reads until a full reply frame is buffered,
 * and checks the reply's id. Any failure closes the socket, and from then on every call returns
 * nullopt.
 */
#include "cadhost/comstandin/HostLink.h"

#include <ws2tcpip.h>

HostLink::~HostLink()
{
    close();
}

bool HostLink::connectTo(unsigned short port)
{
    m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_socket == INVALID_SOCKET) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close();
        return false;
    }
    const BOOL noDelay = TRUE;  // one small frame per call: no waiting for more
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    return true;
}

void HostLink::close()
{
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
    m_socket = INVALID_SOCKET;
}

std::optional<hostlink::Reply> HostLink::call(hostlink::Request request)
{
    if (!isOpen()) return std::nullopt;
    request.id = m_nextId++;
    const std::string frame = hostlink::encode(request);
    // send may take only part of the frame, so the loop sends the rest until all of it is out.
    for (std::size_t sent = 0; sent < frame.size();) {
        const int n = send(m_socket, frame.data() + sent, int(frame.size() - sent), 0);
        if (n <= 0) {
            close();
            return std::nullopt;
        }
        sent += std::size_t(n);
    }
    std::string body;
    while (true) {
        const hostlink::Frame state = hostlink::takeFrame(m_buffer, body);
        if (state == hostlink::Frame::Complete) break;
        char chunk[4096];
        // A malformed frame is treated like the host closing the connection: the link is closed.
        const int n = state == hostlink::Frame::Bad ? 0 : recv(m_socket, chunk, sizeof chunk, 0);
        if (n <= 0) {
            close();
            return std::nullopt;
        }
        // Bytes after a complete frame stay in m_buffer for the next takeFrame.
        m_buffer.append(chunk, std::size_t(n));
    }
    auto reply = hostlink::decodeReply(body);
    // A reply carrying another id means requests and replies are out of step, so the link is
    // closed.
    if (!reply || reply->id != request.id) {
        close();
        return std::nullopt;
    }
    return reply;
}

bool HostLink::hostClosed()
{
    if (!isOpen()) return true;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_socket, &readable);
    timeval now{0, 0};
    // A zero timeout polls without waiting, and Winsock ignores select's first argument. Any
    // nonzero result (readable data, a close or an error) closes the link.
    if (select(0, &readable, nullptr, nullptr, &now) == 0) return false;
    close();
    return true;
}
