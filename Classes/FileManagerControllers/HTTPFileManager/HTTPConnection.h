#pragma once

// One client of the embedded web server. A connection reads a request header line by line,
// reads the request body in chunks (a form body into `params`, a multipart upload streamed
// into a temporary file), dispatches the request (to the server's resource class for its
// paths, as a static file for other GET and HEAD requests, else an error reply) and writes the
// response: a whole file, one byte range or several (multipart/byteranges), a redirect, a short
// text or an error. After a file response or an error reply it reads the next request; after a
// redirect, a text or a refused request it closes.
//
// Everything here runs on the main thread, inside the socket's callbacks, except the accessors
// marked thread-safe, which a resource's handler thread may call while the connection waits
// for its reply.
//
// Notifications on the default centre, posted on the main thread:
//   "UploadingProgress"     std::string "%f" of the body fraction read, before the first body
//                           chunk, then whenever it has grown by kProgressStep, and once more
//                           when the body is complete
//   "UploadingStarted"      std::string, the uploaded file's name, once its part header is read
//   "HTTPConnectionDidDie"  the HTTPConnection, when the client has gone (not when the server
//                           stops); an unfinished upload's file is already removed by then
//
// What a client sends is hostile: the header has a deadline, a line limit and a size limit;
// an idle kept-alive connection is closed; bodies must keep a minimum rate and (unless they are
// uploads) stay small; Content-Length must be one plain number; Transfer-Encoding is not
// served. The upload's temporary path lives only in this object: no request parameter can name
// a file for the vault to take or delete.
//
// The server answers only for itself: a Host that is not one of the machine's addresses (with
// the bound port), "localhost" or its Bonjour name is refused (400), and so is a POST whose
// Origin is another site (403). A web page the user opens elsewhere can therefore neither read
// the vault through a rebound DNS name nor change it with a cross-site form. A request whose
// body would be refused is answered before the body is read ("Expect: 100-continue" gets its
// "100 Continue" only when it is not).

#include "HTTPResource.h"
#include "HTTPResponse.h"
#include "platform/net/StreamSocket.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

class HTTPMessage;
class HTTPServer;
class Timer;
class MultipartReader;
class UploadTemporaryFile;

class HTTPConnection : public StreamSocketDelegate, public std::enable_shared_from_this<HTTPConnection> {
public:
    using Parameters = std::map<std::string, std::string>;
    struct ByteRange {
        uint64_t offset { 0 };
        uint64_t length { 0 };
        bool operator==(const ByteRange&) const = default;
    };

    // What each socket operation's completion means.
    enum Tag : long {
        kTagFirstRequestByte = 14,
        kTagRequestHeaderLine = 15,
        kTagFormBodyChunk = 16,
        kTagFirstMultipartChunk = 17,
        kTagMultipartChunk = 18,
        kTagContinue = 24,
        kTagResponseHeader = 25,
        kTagFileBody = 26,
        kTagRangeBody = 28,
        kTagRangesBody = 29,
        kTagResponseComplete = 30,
        kTagFinalResponse = 45,
    };

    // A header line may be this long (terminator excluded), as in common servers.
    static constexpr size_t kMaxHeaderLineLength = 8190;
    // A request header with more lines than this is dropped without a reply.
    static constexpr int kMaxHeaderLines = 100;
    // The whole header of a request must arrive within this time, counted from the accept or,
    // on a kept-alive connection, from the first byte of the next request: a client that
    // trickles half a header holds its slot no longer.
    static constexpr double kHeaderTimeout = 10;
    // A kept-alive connection on which no next request starts for this long is closed.
    static constexpr double kKeepAliveIdleTimeout = 30;
    // Form bodies and an upload's first chunk (which must hold the part header) are read in
    // chunks of this size: a bounded amount of memory per read.
    static constexpr size_t kBodyChunkLength = 8190;
    // The rest of an upload is taken as it arrives, up to this much at a time (the socket's own
    // read-ahead), so that a fast client costs one callback per large piece and not per 8 KiB.
    static constexpr size_t kUploadReadLength = StreamSocket::kReadChunkSize;
    // "UploadingProgress" reports the fractions at which reads of kBodyChunkLength would
    // start, whatever the size of the pieces actually read; it is posted at the start, at the
    // end and in between only when the fraction has grown by this much: a thousandth is finer
    // than any progress bar can draw, where a post per chunk would be 65,536 screen updates
    // for a 512 MiB upload.
    static constexpr double kProgressStep = 0.001;
    // A body must arrive at this many bytes a second, averaged over each window of this many
    // seconds (less when less is left to send); a slower one ends the connection.
    static constexpr uint64_t kMinimumBodyBytesPerSecond = 1024;
    static constexpr double kBodyRateWindow = 30;
    // Form bodies carry a few short fields; anything larger is refused (uploads are multipart).
    static constexpr int32_t kMaxFormBodyLength = 64 * 1024;
    // Files are sent in chunks of this size, one in flight at a time.
    static constexpr uint64_t kResponseChunkLength = 512 * 1024;
    // A response header may wait this long to be taken by a slow client.
    static constexpr double kHeaderWriteTimeout = 1200;
    // A client that stops taking body data for this long is dropped.
    static constexpr double kBodyWriteTimeout = 120;

    // initWithSocket:forServer: takes the socket over and starts reading the first request.
    static std::shared_ptr<HTTPConnection> create(std::shared_ptr<StreamSocket> socket, const std::shared_ptr<HTTPServer>& server);
    ~HTTPConnection() override;

    // Thread-safe.
    Parameters params() const;
    std::shared_ptr<const HTTPMessage> request() const;
    int32_t bodyLength() const { return m_bodyLength.load(); }
    int32_t bodyReadCount() const { return m_bodyReadCount.load(); }
    std::string userAgent() const;
    // The upload of the current request: a temporary file of this connection holding the
    // first part's content, present only when the part's closing delimiter arrived and every
    // byte was stored. The file is removed when the next request starts or the connection
    // goes, unless it has been moved away by then.
    std::optional<std::string> uploadedFilePath() const;
    // What became of the current request's upload.
    enum class UploadOutcome {
        // No file came: not multipart, or a form sent without a chosen file.
        None,
        // Stored whole in uploadedFilePath().
        Stored,
        // The body did not parse, or ended before the part's closing delimiter.
        Malformed,
        // The disk was full.
        NoSpace,
        // The file could not be created or written for another reason.
        Failed,
    };
    UploadOutcome uploadOutcome() const;
    // The client's address, as the kernel reported it at the accept.
    const std::string& peerAddress() const { return m_peerAddress; }

    // Replies to the dispatched request (main thread; a second reply, or one after the
    // connection closed, is dropped).
    void handleResponse(std::shared_ptr<HTTPResponse> response, const std::string& method);
    void redirectoTo(const std::string& location);
    // `extraHeaders` are added to the response header.
    void sendString(const std::string& text, const std::optional<std::string>& mimeType = std::nullopt,
        const std::vector<std::pair<std::string, std::string>>& extraHeaders = {});
    void handleInvalidRequest();
    void handleResourceNotFound();
    void handleUnknownMethod(const std::string& method);
    void handleVersionNotSupported(const std::string& version);
    // An upload that was not stored: 400 (malformed body), 500 or 507 (no space).
    void handleUploadFailure(int status);
    // 410: the folder the request named is no longer in the vault, so nothing was done; a
    // short text says so to a browser that shows the reply.
    void handleFolderGone();

    // Static files: the path of the request target below the document root, or "" when it
    // names nothing there; and the file response for it, or nullptr.
    std::string filePathForURI(const std::string& uri) const;
    std::shared_ptr<HTTPResponse> httpResponseForURI(const std::string& uri) const;
    // The ranges of a "Range" header value, or nullopt when the header is invalid.
    static std::optional<std::vector<ByteRange>> parseRangeRequest(const std::string& value, uint64_t contentLength);
    // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT".
    static std::string dateAsString(std::chrono::system_clock::time_point date);
    // Adds "Date" and "Accept-Ranges" and answers the serialised header.
    std::string preprocessResponse(HTTPMessage& response) const;
    std::string preprocessErrorResponse(HTTPMessage& response) const { return preprocessResponse(response); }

    void replyToHTTPRequest();
    // The client has gone: posts "HTTPConnectionDidDie" with this connection.
    void die();
    // The server stops: closes at once, without "HTTPConnectionDidDie"; nothing is read or
    // answered afterwards.
    void close();
    bool isClosed() const { return m_closed; }

    // The body half. `chunk` nullopt starts the body.
    void handleHTTPRequestBody(std::optional<std::span<const uint8_t>> chunk, long tag);
    void parsePostBody(std::span<const uint8_t> data);
    void handleMultipartHeader(std::span<const uint8_t> chunk);
    void handleMultipartBody(std::span<const uint8_t> data);

    // StreamSocketDelegate
    void socketDidRead(StreamSocket& socket, std::span<const uint8_t> data, long tag) override;
    void socketDidWrite(StreamSocket& socket, long tag) override;
    void socketDidClose(StreamSocket& socket) override;

    // The refusal a request gets before anything else is done for it: 400 for a Host that is
    // not this server's (or none), 403 for a cross-site POST; 0 when it may go on.
    int admissionStatus(const HTTPMessage& request) const;

protected:
    HTTPConnection(std::shared_ptr<StreamSocket> socket, const std::shared_ptr<HTTPServer>& server);
    void initWithSocket();

private:
    void startReadingRequest();
    void readHeaderLine();
    void startHeaderClock();
    void startBodyRateWindow();
    void checkBodyRate();
    void stopTimers();
    bool refuseBeforeBody();
    void setUploadOutcome(UploadOutcome outcome);
    void setUploadFailure(int error);
    void handleHeaderLine(std::span<const uint8_t> line);
    void handleRequestHeaderComplete();
    void readNextBodyChunk();
    void postBodyProgress();
    void uploadDidFinish(bool stored, int error);
    void finishBody();
    bool acceptReply();
    void refuseRequest(int status, const std::string& logLine);
    void sendErrorResponse(int status, const std::string& version, long tagAfterWriting);
    void writeResponseChunk(uint64_t length, long tag);
    void continueRangeResponse(long tag);
    void finishResponse();
    void sendText(int status, const std::string& text, const std::string& contentType,
        const std::vector<std::pair<std::string, std::string>>& extraHeaders);
    void discardUpload();

    std::shared_ptr<StreamSocket> m_socket;
    std::weak_ptr<HTTPServer> m_server;

    // Guards what handler threads read: the published request, params, user agent, upload.
    mutable std::mutex m_mutex;
    std::shared_ptr<const HTTPMessage> m_request;
    Parameters m_params;
    std::string m_userAgent;
    std::optional<std::string> m_uploadedFilePath;
    UploadOutcome m_uploadOutcome { UploadOutcome::None };
    std::atomic<int32_t> m_bodyLength { 0 };
    std::atomic<int32_t> m_bodyReadCount { 0 };

    // The request being read (main thread only until published).
    std::shared_ptr<HTTPMessage> m_parsingRequest;
    std::string m_peerAddress;
    int m_numHeaderLines { 0 };
    int m_requestsStarted { 0 };
    double m_headerDeadline { 0 };
    double m_postedProgress { -1 };
    // The next body offset whose progress is due.
    int64_t m_nextProgressOffset { 0 };
    uint64_t m_rateWindowBytes { 0 };
    uint64_t m_rateWindowRequired { 0 };
    std::shared_ptr<Timer> m_bodyRateTimer;
    long m_bodyChunkTag { kTagFormBodyChunk };
    std::unique_ptr<MultipartReader> m_multipart;
    std::unique_ptr<UploadTemporaryFile> m_upload;
    // The upload's last bytes are being written and synced by its own thread; a body read to
    // its end waits for that before the request is dispatched.
    bool m_uploadSyncing { false };
    bool m_bodyAwaitsUpload { false };
    // Tells a sync's report from that of an upload discarded since.
    uint64_t m_uploadGeneration { 0 };

    bool m_awaitingReply { false };
    bool m_closed { false };
    std::shared_ptr<HTTPResource> m_resource;
    std::shared_ptr<HTTPResponse> m_httpResponse;
    std::vector<ByteRange> m_ranges;
    std::vector<std::string> m_rangesHeaders;
    std::string m_rangesBoundary;
    size_t m_rangeIndex { 0 };
};
