/*
 * Finds or makes episodes: episodeWithShowName resolves the show by name and hands on to
 * episodeWithShow, which matches on season and episode. The setters also send change notices for
 * keys derived from the episode, on its files and its show.
 */
#include "MediaLibrary/QBShowEpisode.h"

#include "MediaLibrary/QBFile.h"
#include "MediaLibrary/QBMediaLibrary.h"
#include "MediaLibrary/QBShow.h"
#include "platform/store/ObjectContext.h"

std::shared_ptr<QBShowEpisode> QBShowEpisode::episodeWithShowName(const std::string& showName, std::optional<int> episodeNumber,
    std::optional<int> seasonNumber, bool createIfNeeded, bool* wasCreated)
{
    // Cleared first so it is false on every early return.
    if (wasCreated)
        *wasCreated = false;
    auto show = QBShow::showWithName(showName);
    if (!show) {
        if (!createIfNeeded)
            return nullptr;
        auto context = QBMediaLibrary::sharedMediaLibrary()->managedObjectContext();
        // A new show goes into the shared library's context, named after the request.
        show = context ? context->insert<QBShow>("Show") : nullptr;
        if (!show)
            return nullptr;
        show->setName(showName);
        if (wasCreated)
            *wasCreated = true;
    }
    return episodeWithShow(show, episodeNumber, seasonNumber, createIfNeeded);
}

std::shared_ptr<QBShowEpisode> QBShowEpisode::episodeWithShow(const std::shared_ptr<QBShow>& show, std::optional<int> episodeNumber,
    std::optional<int> seasonNumber, bool createIfNeeded)
{
    if (!show)
        return nullptr;
    // A match needs both numbers: with episode 3 and no season, nothing matches, and with
    // createIfNeeded each call makes another episode.
    if (episodeNumber && seasonNumber) {
        for (auto& episode : show->episodes()) {
            if (episode->seasonNumber() == *seasonNumber && episode->episodeNumber() == *episodeNumber)
                return episode;
        }
    }
    if (!createIfNeeded)
        return nullptr;
    auto context = show->managedObjectContext();
    auto episode = context ? context->insert<QBShowEpisode>("ShowEpisode") : nullptr;
    if (!episode)
        return nullptr;
    // A missing number is stored as an empty value, not the model's starting 0.
    episode->setValueForKey("seasonNumber", seasonNumber ? Value(*seasonNumber) : Value());
    episode->setValueForKey("episodeNumber", episodeNumber ? Value(*episodeNumber) : Value());
    show->addObjectForKey("episodes", episode);
    return episode;
}

std::optional<std::vector<std::shared_ptr<QBShowEpisode>>> QBShowEpisode::allEpisodes()
{
    auto context = QBMediaLibrary::sharedMediaLibrary()->managedObjectContext();
    if (!context)
        return std::nullopt;
    return context->fetch<QBShowEpisode>(
        { "ShowEpisode", Predicate::countOf("files", Predicate::Comparison::Greater, 0), { { "name", false } } });
}

void QBShowEpisode::setArtworkURL(const std::optional<std::string>& url)
{
    setValueForKey("artworkURL", url ? Value(*url) : Value());
    // Observers of a file may watch its own derived artwork or the episode's through it.
    for (auto& file : files()) {
        file->didChangeValueForKey("artworkURL");
        file->didChangeValueForKey("showEpisode.artworkURL");
    }
}

void QBShowEpisode::setUnread(bool unread)
{
    setValueForKey("unread", unread);
    // An episode with no show sends no notice.
    if (auto owner = show())
        owner->didChangeValueForKey("unreadEpisodes");
}

std::shared_ptr<QBShow> QBShowEpisode::show() const
{
    // nullptr when the relationship is unset.
    return std::dynamic_pointer_cast<QBShow>(objectForKey("show"));
}

std::vector<std::shared_ptr<QBFile>> QBShowEpisode::files() const
{
    return objectsOfClassForKey<QBFile>("files");
}
