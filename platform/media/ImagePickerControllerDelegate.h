#pragma once

// What the camera screen reports to whoever presented it. The screen never dismisses itself.

#include "platform/ui/Image.h"

#include <memory>
#include <string>

class ImagePickerController;

// What was taken: a picture (originalImage, pixels as the sensor stored them with their
// orientation) or a recording (mediaURL, a file URL of a temporary file that lives as long as
// the picker).
struct ImagePickerMediaInfo {
    static constexpr const char* mediaTypeImage = "public.image";
    static constexpr const char* mediaTypeMovie = "public.movie";

    std::string mediaType;
    Image originalImage;
    std::string mediaURL;
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerController(const std::shared_ptr<ImagePickerController>& picker,
        const ImagePickerMediaInfo& didFinishPickingMediaWithInfo) = 0;
    virtual void imagePickerControllerDidCancel(const std::shared_ptr<ImagePickerController>& picker) = 0;
};
