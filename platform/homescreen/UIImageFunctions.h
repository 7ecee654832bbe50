#pragma once

// The image functions of the home screen's UIKit stand-in. A UIImage object keeps its pixels
// and its scale (pixels per point); sizes the runtime reports are in points.

#include "platform/core/Value.h"
#include "platform/homescreen/RuntimeValue.h"

#include <QImage>
#include <optional>

// A UIImage holding `image` at `scale`; nil for a null image.
RuntimeValue makeUIImage(QImage image, double scale = 1.0);
// The image's pixels as PNG, or nullopt when `image` is no UIImage.
std::optional<Value::Data> UIImagePNGRepresentation(const RuntimeValue& image);
