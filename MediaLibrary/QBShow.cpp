/*
 * Looks shows up through the shared library's context and reads a show's episodes from its
 * relationship.
 */
#include "MediaLibrary/QBShow.h"

#include "MediaLibrary/QBMediaLibrary.h"
#include "MediaLibrary/QBShowEpisode.h"
#include "platform/core/Log.h"
#include "platform/store/ObjectContext.h"

std::shared_ptr<QBShow> QBShow::showWithName(const std::string& name)
{
    auto context = QBMediaLibrary::sharedMediaLibrary()->managedObjectContext();
    // No context is treated as a failed fetch and logged the same way.
    auto shows = context ? context->fetch<QBShow>({ "Show", Predicate::equals("name", name) }) : std::nullopt;
    if (!shows) {
        logLine("Can't execute fetch request");
        return nullptr;
    }
    // With several shows of one name, the first the store returns wins; the fetch asks for no
    // order.
    return shows->empty() ? nullptr : shows->front();
}

std::optional<std::vector<std::shared_ptr<QBShow>>> QBShow::allShows()
{
    auto context = QBMediaLibrary::sharedMediaLibrary()->managedObjectContext();
    if (!context)
        return std::nullopt;
    // No predicate: every show, sorted by name.
    return context->fetch<QBShow>({ "Show", {}, { { "name", false } } });
}

std::vector<std::shared_ptr<QBShowEpisode>> QBShow::episodes() const
{
    return objectsOfClassForKey<QBShowEpisode>("episodes");
}

std::vector<std::shared_ptr<QBShowEpisode>> QBShow::unreadEpisodes() const
{
    auto all = episodes();
    // Filters a copy; the relationship itself is untouched.
    std::erase_if(all, [](auto& episode) { return !episode->unread(); });
    return all;
}
