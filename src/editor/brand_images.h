#pragma once

#include <imgui.h>

namespace orva {

// One branding image as a GL texture, uploaded top row first (draw it with V = 0 at the top, which
// is ImGui's default).
struct BrandImage {
    unsigned int texture = 0; // GL texture name; 0 when the image is not loaded
    int width = 0;            // pixel size of the image
    int height = 0;

    // The largest size with the image's aspect ratio that fits a maxWidth x maxHeight box; it may be
    // larger than the image. (0, 0) when the image has no size or the box is empty.
    ImVec2 fit(float maxWidth, float maxHeight) const;
};

// The application icon, the wordmark and the splash artwork. The application uploads them (the
// editor only draws them); an image that did not load stays empty and is skipped.
struct BrandImages {
    BrandImage icon;     // "icon_256.png"
    BrandImage wordmark; // "wordmark.png"
    BrandImage splash;   // "logo_with_text.png"
};

} // namespace orva
