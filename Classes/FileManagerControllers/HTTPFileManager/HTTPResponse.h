#pragma once

// What a connection sends as the body of a reply: a source of `contentLength` bytes read from
// a movable offset, plus header fields to add. The connection reads it in chunks, so a body of
// any size is served with bounded memory, and seeks it for byte ranges.

#include "platform/core/Value.h"

#include <cstdint>
#include <map>
#include <string>

class HTTPResponse {
public:
    using HeaderFields = std::map<std::string, std::string>;

    virtual ~HTTPResponse() = default;

    virtual uint64_t contentLength() const = 0;
    virtual uint64_t offset() const = 0;
    virtual void setOffset(uint64_t offset) = 0;
    // At most `length` bytes from the offset, which advances past them; fewer (or none) when
    // the source ends or cannot be read.
    virtual Value::Data readDataOfLength(size_t length) = 0;

    // An open file behind the response, so that the connection can let the kernel send it
    // (sendfile) instead of copying it through memory; -1 when there is none.
    virtual int fileDescriptor() const { return -1; }

    const HeaderFields& extraHeaders() const { return m_extraHeaders; }
    void setExtraHeaders(HeaderFields headers) { m_extraHeaders = std::move(headers); }
    void setExtraHeader(const std::string& name, const std::string& value) { m_extraHeaders[name] = value; }

private:
    HeaderFields m_extraHeaders;
};
