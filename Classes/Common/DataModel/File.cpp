/*
 * Clones a file: the shared entity fields plus type and duration.
 */
#include "Classes/Common/DataModel/File.h"

std::shared_ptr<File> File::clone() const
{
    auto copy = std::make_shared<File>();
    copy->initWithEntity(*this);
    copy->m_type = m_type;
    copy->m_duration = m_duration;
    return copy;
}
