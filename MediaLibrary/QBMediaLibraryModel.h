#pragma once

// The media library's schema: the entities "File", "Show", "ShowEpisode", "Label" and the
// track records, which share the family "TrackInformation" so that a file's `tracks` can hold
// both kinds. Raise `version` with every change; older store files are brought up to date
// when they open.

#include "platform/store/ObjectModel.h"

#include <memory>

class QBMediaLibraryModel {
public:
    static constexpr int version = 1;
    static std::shared_ptr<const ObjectModel> model();
};
