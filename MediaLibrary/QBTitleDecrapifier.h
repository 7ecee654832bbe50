#pragma once

// Turns a video file's name into the title the media library shows, and recognises the
// titles of TV episodes by their season-and-episode mark ("s02e05", any letter case).

#include <optional>
#include <string>

struct QBEpisodeInfo {
    int season { 0 };
    int episode { 0 };
    // Absent when the mark starts the title; empty when only one character comes before it.
    std::optional<std::string> tvShowName;

    bool operator==(const QBEpisodeInfo&) const = default;
};

class QBTitleDecrapifier {
public:
    // Drops the release-tag words ("xvid", "h264", "dvd", "rip", "divx", "[fr]") wherever they
    // occur, in any letter case, and turns dots into spaces. Spaces are kept as they fall.
    static std::string decrapify(const std::string& title);
    static bool isTVShowEpisodeTitle(const std::string& title);
    // The first mark's numbers and the show name before it (cleaned and capitalised); nullopt
    // when there is no mark.
    static std::optional<QBEpisodeInfo> tvShowEpisodeInfoFromString(const std::optional<std::string>& title);
};
