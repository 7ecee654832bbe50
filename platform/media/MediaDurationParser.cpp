#include "platform/media/MediaDurationParser.h"

#include "platform/media/MediaInfoParser.h"

std::optional<double> MediaDurationParser::durationOfFile(const std::string& path, double deadlineSeconds)
{
    auto info = MediaInfoParser::parseFile(path, deadlineSeconds);
    if (!info || !info->durationMs)
        return std::nullopt;
    return double(*info->durationMs) / 1000.0;
}
