#pragma once

namespace orva {

struct BrandImage;

struct SplashState {
    double start = -1.0; // ImGui time of the first splash frame; negative before it
    bool done = false;   // the splash has ended or is skipped (screenshot runs skip it)
};

// The start-up splash: `image` over a dark veil for 1.6 s, fading out over 0.5 s; a click, Escape,
// Enter or Space ends it at once. Nothing once it has ended or without the image.
void drawSplash(SplashState& state, const BrandImage& image);

} // namespace orva
