/*
 * Keeps the whole buffer in memory with a cursor starting at zero.
 */
#pragma once

#include "HTTPResponse.h"

// A byte buffer served like a file.
class HTTPDataResponse : public HTTPResponse {
public:
    explicit HTTPDataResponse(Value::Data data)
        : m_data(std::move(data))
    {
    }

    uint64_t contentLength() const override { return m_data.size(); }
    uint64_t offset() const override { return m_offset; }
    // Unchecked: an offset at or past the end makes reads return empty.
    void setOffset(uint64_t offset) override { m_offset = offset; }
    Value::Data readDataOfLength(size_t length) override;

private:
    uint64_t m_offset { 0 };
    Value::Data m_data;
};
