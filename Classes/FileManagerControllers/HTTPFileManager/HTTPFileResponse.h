#pragma once

#include "HTTPResponse.h"

#include <string>

// A file served whole or in ranges. The file is opened once when the response is made, so it
// keeps serving the same file even if the path is replaced meanwhile; a file that cannot be
// opened has a content length of 0.
class HTTPFileResponse : public HTTPResponse {
public:
    explicit HTTPFileResponse(std::string filePath);
    // Serves a file already opened for reading; the response owns the descriptor.
    HTTPFileResponse(std::string filePath, int openFileDescriptor);
    // The same for a regular file whose size the caller has just read from the descriptor.
    HTTPFileResponse(std::string filePath, int openFileDescriptor, uint64_t size);
    ~HTTPFileResponse() override;
    HTTPFileResponse(const HTTPFileResponse&) = delete;
    HTTPFileResponse& operator=(const HTTPFileResponse&) = delete;

    const std::string& filePath() const { return m_filePath; }

    uint64_t contentLength() const override { return m_contentLength; }
    uint64_t offset() const override { return m_offset; }
    void setOffset(uint64_t offset) override { m_offset = offset; }
    Value::Data readDataOfLength(size_t length) override;
    int fileDescriptor() const override { return m_fileHandle; }

private:
    std::string m_filePath;
    int m_fileHandle { -1 };
    uint64_t m_contentLength { 0 };
    uint64_t m_offset { 0 };
};
