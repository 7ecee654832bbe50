#pragma once

// A plain TCP client for tests of servers that run on the main run loop: it connects to
// 127.0.0.1 (or another address of this machine) and, while waiting for bytes, keeps the main loop turning so the server can answer.
// Every wait is bounded by a deadline; nothing sleeps.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct ParsedHTTPResponse {
    std::string statusLine;
    int status { 0 };
    // Field names lower-cased.
    std::multimap<std::string, std::string> headers;
    std::string body;

    std::string header(const std::string& lowerCaseName) const;
    bool hasHeader(const std::string& lowerCaseName) const { return headers.count(lowerCaseName) != 0; }
};

class LoopbackClient {
public:
    explicit LoopbackClient(uint16_t port, const std::string& ipv4Address = "127.0.0.1");
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool isConnected() const { return m_fd >= 0; }
    // Sends everything (turning the loop while the kernel buffer is full); false when the
    // server has closed.
    bool send(std::string_view bytes, double timeoutSeconds = 10);
    void shutdownWrite();
    void close();

    // Waits until at least `count` bytes are in hand; answers whether they are.
    bool waitForBytes(size_t count, double timeoutSeconds = 5);
    // Waits for `marker`; answers whether it arrived.
    bool waitFor(std::string_view marker, double timeoutSeconds = 5);
    // Waits until the server closes the connection; answers whether it did.
    bool waitForClose(double timeoutSeconds = 5);
    // Whether the server closed the connection (as far as seen so far).
    bool sawClose() const { return m_sawClose; }

    // Takes the next response out of what arrived: a header, and a body of Content-Length
    // bytes (none for a HEAD request, `expectBody` false). nullopt when it does not complete
    // in time.
    std::optional<ParsedHTTPResponse> readResponse(bool expectBody = true, double timeoutSeconds = 5);

    // How many segments carrying data the kernel has taken in on this connection so far.
    uint32_t dataSegmentsReceived() const;

    // Everything received and not yet taken by readResponse.
    const std::string& pending() const { return m_received; }
    std::string takePending();

private:
    bool pump();

    int m_fd { -1 };
    bool m_sawClose { false };
    std::string m_received;
};

// One request on a fresh connection; the response, or nullopt.
std::optional<ParsedHTTPResponse> requestOnce(uint16_t port, std::string_view request, bool expectBody = true);
