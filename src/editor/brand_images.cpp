/*
 * Scales a branding image's pixel size to fit a box while keeping its aspect ratio.
 */
#include "editor/brand_images.h"

#include <algorithm>

namespace orva {

ImVec2 BrandImage::fit(float maxWidth, float maxHeight) const {
    if (width <= 0 || height <= 0)
        return ImVec2(0.0f, 0.0f);
    const float s = std::max(0.0f, std::min(maxWidth / float(width), maxHeight / float(height)));
    return ImVec2(float(width) * s, float(height) * s);
}

} // namespace orva
