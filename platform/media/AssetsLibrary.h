#pragma once

// The photo library. There is no photo service here: the library is a folder of albums, each
// album a folder of picture and video files (kinds by extension, see Asset). The folder is
// PhotoLibrary::rootDirectory() (QUELVARIN_PHOTO_LIBRARY, or Media/PhotoLibrary in the app
// home), the same one that album exports write into. The album "Camera Roll" is the saved-photos
// album and comes first; the others follow in name order. Hidden entries and symbolic links
// are left out.
//
// A missing or unreadable root stands for the phone refusing access: the enumeration then
// reports failure instead of albums.
//
// Enumeration is asynchronous: the folders are read in the background and the handlers run
// later on the main thread. Albums and assets stay valid while the library object lives; a
// library that goes away before its answer is ready calls nothing.

#include "platform/media/AssetsGroup.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AssetsLibrary : public std::enable_shared_from_this<AssetsLibrary> {
public:
    static constexpr const char* savedPhotosAlbumName = "Camera Roll";

    static std::shared_ptr<AssetsLibrary> create() { return std::make_shared<AssetsLibrary>(); }

    // Each album of a type in `types`, then nullptr to mark the end; or the failure handler
    // with a description, when the library cannot be read.
    using GroupHandler = std::function<void(const std::shared_ptr<AssetsGroup>& group)>;
    using FailureHandler = std::function<void(const std::string& error)>;
    void enumerateGroupsWithTypes(unsigned types, GroupHandler groupHandler, FailureHandler failureHandler);

    // The albums as the folder holds them now, in library order (any thread).
    static std::optional<std::vector<std::shared_ptr<AssetsGroup>>> readGroups(const std::string& root);
};
