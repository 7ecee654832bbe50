/*
 * Fills the thumbnail cache lazily from the store and copies the fields a clone inherits.
 */
#include "Classes/Common/DataModel/BaseEntity.h"

#include "Classes/Common/FileManager.h"

Image BaseEntity::getThumbnail()
{
    // A null answer leaves the cache empty, so the store is asked again on the next call.
    if (m_thumbnail.isNull())
        m_thumbnail = FileManager::thumbnailForItem(shared_from_this());
    return m_thumbnail;
}

void BaseEntity::initWithEntity(const BaseEntity& other)
{
    m_name = other.m_name;
    m_path = other.m_path;
    m_parentDirectory = other.m_parentDirectory;
    m_canMove = other.m_canMove;
    m_canDelete = other.m_canDelete;
    m_canRename = false;
    m_thumbnail = Image();
}
