/*
 * Talks to a server on this machine over one TCP socket that connects blocking and reads without
 * blocking. pump() drains what the kernel holds into m_received and notes a close; every wait runs
 * the main run loop with a predicate that pumps, so the server under test keeps answering.
 * readResponse parses one HTTP response off the front of m_received and removes it, leaving any
 * later bytes for the next call.
 */
#include "tests/support/LoopbackClient.h"

#include "platform/core/RunLoop.h"

#include <arpa/inet.h>
#include <linux/tcp.h>
#include <cctype>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

std::string ParsedHTTPResponse::header(const std::string& lowerCaseName) const
{
    auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

LoopbackClient::LoopbackClient(uint16_t port, const std::string& ipv4Address)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Any failure leaves m_fd at -1, so isConnected() is false and a later send fails.
    if (::inet_pton(AF_INET, ipv4Address.c_str(), &address.sin_addr) != 1) {
        ::close(fd);
        return;
    }
    // A listening socket completes the handshake in the kernel, so a blocking connect returns
    // at once even though the server's loop is not turning.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

LoopbackClient::~LoopbackClient()
{
    close();
}

uint32_t LoopbackClient::dataSegmentsReceived() const
{
    tcp_info info {};
    socklen_t length = sizeof(info);
    // A Linux counter; 0 when not connected or when the query fails.
    if (m_fd < 0 || ::getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return 0;
    return info.tcpi_data_segs_in;
}

void LoopbackClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void LoopbackClient::shutdownWrite()
{
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_WR);
}

bool LoopbackClient::pump()
{
    if (m_fd < 0 || m_sawClose)
        return false;
    char buffer[65536];
    bool got = false;
    for (;;) {
        // Reads until the kernel has nothing more. 0 means an orderly close, and any error other
        // than would-block or an interrupt is treated as a close too, after which pump does
        // nothing.
        ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n > 0) {
            m_received.append(buffer, size_t(n));
            got = true;
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            m_sawClose = true;
        return got;
    }
}

bool LoopbackClient::send(std::string_view bytes, double timeoutSeconds)
{
    size_t sent = 0;
    bool failed = false;
    RunLoop::runUntil([&] {
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL makes a write to a closed peer an error instead of SIGPIPE, and that
            // error sets failed.
            ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent += size_t(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                // Keep reading too, so a server that answers early is not blocked by us.
                pump();
                // Returning false lets the loop turn once more before the next attempt.
                return false;
            }
            failed = true;
            return true;
        }
        return true;
    }, timeoutSeconds);
    // A timeout leaves sent short, so that answers false as well.
    return !failed && sent == bytes.size();
}

bool LoopbackClient::waitForBytes(size_t count, double timeoutSeconds)
{
    return RunLoop::runUntil([&] {
        pump();
        // The wait stops early on a close, but the answer still checks the count, so a close after
        // enough bytes still counts as success.
        return m_received.size() >= count || m_sawClose;
    }, timeoutSeconds) && m_received.size() >= count;
}

bool LoopbackClient::waitFor(std::string_view marker, double timeoutSeconds)
{
    return RunLoop::runUntil([&] {
        pump();
        return m_received.find(marker) != std::string::npos || m_sawClose;
    }, timeoutSeconds) && m_received.find(marker) != std::string::npos;
}

bool LoopbackClient::waitForClose(double timeoutSeconds)
{
    RunLoop::runUntil([&] {
        pump();
        return m_sawClose;
    }, timeoutSeconds);
    return m_sawClose;
}

std::string LoopbackClient::takePending()
{
    std::string all;
    all.swap(m_received);
    return all;
}

std::optional<ParsedHTTPResponse> LoopbackClient::readResponse(bool expectBody, double timeoutSeconds)
{
    if (!waitFor("\r\n\r\n", timeoutSeconds))
        return std::nullopt;
    size_t headerEnd = m_received.find("\r\n\r\n");
    std::string header = m_received.substr(0, headerEnd);
    ParsedHTTPResponse response;
    size_t lineEnd = header.find("\r\n");
    response.statusLine = header.substr(0, lineEnd);
    // The code is read from offset 9, after "HTTP/1.1 "; "HTTP/1.1 404" is 12 characters and gives
    // 404, while a shorter line leaves status at 0.
    if (response.statusLine.size() >= 12)
        response.status = std::atoi(response.statusLine.c_str() + 9);
    size_t position = lineEnd == std::string::npos ? header.size() : lineEnd + 2;
    while (position < header.size()) {
        size_t end = header.find("\r\n", position);
        if (end == std::string::npos)
            end = header.size();
        std::string line = header.substr(position, end - position);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            for (auto& c : name)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            // Only spaces after the colon are skipped; repeated fields are all kept in the
            // multimap.
            size_t valueStart = line.find_first_not_of(' ', colon + 1);
            response.headers.emplace(name, valueStart == std::string::npos ? "" : line.substr(valueStart));
        }
        position = end + 2;
    }
    size_t bodyLength = 0;
    if (expectBody && response.hasHeader("content-length"))
        bodyLength = std::stoull(response.header("content-length"));
    if (!waitForBytes(headerEnd + 4 + bodyLength, timeoutSeconds))
        return std::nullopt;
    response.body = m_received.substr(headerEnd + 4, bodyLength);
    // Removing the consumed header and body leaves a pipelined next response at the front.
    m_received.erase(0, headerEnd + 4 + bodyLength);
    return response;
}

std::optional<ParsedHTTPResponse> requestOnce(uint16_t port, std::string_view request, bool expectBody)
{
    LoopbackClient client(port);
    // A failed connect leaves the client without a socket, so send fails and the answer is
    // nullopt.
    if (!client.send(request))
        return std::nullopt;
    return client.readResponse(expectBody);
}
