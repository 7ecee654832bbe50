/*
 * Serves one client socket as a sequence of HTTP/1.1 requests. It reads each header line by line
 * against a deadline, checks Content-Length, Host and Origin, and reads the body as form fields or
 * as a multipart upload streamed into a temporary file. Then it dispatches the request to the
 * server's resource class, or to a static file under the document root. Responses are written in
 * chunks; each socket write completion, identified by its tag, drives the next write, and a
 * finished response starts reading the next request on the same socket. The request, its
 * parameters, the user agent and the upload's path and outcome are guarded by m_mutex so that
 * other threads can read them. acceptReply lets only the first reply to a request through.
 */
#include "HTTPConnection.h"

#include "HTTPFileResponse.h"
#include "HTTPServer.h"
#include "UploadTemporaryFile.h"
#include "platform/core/Clock.h"
#include "platform/core/GlobalQueue.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Timer.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/MultipartReader.h"
#include "platform/net/HeaderText.h"

#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {

// Once the parameter that named the upload's temporary file; the path now lives only in the
// connection, and no body may set this name, so code that still reads it finds nothing.
constexpr const char* kRetiredUploadPathParameter = "tmpfilename";

// A decimal number without sign or other characters, or nullopt; `limit` caps it.
std::optional<uint64_t> parseUnsigned(std::string_view text, uint64_t limit = UINT64_MAX)
{
    // A number longer than 20 digits cannot fit in 64 bits, so it is refused before any
    // arithmetic.
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        unsigned digit = unsigned(c - '0');
        // value * 10 + digit stays within UINT64_MAX exactly when value <= (UINT64_MAX - digit) /
        // 10. That refuses "18446744073709551616" at its last digit.
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (value > limit)
        return std::nullopt;
    return value;
}

// Whether `path` has no empty, "." or ".." segment, so that there is nothing to resolve.
bool isNormalPath(std::string_view path)
{
    // A leading '.' also sends names such as ".hidden" to the slow path, which returns them
    // unchanged. Only "//", "/." and a leading '.' mark a path as needing resolution; a single
    // trailing '/' does not.
    if (path.empty() || path.front() == '.')
        return false;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (path[i] == '/' && (path[i + 1] == '/' || path[i + 1] == '.'))
            return false;
    }
    return true;
}

// `text` with repeated separators, "." and ".." resolved as
// std::filesystem::path::lexically_normal() resolves them (a trailing separator stays, a last
// "." or ".." below the top leaves one; ".." cannot climb above "/"), without building a path
// object and its component list for every request.
std::string normalizedPath(std::string&& text)
{
    if (isNormalPath(text))
        return std::move(text);
    const std::string_view path = text;
    const bool absolute = path.starts_with('/');
    std::vector<std::string_view> segments;
    segments.reserve(16);
    std::string_view last;
    // The loop runs while start <= size, so a trailing '/' yields a final empty segment, and
    // `last` then records that the path ended in a directory.
    for (size_t start = absolute ? 1 : 0; start <= path.size();) {
        size_t end = std::min(path.find('/', start), path.size());
        last = path.substr(start, end - start);
        start = end + 1;
        // ".." removes the previous real segment. At the top of an absolute path it is dropped, so
        // "/.." becomes "/". A relative path keeps it, so "../a" stays "../a".
        if (last == "..") {
            if (!segments.empty() && segments.back() != "..")
                segments.pop_back();
            else if (!absolute)
                segments.push_back(last);
        } else if (!last.empty() && last != ".") {
            segments.push_back(last);
        }
    }
    std::string normal;
    normal.reserve(path.size() + 1);
    if (absolute)
        normal += '/';
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i)
            normal += '/';
        normal += segments[i];
    }
    if (normal.empty())
        return ".";
    // "/root/x/." becomes "/root/x/" and "/root/a/b/.." becomes "/root/a/". A path that collapses
    // to nothing returns "." above.
    bool endsInDirectory = last.empty() || last == "." || last == "..";
    if (endsInDirectory && !segments.empty() && segments.back() != "..")
        normal += '/';
    return normal;
}

std::string rangeText(const HTTPConnection::ByteRange& range, uint64_t total)
{
    // Range offset 0 with length 500 of a 1000-byte file gives "bytes 0-499/1000". Lengths are at
    // least 1, so the last byte never underflows.
    return formatString("bytes %@/%qu", formatString("%qu-%qu", range.offset, range.offset + range.length - 1), total);
}

}

HTTPConnection::HTTPConnection(std::shared_ptr<StreamSocket> socket, const std::shared_ptr<HTTPServer>& server)
    : m_socket(std::move(socket))
    , m_server(server)
    , m_request(std::make_shared<HTTPMessage>())
    , m_peerAddress(m_socket->peerAddress())
{
}

// The delegate is set after construction, because weak_from_this() holds nothing until a
// shared_ptr owns the object.
std::shared_ptr<HTTPConnection> HTTPConnection::create(std::shared_ptr<StreamSocket> socket, const std::shared_ptr<HTTPServer>& server)
{
    auto connection = std::shared_ptr<HTTPConnection>(new HTTPConnection(std::move(socket), server));
    connection->initWithSocket();
    return connection;
}

void HTTPConnection::initWithSocket()
{
    m_socket->setDelegate(weak_from_this());
    startReadingRequest();
}

HTTPConnection::~HTTPConnection()
{
    stopTimers();
    // The delegate is cleared first, so the close reports nothing back to a connection that is
    // being destroyed.
    if (m_socket) {
        m_socket->setDelegate({});
        m_socket->close();
    }
}

HTTPConnection::Parameters HTTPConnection::params() const
{
    // Each accessor returns a copy taken under m_mutex, so a reader on another thread never sees a
    // value mid-update.
    std::lock_guard lock(m_mutex);
    return m_params;
}

std::shared_ptr<const HTTPMessage> HTTPConnection::request() const
{
    std::lock_guard lock(m_mutex);
    return m_request;
}

std::string HTTPConnection::userAgent() const
{
    std::lock_guard lock(m_mutex);
    return m_userAgent;
}

std::optional<std::string> HTTPConnection::uploadedFilePath() const
{
    std::lock_guard lock(m_mutex);
    return m_uploadedFilePath;
}

HTTPConnection::UploadOutcome HTTPConnection::uploadOutcome() const
{
    std::lock_guard lock(m_mutex);
    return m_uploadOutcome;
}

void HTTPConnection::setUploadOutcome(UploadOutcome outcome)
{
    std::lock_guard lock(m_mutex);
    m_uploadOutcome = outcome;
}

void HTTPConnection::setUploadFailure(int error)
{
    // ENOSPC and EDQUOT both mean the disk or quota is full and map to NoSpace. Any other error
    // maps to Failed.
    setUploadOutcome(error == ENOSPC || error == EDQUOT ? UploadOutcome::NoSpace : UploadOutcome::Failed);
}

// MARK: Reading requests

void HTTPConnection::startReadingRequest()
{
    m_parsingRequest = std::make_shared<HTTPMessage>();
    m_numHeaderLines = 0;
    // Only the first request on a connection starts the header clock at once.
    if (m_requestsStarted++ == 0) {
        // The first request's header is due from the accept on.
        startHeaderClock();
        readHeaderLine();
        return;
    }
    // A kept-alive connection may wait idle for its next request; the header's own clock
    // starts with that request's first byte, which stays unread for the header's first line.
    // (Empty lines some clients send between requests are skipped by the header parser, on
    // the header's clock.)
    m_socket->waitForBytes(kKeepAliveIdleTimeout, kTagFirstRequestByte);
}

void HTTPConnection::startHeaderClock()
{
    m_headerDeadline = Clock::now() + kHeaderTimeout;
}

void HTTPConnection::readHeaderLine()
{
    // Every line gets only the time left before the header's single deadline, so a client
    // trickling lines cannot stretch it. The read limit adds 2 bytes for the CRLF terminator.
    double timeLeft = std::max(0.0, m_headerDeadline - Clock::now());
    m_socket->readToTerminator("\r\n", timeLeft, kMaxHeaderLineLength + 2, kTagRequestHeaderLine);
}

void HTTPConnection::socketDidRead(StreamSocket&, std::span<const uint8_t> data, long tag)
{
    if (m_closed)
        return;
    // Holds the connection while the handler runs, since a handler can close it and drop the last
    // outside reference.
    auto protector = shared_from_this();
    switch (tag) {
    case kTagFirstRequestByte:
        startHeaderClock();
        return readHeaderLine();
    case kTagRequestHeaderLine:
        return handleHeaderLine(data);
    default:
        return handleHTTPRequestBody(data, tag);
    }
}

void HTTPConnection::handleHeaderLine(std::span<const uint8_t> line)
{
    if (!m_parsingRequest->appendBytes(asText(line))) {
        if (m_parsingRequest->error() == HTTPMessage::Error::TooLarge)
            refuseRequest(431, "HTTP Server: Error 431 - Request Header Fields Too Large");
        else
            refuseRequest(400, "HTTP Server: Error 400 - Bad Request");
        return;
    }
    if (!m_parsingRequest->isHeaderComplete()) {
        // Too many header lines ends the connection without any answer.
        if (++m_numHeaderLines > kMaxHeaderLines) {
            m_socket->close();
            return;
        }
        readHeaderLine();
        return;
    }
    handleRequestHeaderComplete();
}

void HTTPConnection::handleRequestHeaderComplete()
{
    // What the previous request left: its upload file (moved into the vault by now, or not to
    // be stored) and its multipart state.
    discardUpload();
    m_multipart.reset();
    {
        std::lock_guard lock(m_mutex);
        m_request = m_parsingRequest;
        m_params.clear();
        m_uploadOutcome = UploadOutcome::None;
        // The user agent is taken from the first request that sends one and is kept for the rest
        // of the connection.
        if (m_userAgent.empty())
            m_userAgent = m_parsingRequest->headerField("User-Agent").value_or("");
    }
    m_bodyReadCount = 0;
    m_bodyLength = 0;

    // Chunked bodies are not read; guessing at their length would desynchronise the stream.
    if (m_parsingRequest->headerField("Transfer-Encoding"))
        return refuseRequest(501, "HTTP Server: Error 501 - Not Implemented: Transfer-Encoding");

    // Content-Length: one plain number; repeated values must agree. Anything else would let a
    // client and a proxy read different bodies.
    std::optional<uint64_t> length;
    bool tooLarge = false;
    // "5, 5" or two headers of 5 are accepted, while "5, 6", "+5" or "5x" give 400. A length over
    // INT32_MAX gives 413, but only after every value has passed these checks, so a mismatch still
    // wins as 400.
    for (auto& value : m_parsingRequest->headerFieldValues("Content-Length")) {
        for (auto& piece : splitText(value, ',')) {
            auto parsed = parseUnsigned(trimmedWhitespace(piece));
            if (!parsed || (length && *length != *parsed))
                return refuseRequest(400, "HTTP Server: Error 400 - Bad Request");
            length = parsed;
            tooLarge = tooLarge || *parsed > uint64_t(INT32_MAX);
        }
    }
    if (tooLarge)
        return refuseRequest(413, "HTTP Server: Error 413 - Content Too Large");
    m_bodyLength = int32_t(length.value_or(0));
    // A bodiless request skips refuseBeforeBody; replyToHTTPRequest makes the same version and
    // admission checks itself.
    if (m_bodyLength == 0)
        return replyToHTTPRequest();
    if (refuseBeforeBody())
        return;
    handleHTTPRequestBody(std::nullopt, 0);
}

bool HTTPConnection::refuseBeforeBody()
{
    // A body that would be refused afterwards is not worth reading, and an upload from a
    // foreign page must not reach the disk at all. The body stays unread, so the connection
    // closes after the answer.
    const auto& request = *m_parsingRequest;
    if (request.version() != "HTTP/1.1") {
        logFormat("HTTP Server: Error 505 - Version Not Supported: %@", request.version());
        // Sent directly with the final tag, because no reply is being awaited yet and acceptReply
        // would refuse it.
        sendErrorResponse(505, request.version(), kTagFinalResponse);
        return true;
    }
    switch (admissionStatus(request)) {
    case 400:
        refuseRequest(400, "HTTP Server: Error 400 - Bad Request: not this server's Host");
        return true;
    case 403:
        refuseRequest(403, "HTTP Server: Error 403 - Forbidden: cross-site request");
        return true;
    default:
        return false;
    }
}

int HTTPConnection::admissionStatus(const HTTPMessage& request) const
{
    auto server = m_server.lock();
    // Exactly one Host, looked up in place: this runs for every request.
    const std::string* host = nullptr;
    // A second Host header, a missing one, or one the server does not own gives 400.
    for (auto& [name, value] : request.allHeaderFields()) {
        if (!equalsIgnoringCase(name, "Host"))
            continue;
        if (host)
            return 400;
        host = &value;
    }
    if (!server || !host || !server->isOwnHost(*host))
        return 400;
    if (request.method() == "POST") {
        // A browser names the page that sent a form or script request; only the server's own
        // page may change the vault. "null" (a sandboxed or local page) is no page of ours.
        auto origins = request.headerFieldValues("Origin");
        if (!origins.empty() && (origins.size() != 1 || lowercasedASCII(origins.front()) != "http://" + lowercasedASCII(*host)))
            return 403;
    }
    return 0;
}

void HTTPConnection::handleHTTPRequestBody(std::optional<std::span<const uint8_t>> chunk, long tag)
{
    // A nullopt chunk starts the body: it chooses the reader, caps a plain form body at
    // kMaxFormBodyLength (a multipart body has no cap here) and resets the progress and rate
    // state.
    if (!chunk) {
        auto contentType = m_parsingRequest->headerField("Content-Type").value_or("");
        auto boundary = MultipartReader::boundaryFromContentType(contentType);
        switch (boundary.status) {
        case MultipartReader::BoundaryStatus::Refused:
            return refuseRequest(400, "HTTP Server: Error 400 - Bad Request: multipart boundary too long");
        case MultipartReader::BoundaryStatus::Valid:
            m_multipart = std::make_unique<MultipartReader>(boundary.boundary);
            m_bodyChunkTag = kTagFirstMultipartChunk;
            break;
        case MultipartReader::BoundaryStatus::NotMultipart:
            if (m_bodyLength > kMaxFormBodyLength)
                return refuseRequest(413, "HTTP Server: Error 413 - Content Too Large");
            m_bodyChunkTag = kTagFormBodyChunk;
            break;
        }
        // A client that asked first sends its body only once told to go on.
        auto expectation = m_parsingRequest->headerField("Expect");
        // The 100 Continue is queued before the first body read, so a waiting client starts
        // sending.
        if (expectation && lowercasedASCII(trimmedWhitespace(*expectation)) == "100-continue")
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n", kHeaderWriteTimeout, kTagContinue);
        // -1 makes the first progress offset post whatever its fraction.
        m_postedProgress = -1;
        m_nextProgressOffset = 0;
        startBodyRateWindow();
        readNextBodyChunk();
        return;
    }
    switch (tag) {
    case kTagFormBodyChunk:
        parsePostBody(*chunk);
        break;
    case kTagFirstMultipartChunk:
        handleMultipartHeader(*chunk);
        // Only the first multipart chunk goes to the part-header parser; each later chunk is
        // content.
        m_bodyChunkTag = kTagMultipartChunk;
        break;
    case kTagMultipartChunk:
        handleMultipartBody(*chunk);
        break;
    default:
        return;
    }
    // Cannot overflow: the total read never exceeds m_bodyLength, which is at most INT32_MAX.
    m_bodyReadCount += int32_t(chunk->size());
    readNextBodyChunk();
}

void HTTPConnection::readNextBodyChunk()
{
    postBodyProgress();
    int32_t remaining = m_bodyLength - m_bodyReadCount;
    if (remaining <= 0) {
        // The whole body has arrived but the upload's file is still being synced. The reply waits
        // for uploadDidFinish, and the rate check stops, since no more bytes are due.
        if (m_uploadSyncing) {
            // Dispatched once the upload's file is on disk (uploadDidFinish).
            stopTimers();
            m_bodyAwaitsUpload = true;
            return;
        }
        finishBody();
        return replyToHTTPRequest();
    }
    // No time-out of its own: the body's rate check ends a stalled body.
    if (m_bodyChunkTag == kTagMultipartChunk)
        return m_socket->readAvailable(std::min(kUploadReadLength, size_t(remaining)), StreamSocket::kNoTimeout, m_bodyChunkTag);
    m_socket->readToLength(std::min(kBodyChunkLength, size_t(remaining)), StreamSocket::kNoTimeout, m_bodyChunkTag);
}

void HTTPConnection::postBodyProgress()
{
    const int64_t length = m_bodyLength;
    const int64_t read = m_bodyReadCount;
    auto post = [&](double fraction) {
        m_postedProgress = fraction;
        NotificationCenter::defaultCenter().post("UploadingProgress", std::make_shared<std::string>(formatString("%f", fraction)));
    };
    // Visits each chunk-sized offset at or below the bytes read, once, because
    // m_nextProgressOffset persists. The fraction at offset o is o / length: 250 of 1000 gives
    // 0.25. A fraction is posted only if it is at offset 0 or at least kProgressStep past the last
    // one posted.
    for (; m_nextProgressOffset <= read && m_nextProgressOffset < length; m_nextProgressOffset += int64_t(kBodyChunkLength)) {
        double fraction = 1.0 - double(length - m_nextProgressOffset) / double(length);
        if (m_nextProgressOffset == 0 || fraction - m_postedProgress >= kProgressStep)
            post(fraction);
    }
    // 1.0 is posted once the body is complete, whatever step it would fall on.
    if (read >= length)
        post(1.0);
}

void HTTPConnection::startBodyRateWindow()
{
    if (m_bodyRateTimer)
        m_bodyRateTimer->invalidate();
    uint64_t remaining = uint64_t(std::max(0, m_bodyLength - m_bodyReadCount));
    m_rateWindowBytes = m_socket->bytesReceived();
    // The window asks for at most what the body still owes. With 500 bytes left, 500 bytes within
    // the window pass, even if the minimum rate would ask for more. Bytes are counted at the
    // socket, so buffered bytes also count.
    m_rateWindowRequired = std::min(remaining, uint64_t(kMinimumBodyBytesPerSecond * kBodyRateWindow));
    // The timer holds only a weak pointer, so a pending check neither keeps the connection alive
    // nor touches a destroyed one.
    std::weak_ptr<HTTPConnection> weakSelf = weak_from_this();
    m_bodyRateTimer = Timer::singleShot(kBodyRateWindow, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->checkBodyRate();
    });
}

void HTTPConnection::checkBodyRate()
{
    m_bodyRateTimer.reset();
    if (m_closed)
        return;
    if (m_socket->bytesReceived() - m_rateWindowBytes < m_rateWindowRequired) {
        logLine("HTTP Server: request body too slow; closing the connection");
        // Ends like a client that went away: the screen reports the cut upload.
        m_socket->close();
        return;
    }
    // Each passing check opens a fresh window, measured from the current count.
    startBodyRateWindow();
}

void HTTPConnection::stopTimers()
{
    if (m_bodyRateTimer) {
        m_bodyRateTimer->invalidate();
        m_bodyRateTimer.reset();
    }
}

void HTTPConnection::parsePostBody(std::span<const uint8_t> data)
{
    auto text = asText(data);
    // A chunk that is not valid UTF-8 is dropped whole.
    if (!isValidUTF8(text))
        return;
    std::lock_guard lock(m_mutex);
    for (auto& piece : splitText(text, '&')) {
        auto parts = splitText(piece, '=');
        // Keys are lowercased and values stay percent-encoded. "a=b=c" splits in three and is
        // logged by size only. A repeated key keeps its last value.
        if (parts.size() == 2) {
            auto key = lowercasedASCII(parts[0]);
            if (key != kRetiredUploadPathParameter)
                m_params[key] = parts[1];
        } else
            // The piece itself is part of a request body and stays out of the log.
            logFormat("misformat parameters in POST:(%d bytes)", piece.size());
    }
}

void HTTPConnection::handleMultipartHeader(std::span<const uint8_t> chunk)
{
    // A part header that cannot be read marks the upload Malformed. The body is still read to its
    // end, and its content is ignored, because no temporary file exists.
    auto part = m_multipart->readPartHeader(chunk, userAgent());
    if (!part)
        return setUploadOutcome(UploadOutcome::Malformed);
    {
        std::lock_guard lock(m_mutex);
        if (part->fieldName != kRetiredUploadPathParameter)
            m_params[part->fieldName] = part->fileName;
        m_params["mimeType"] = part->contentType;
    }
    // Posted even for a part with no file name.
    NotificationCenter::defaultCenter().post("UploadingStarted", std::make_shared<std::string>(part->fileName));
    // A form sent without a chosen file names none; there is nothing to store.
    if (part->fileName.empty())
        return;
    m_upload = UploadTemporaryFile::create(HTTPServer::uploadDirectory());
    if (!m_upload)
        return setUploadFailure(UploadTemporaryFile::lastCreateError());
    // Bytes after the part header in this same chunk are already file content.
    handleMultipartBody(chunk.subspan(part->contentOffset));
}

void HTTPConnection::handleMultipartBody(std::span<const uint8_t> data)
{
    if (!m_upload || m_upload->isFinished())
        return;
    // Writes each content piece as it arrives. The result is true only once the closing delimiter
    // has been seen.
    bool complete = m_multipart->consumeContent(data, [this](std::span<const uint8_t> bytes) { m_upload->write(bytes); });
    if (!complete)
        return;
    // The disk is waited for on the upload's own thread; the main thread goes on serving.
    m_uploadSyncing = true;
    std::weak_ptr<HTTPConnection> weakSelf = weak_from_this();
    // The generation and the weak pointer make a late completion a no-op. That happens when the
    // connection has gone, or when discardUpload has since dropped this upload.
    m_upload->finish([weakSelf, generation = m_uploadGeneration](bool stored, int error) {
        auto self = weakSelf.lock();
        if (self && self->m_uploadGeneration == generation)
            self->uploadDidFinish(stored, error);
    });
}

void HTTPConnection::uploadDidFinish(bool stored, int error)
{
    auto protector = shared_from_this();
    m_uploadSyncing = false;
    // If the body finished while the sync ran, readNextBodyChunk parked the reply here. Otherwise
    // the reply happens when the body's last chunk is read.
    bool bodyAwaitsUpload = std::exchange(m_bodyAwaitsUpload, false);
    if (stored) {
        std::lock_guard lock(m_mutex);
        m_uploadedFilePath = m_upload->path();
        m_uploadOutcome = UploadOutcome::Stored;
    } else {
        // A failed sync removes the file before the outcome is recorded, so no partial file stays
        // in the upload folder.
        discardUpload();
        setUploadFailure(error);
    }
    if (bodyAwaitsUpload && !m_closed) {
        finishBody();
        replyToHTTPRequest();
    }
}

void HTTPConnection::finishBody()
{
    stopTimers();
    // An upload whose closing delimiter never came is not a file anyone sent whole.
    if (m_upload && !uploadedFilePath()) {
        logLine("upload ended without its closing boundary; discarded");
        // A write error recorded by the upload is reported as a failure, such as NoSpace on a full
        // disk. Without one, the body is simply Malformed.
        int error = m_upload->hasFailed() ? m_upload->errorCode() : 0;
        discardUpload();
        if (error)
            setUploadFailure(error);
        else
            setUploadOutcome(UploadOutcome::Malformed);
    }
}

void HTTPConnection::discardUpload()
{
    // Bumping the generation makes any pending finish callback for the dropped upload ignore
    // itself.
    ++m_uploadGeneration;
    m_bodyAwaitsUpload = false;
    m_uploadSyncing = false;
    if (m_upload) {
        // The file leaves the folder now (unless the vault has taken it); the upload's threads
        // may still be busy with the disk, and they are waited for off the main thread.
        ::unlink(m_upload->path().c_str());
        // The task holds the upload, so its release, and any waiting on its threads, happens on a
        // low-priority global queue rather than here.
        dispatchGlobalAsync(WorkQueue::Priority::Low, [upload = std::shared_ptr<UploadTemporaryFile>(std::move(m_upload))] { });
    }
    std::lock_guard lock(m_mutex);
    m_uploadedFilePath.reset();
}

// MARK: Dispatch

void HTTPConnection::replyToHTTPRequest()
{
    // Set before any path that answers, so exactly one of the reply methods can claim the request
    // through acceptReply.
    m_awaitingReply = true;
    // Releases the previous request's resource before this request is handled.
    m_resource.reset();
    auto request = this->request();
    if (request->version() != "HTTP/1.1")
        return handleVersionNotSupported(request->version());
    // Repeats the admission check for requests that skipped refuseBeforeBody. Those have no body,
    // so they bypassed the check there.
    if (int refusal = admissionStatus(*request)) {
        // refuseRequest does not go through acceptReply, so the claim is dropped by hand.
        m_awaitingReply = false;
        if (refusal == 403)
            return refuseRequest(403, "HTTP Server: Error 403 - Forbidden: cross-site request");
        return refuseRequest(400, "HTTP Server: Error 400 - Bad Request: not this server's Host");
    }
    auto server = m_server.lock();
    if (server && server->resourceClass().canHandle && server->resourceClass().canHandle(*request)) {
        if (server->resourceClass().create)
            m_resource = server->resourceClass().create(shared_from_this());
        if (m_resource) {
            // A local copy keeps the resource alive if handling it resets m_resource, for example
            // when a reply leads straight into the next request.
            auto resource = m_resource;
            resource->handleRequest();
            return;
        }
    }
    // Requests no resource takes fall back to static files for GET and HEAD, and 405 for anything
    // else.
    if (request->method() == "GET" || request->method() == "HEAD")
        return handleResponse(httpResponseForURI(request->url()), request->method());
    handleUnknownMethod(request->method());
}

bool HTTPConnection::acceptReply()
{
    // Each request gets at most one reply. A later call, or one after the connection closed, is
    // ignored.
    if (m_closed || !m_awaitingReply)
        return false;
    m_awaitingReply = false;
    return true;
}

std::string HTTPConnection::filePathForURI(const std::string& uri) const
{
    auto server = m_server.lock();
    if (!server)
        return {};
    const std::string& root = server->normalizedDocumentRoot();
    if (root.empty())
        return {};
    std::string_view path = uri;
    // Leading slashes are stripped but a lone "/" is kept. So "/" and "/a/" end in '/' and get
    // index.html: root/index.html and root/a/index.html.
    while (path.size() > 1 && path.front() == '/')
        path.remove_prefix(1);
    static constexpr std::string_view kIndex = "index.html";
    std::string joined;
    joined.reserve(root.size() + 1 + path.size() + kIndex.size());
    joined.append(root).append(1, '/').append(path);
    if (!path.empty() && path.back() == '/')
        joined.append(kIndex);
    std::string full = normalizedPath(std::move(joined));
    // The check demands the root followed by '/'. With root "/srv/www", "/x/../../etc/passwd"
    // normalises to "/srv/etc/passwd", and a sibling such as "/srv/wwwx/f" fails the check as
    // well. Both give the empty path.
    bool belowRoot = full.size() > root.size() && full.starts_with(root) && full[root.size()] == '/';
    if (full != root && !belowRoot)
        return {};
    return full;
}

std::shared_ptr<HTTPResponse> HTTPConnection::httpResponseForURI(const std::string& uri) const
{
    auto server = m_server.lock();
    std::string path = filePathForURI(uri);
    // A path no longer than the root plus its slash would name the root itself, which is never
    // served.
    if (!server || path.empty() || path.size() <= server->normalizedDocumentRoot().size() + 1)
        return nullptr;
    // The kernel resolves the path beneath the root: a symbolic link inside the root cannot
    // lead out of it either. A running server holds the root open.
    int rootHandle = server->documentRootHandle();
    int openedRoot = -1;
    if (rootHandle < 0) {
        openedRoot = rootHandle = ::open(server->normalizedDocumentRoot().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (rootHandle < 0)
            return nullptr;
    }
    open_how how {};
    // O_NONBLOCK keeps the open from waiting on a FIFO. The fstat below then turns away anything
    // that is not a regular file.
    how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const char* relative = path.c_str() + server->normalizedDocumentRoot().size() + 1;
    int fd = int(::syscall(SYS_openat2, rootHandle, relative, &how, sizeof(how)));
    // A root opened just for this request is closed once the file is open or has failed.
    if (openedRoot >= 0)
        ::close(openedRoot);
    if (fd < 0)
        return nullptr;
    // One stat tells both what the file is and how long.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // The open descriptor and the size from fstat go to the response, which reads the file through
    // that descriptor.
    return std::make_shared<HTTPFileResponse>(std::move(path), fd, uint64_t(info.st_size));
}

std::optional<std::vector<HTTPConnection::ByteRange>> HTTPConnection::parseRangeRequest(const std::string& value, uint64_t contentLength)
{
    size_t equals = value.find('=');
    if (equals == std::string::npos || lowercasedASCII(trimmedWhitespace(value.substr(0, equals))) != "bytes")
        return std::nullopt;
    std::vector<ByteRange> ranges;
    for (auto& item : splitText(trimmedWhitespace(value.substr(equals + 1)), ',')) {
        std::string piece(trimmedWhitespace(item));
        size_t dash = piece.find('-');
        uint64_t first = 0;
        uint64_t last = 0;
        if (dash == std::string::npos) {
            // Besides "a-b", "a-" and "-n", a bare number is taken as a one-byte range.
            auto at = parseUnsigned(piece);
            if (!at)
                return std::nullopt;
            first = last = *at;
        } else if (dash == 0) {
            // With 1000 bytes, "-200" gives first 800 and last 999, that is offset 800 and length
            // 200. "-0" and a suffix longer than the body make the whole header invalid.
            auto suffix = parseUnsigned(piece.substr(1));
            if (!suffix || *suffix > contentLength || *suffix == 0)
                return std::nullopt;
            first = contentLength - *suffix;
            last = contentLength - 1;
        } else {
            auto from = parseUnsigned(piece.substr(0, dash));
            if (!from)
                return std::nullopt;
            first = *from;
            if (dash + 1 == piece.size()) {
                last = contentLength - 1;
            } else {
                auto to = parseUnsigned(piece.substr(dash + 1));
                if (!to || *to < first)
                    return std::nullopt;
                // An end past the body is clipped: "900-2000" of 1000 bytes gives offset 900 and
                // length 100.
                last = std::min(*to, contentLength - 1);
            }
        }
        // Any range starting at or past the end invalidates the whole header, and the caller then
        // sends the full body with 200.
        if (first >= contentLength)
            return std::nullopt;
        ranges.push_back({ first, last - first + 1 });
    }
    if (ranges.empty())
        return std::nullopt;
    auto sorted = ranges;
    // Overlap is tested on a sorted copy, while the ranges are returned in the client's order.
    // "0-99,50-149" overlaps and is refused.
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i].offset < sorted[i - 1].offset + sorted[i - 1].length)
            return std::nullopt;
    }
    return ranges;
}

std::string HTTPConnection::dateAsString(std::chrono::system_clock::time_point date)
{
    static constexpr const char* kDays[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static constexpr const char* kMonths[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // Every response carries the date, and it changes once a second: each thread keeps the
    // text of the last second it formatted.
    struct LastDate {
        std::time_t seconds { -1 };
        std::string text;
    };
    // One cache per thread, so no lock is needed. A call within the same second returns the cached
    // text.
    thread_local LastDate last;
    std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    if (seconds == last.seconds)
        return last.text;
    std::tm parts {};
    // gmtime_r fills the caller's struct, so threads do not share gmtime's static buffer.
    gmtime_r(&seconds, &parts);
    char text[40];
    std::snprintf(text, sizeof(text), "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday], parts.tm_mday,
        kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    last = { seconds, text };
    return last.text;
}

std::string HTTPConnection::preprocessResponse(HTTPMessage& response) const
{
    response.setHeaderField("Date", dateAsString(std::chrono::system_clock::now()));
    response.setHeaderField("Accept-Ranges", "bytes");
    return response.serialize();
}

// MARK: Writing responses

void HTTPConnection::handleResponse(std::shared_ptr<HTTPResponse> response, const std::string& method)
{
    if (!acceptReply())
        return;
    // A missing file or an empty one is answered 404, and the connection stays open for the next
    // request.
    if (!response || response->contentLength() == 0) {
        logLine("HTTP Server: Error 404 - Not Found");
        return sendErrorResponse(404, "HTTP/1.1", kTagResponseComplete);
    }
    m_httpResponse = response;
    const uint64_t contentLength = response->contentLength();
    auto request = this->request();
    std::optional<std::vector<ByteRange>> ranges;
    if (auto rangeHeader = request->headerField("Range"))
        ranges = parseRangeRequest(*rangeHeader, contentLength);
    // A missing or invalid Range yields no ranges, and the full body is sent with 200.
    m_ranges = ranges.value_or(std::vector<ByteRange> {});
    m_rangesHeaders.clear();
    m_rangesBoundary.clear();
    m_rangeIndex = 0;

    auto header = HTTPMessage::response(m_ranges.empty() ? 200 : 206);
    if (m_ranges.size() == 1) {
        header.setHeaderField("Content-Length", std::to_string(m_ranges[0].length));
        header.setHeaderField("Content-Range", rangeText(m_ranges[0], contentLength));
    } else if (m_ranges.size() > 1) {
        m_rangesBoundary = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        uint64_t total = 0;
        // The multipart Content-Length is built from exactly the strings continueRangeResponse
        // writes: each part's header, its bytes, and the closing delimiter.
        for (auto& range : m_ranges) {
            m_rangesHeaders.push_back(formatString("\r\n--%@\r\n", m_rangesBoundary)
                + formatString("Content-Range: %@\r\n\r\n", rangeText(range, contentLength)));
            total += m_rangesHeaders.back().size() + range.length;
        }
        total += formatString("\r\n--%@--\r\n", m_rangesBoundary).size();
        header.setHeaderField("Content-Length", formatString("%qu", total));
        header.setHeaderField("Content-Type", formatString("multipart/byteranges; boundary=%@", m_rangesBoundary));
    } else {
        header.setHeaderField("Content-Length", std::to_string(contentLength));
    }
    for (auto& [name, value] : response->extraHeaders())
        header.setHeaderField(name, value);

    // HEAD sends the header alone, tagged to finish the response, so the next request is read
    // after it.
    if (method == "HEAD") {
        m_socket->write(preprocessResponse(header), kHeaderWriteTimeout, kTagResponseComplete);
        return;
    }
    // The header's tag is ignored by socketDidWrite; the body chunk's tag is the one that drives
    // the next write.
    m_socket->write(preprocessResponse(header), kHeaderWriteTimeout, kTagResponseHeader);
    if (m_ranges.empty()) {
        response->setOffset(0);
        writeResponseChunk(std::min(kResponseChunkLength, contentLength), kTagFileBody);
    } else if (m_ranges.size() == 1) {
        response->setOffset(m_ranges[0].offset);
        writeResponseChunk(std::min(kResponseChunkLength, m_ranges[0].length), kTagRangeBody);
    } else {
        m_socket->write(m_rangesHeaders[0], kHeaderWriteTimeout, kTagResponseHeader);
        response->setOffset(m_ranges[0].offset);
        writeResponseChunk(std::min(kResponseChunkLength, m_ranges[0].length), kTagRangesBody);
    }
}

void HTTPConnection::writeResponseChunk(uint64_t length, long tag)
{
    auto& response = m_httpResponse;
    // With a file descriptor, the offset is advanced before the write is queued, and the socket
    // sends that byte range straight from the file. The response is passed along so it outlives
    // the write.
    if (response->fileDescriptor() >= 0) {
        uint64_t offset = response->offset();
        response->setOffset(offset + length);
        m_socket->writeFileRange(response->fileDescriptor(), offset, length, kBodyWriteTimeout, tag, response);
        return;
    }
    auto data = response->readDataOfLength(size_t(length));
    if (data.empty()) {
        // The header promised bytes that the source no longer has; the client would wait for
        // them for ever.
        logLine("HTTP Server: response source ended early; closing the connection");
        m_socket->close();
        return;
    }
    m_socket->write(std::string(data.begin(), data.end()), kBodyWriteTimeout, tag);
}

void HTTPConnection::socketDidWrite(StreamSocket&, long tag)
{
    // Without a body in flight, only kTagResponseComplete (a HEAD or a kept-alive error reply)
    // moves on to the next request.
    if (m_closed || !m_httpResponse) {
        if (!m_closed && tag == kTagResponseComplete)
            finishResponse();
        return;
    }
    auto protector = shared_from_this();
    switch (tag) {
    case kTagFileBody: {
        // The remaining count is taken from the offset, which writeResponseChunk has already
        // advanced past the bytes it queued.
        uint64_t remaining = m_httpResponse->contentLength() - std::min(m_httpResponse->offset(), m_httpResponse->contentLength());
        if (remaining == 0)
            return finishResponse();
        return writeResponseChunk(std::min(remaining, kResponseChunkLength), kTagFileBody);
    }
    case kTagRangeBody:
    case kTagRangesBody:
        return continueRangeResponse(tag);
    case kTagResponseComplete:
        return finishResponse();
    default:
        return;
    }
}

void HTTPConnection::continueRangeResponse(long tag)
{
    const ByteRange& range = m_ranges[m_rangeIndex];
    // For range i, the bytes sent are the offset minus that range's start. When none are left, one
    // range ends the response. Multiple ranges go on to the next part header, and after the last
    // one to the closing delimiter.
    uint64_t sent = m_httpResponse->offset() - range.offset;
    uint64_t left = range.length - std::min(sent, range.length);
    if (left > 0)
        return writeResponseChunk(std::min(left, kResponseChunkLength), tag);
    if (tag == kTagRangeBody)
        return finishResponse();
    if (++m_rangeIndex < m_ranges.size()) {
        m_socket->write(m_rangesHeaders[m_rangeIndex], kHeaderWriteTimeout, kTagResponseHeader);
        m_httpResponse->setOffset(m_ranges[m_rangeIndex].offset);
        return writeResponseChunk(std::min(m_ranges[m_rangeIndex].length, kResponseChunkLength), kTagRangesBody);
    }
    m_socket->write(formatString("\r\n--%@--\r\n", m_rangesBoundary), kHeaderWriteTimeout, kTagResponseComplete);
}

void HTTPConnection::finishResponse()
{
    m_httpResponse.reset();
    m_ranges.clear();
    m_rangesHeaders.clear();
    m_rangesBoundary.clear();
    m_rangeIndex = 0;
    // The response is done and the connection is kept alive, so the next request is read on the
    // same socket.
    startReadingRequest();
}

void HTTPConnection::redirectoTo(const std::string& location)
{
    if (!acceptReply())
        return;
    std::string body = formatString("<html><body>You are being <a href=\"%@\">redirected</a>.</body></html>", location);
    auto header = HTTPMessage::response(302);
    header.setHeaderField("Content-Length", formatString("%d", body.size()));
    header.setHeaderField("Content-Type", "text/html; charset=utf-8");
    header.setHeaderField("Location", location);
    // The redirect closes the connection, so a new request comes on a new connection.
    header.setHeaderField("Connection", "close");
    m_socket->write(header.serialize(), kHeaderWriteTimeout, kTagFinalResponse);
    m_socket->write(body, kBodyWriteTimeout, kTagFinalResponse);
    m_socket->closeAfterWriting();
}

void HTTPConnection::sendString(const std::string& text, const std::optional<std::string>& mimeType,
    const std::vector<std::pair<std::string, std::string>>& extraHeaders)
{
    if (!acceptReply())
        return;
    // Adds the charset to the given type, defaulting to text/plain.
    sendText(200, text, formatString("%@; charset=utf-8", mimeType.value_or("text/plain")), extraHeaders);
}

void HTTPConnection::sendText(int status, const std::string& text, const std::string& contentType,
    const std::vector<std::pair<std::string, std::string>>& extraHeaders)
{
    // Callers claim the reply through acceptReply first; this writes without checking. Every text
    // reply closes the connection after writing.
    auto header = HTTPMessage::response(status);
    header.setHeaderField("Content-Length", formatString("%d", text.size()));
    header.setHeaderField("Content-Type", contentType);
    header.setHeaderField("Cache-Control", "private, max-age=0, must-revalidate");
    header.setHeaderField("Connection", "close");
    for (const auto& [name, value] : extraHeaders)
        header.setHeaderField(name, value);
    m_socket->write(preprocessResponse(header), kHeaderWriteTimeout, kTagFinalResponse);
    m_socket->write(text, kBodyWriteTimeout, kTagFinalResponse);
    m_socket->closeAfterWriting();
}

// MARK: Error replies

void HTTPConnection::sendErrorResponse(int status, const std::string& version, long tagAfterWriting)
{
    auto header = HTTPMessage::response(status, version);
    header.setHeaderField("Content-Length", "0");
    // A client that keeps connections for reuse must not send its next request down this one.
    if (tagAfterWriting == kTagFinalResponse)
        header.setHeaderField("Connection", "close");
    m_socket->write(preprocessErrorResponse(header), kHeaderWriteTimeout, tagAfterWriting);
    if (tagAfterWriting == kTagFinalResponse)
        m_socket->closeAfterWriting();
}

void HTTPConnection::refuseRequest(int status, const std::string& line)
{
    logLine(line);
    sendErrorResponse(status, "HTTP/1.1", kTagFinalResponse);
}

void HTTPConnection::handleInvalidRequest()
{
    if (!acceptReply())
        return;
    refuseRequest(400, "HTTP Server: Error 400 - Bad Request");
}

void HTTPConnection::handleResourceNotFound()
{
    if (!acceptReply())
        return;
    logLine("HTTP Server: Error 404 - Not Found");
    sendErrorResponse(404, "HTTP/1.1", kTagResponseComplete);
}

void HTTPConnection::handleUnknownMethod(const std::string& method)
{
    if (!acceptReply())
        return;
    logFormat("HTTP Server: Error 405 - Method Not Allowed: %@", method);
    sendErrorResponse(405, "HTTP/1.1", kTagResponseComplete);
}

void HTTPConnection::handleUploadFailure(int status)
{
    if (!acceptReply())
        return;
    logFormat("HTTP Server: Error %d - the upload was not stored", status);
    sendErrorResponse(status, "HTTP/1.1", kTagResponseComplete);
}

void HTTPConnection::handleFolderGone()
{
    if (!acceptReply())
        return;
    logLine("HTTP Server: Error 410 - Gone: the named folder is no longer in the vault");
    // Answered as text and closed, with a body explaining that nothing was changed.
    sendText(410, "This folder is no longer in the vault: it was deleted or renamed. Nothing was changed.\n",
        "text/plain; charset=utf-8", {});
}

void HTTPConnection::handleVersionNotSupported(const std::string& version)
{
    if (!acceptReply())
        return;
    logFormat("HTTP Server: Error 505 - Version Not Supported: %@", version);
    sendErrorResponse(505, version, kTagResponseComplete);
}

// MARK: End of the connection

void HTTPConnection::socketDidClose(StreamSocket&)
{
    die();
}

void HTTPConnection::die()
{
    if (m_closed)
        return;
    // Marked closed first, so a second close report returns early and later callbacks on this
    // connection do nothing.
    m_closed = true;
    stopTimers();
    // Holds the connection while observers of the notification may drop their references.
    auto protector = shared_from_this();
    // A body cut short leaves no file behind; a finished upload stays for a handler that may
    // still be moving it, and goes with the connection.
    if (m_upload && !uploadedFilePath())
        discardUpload();
    NotificationCenter::defaultCenter().post("HTTPConnectionDidDie", protector);
}

void HTTPConnection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    stopTimers();
    // Clearing the delegate first means the socket's close reports nothing back. So, unlike die(),
    // no HTTPConnectionDidDie notification is posted.
    m_socket->setDelegate({});
    m_socket->close();
    if (m_upload && !uploadedFilePath())
        discardUpload();
}
