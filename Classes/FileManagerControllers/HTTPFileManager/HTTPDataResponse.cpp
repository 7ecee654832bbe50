/*
 * Slices an in-memory buffer from a moving cursor.
 */
#include "HTTPDataResponse.h"

#include <algorithm>

Value::Data HTTPDataResponse::readDataOfLength(size_t length)
{
    if (m_offset >= m_data.size())
        return {};
    // Clamps to the remainder: size 10, offset 8, length 4 yields 2 bytes.
    size_t count = size_t(std::min<uint64_t>(length, m_data.size() - m_offset));
    auto begin = m_data.begin() + ptrdiff_t(m_offset);
    m_offset += count;
    return Value::Data(begin, begin + ptrdiff_t(count));
}
