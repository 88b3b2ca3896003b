#pragma once
// The stand-in's connection to the reference host's loopback socket: one
// request at a time, waited for (a pick waits for the user as long as it takes).
#include "cadhost/socketlink/LinkProtocol.h"

#include <winsock2.h>

#include <optional>

class HostLink {
public:
    HostLink() = default;
    ~HostLink();
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    bool connectTo(unsigned short port);
    // nullopt once the host is gone or answers nonsense; the link is then closed.
    std::optional<hostlink::Reply> call(hostlink::Request request);
    // Between calls the host never speaks: anything readable means it closed.
    bool hostClosed();
    bool isOpen() const { return m_socket != INVALID_SOCKET; }

private:
    void close();

    SOCKET m_socket = INVALID_SOCKET;
    std::uint32_t m_nextId = 1;
    std::string m_buffer;
};
