#pragma once

#include <string_view>

#include "app/branding_files.h"
#include "editor/brand_images.h"

struct SDL_Surface;

namespace orva {

// Uploads the three branding images with mipmaps into `images`; true only when all three textures
// exist. Needs a current GL context and the loaded GL function table. Textures already in `images`
// are released first.
bool loadBrandImages(BrandImages& images);
// Deletes the textures (only while the GL function table is loaded) and empties all three images.
// Call while the GL context is current; safe to call again.
void releaseBrandImages(BrandImages& images);

// The application icon, the wordmark and the splash artwork as GL textures that release themselves.
// Missing or undecodable images are silent: their BrandImage stays empty and callers skip them.
class Branding : public BrandImages {
public:
    Branding() = default;
    ~Branding();
    Branding(const Branding&) = delete;
    Branding& operator=(const Branding&) = delete;

    // Decodes the table entry named `name` (exact match) into a new RGBA surface with bytes R, G, B, A
    // in memory order, which the caller destroys. Null for an unknown name or bytes that do not decode.
    // Needs no GL context (the window icon is made from it).
    static SDL_Surface* loadSurface(std::string_view name);

    // Uploads all three images with mipmaps; true only when all three textures exist. Needs a current
    // GL context and the loaded GL function table. Textures of an earlier load are released first.
    bool load();
    // Deletes the textures (only while the GL function table is loaded) and empties all three images.
    // Call while the GL context is current; safe to call again.
    void unload();
};

} // namespace orva
