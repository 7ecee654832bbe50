#include "Pellucine/PLNXObservedFile.h"

#include "MediaLibrary/QBFile.h"

const std::vector<const char*>& PLNXObservedFile::observedKeyPaths()
{
    // "showEpisode.artworkURL" is heard as a change of the link itself and, for the linked
    // episode's artwork, as the file's own "artworkURL" (the episode announces it there).
    static const std::vector<const char*> keys { "showEpisode", "computedThumbnail", "artworkURL", "lastPosition", "tracks",
        "duration", "isSafe", "thumbnailTimeouted" };
    return keys;
}

PLNXObservedFile::~PLNXObservedFile() { release(); }

bool PLNXObservedFile::setFile(const std::shared_ptr<QBFile>& file, std::function<void()> changed)
{
    if (file == m_file)
        return false;
    release();
    m_file = file;
    if (!m_file)
        return true;
    auto shared = std::make_shared<std::function<void()>>(std::move(changed));
    for (const char* key : observedKeyPaths())
        m_observations.push_back(m_file->observeKey(key, [shared](ManagedObject&, const std::string&) { (*shared)(); }));
    m_file->willDisplay();
    return true;
}

void PLNXObservedFile::release()
{
    m_observations.clear();
    if (auto file = std::move(m_file))
        file->didHide();
}
