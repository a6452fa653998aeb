/*
 * Turns entries of the embedded branding table into OpenGL textures or SDL surfaces.
 * decodeBrandingFile finds an entry by name and decodes it to RGBA. uploadImage makes a mipmapped
 * texture from that decoded image, and release deletes the texture and resets the image.
 * loadBrandImages releases whatever is held and then uploads the icon, the wordmark and the
 * splash. Branding reuses these functions through load and unload, and its destructor calls
 * unload.
 */
#include "app/branding.h"

#include <cstring>

#include <SDL3/SDL.h>

#include "io/image.h"
#include "render/gl_functions.h"

namespace orva {

namespace {

// Decodes the table entry named `name` to tightly packed RGBA, top row first.
bool decodeBrandingFile(std::string_view name, io::RgbaImage& image) {
    // Linear search of the table: the first entry whose name matches exactly is decoded. The
    // result is false for an unknown name, for bytes that do not decode, and for an image with
    // zero width or height.
    size_t count = 0;
    const BrandingFile* files = brandingFiles(&count);
    for (size_t i = 0; i < count; ++i) {
        if (name == files[i].name)
            return io::decodeImage(files[i].data, files[i].size, image) && image.width > 0 && image.height > 0;
    }
    return false;
}

BrandImage uploadImage(std::string_view name) {
    BrandImage result;
    io::RgbaImage image;
    // Without a loaded GL table, or without a decodable image, the result keeps texture 0, which
    // callers treat as a missing image.
    if (!gl::glGenTextures || !decodeBrandingFile(name, image))
        return result;

    // The caller's unpack alignment is saved here and restored at the end, so setting it to 1 for
    // these tightly packed rows does not leak into other uploads.
    GLint previousAlignment = 4;
    gl::glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    GLuint texture = 0;
    gl::glGenTextures(1, &texture);
    gl::glBindTexture(GL_TEXTURE_2D, texture);
    gl::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.pixels.data());
    // The minification filter below samples mipmap levels, and without them GL treats the texture
    // as incomplete.
    gl::glGenerateMipmap(GL_TEXTURE_2D);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Unbinding stops later texture calls from changing this texture.
    gl::glBindTexture(GL_TEXTURE_2D, 0);
    gl::glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);

    result.texture = texture;
    result.width = image.width;
    result.height = image.height;
    return result;
}

void release(BrandImage& image) {
    if (image.texture != 0 && gl::glDeleteTextures) {
        const GLuint texture = image.texture;
        gl::glDeleteTextures(1, &texture);
    }
    // Resetting also zeroes width and height, so a second release finds texture 0 and deletes
    // nothing.
    image = BrandImage();
}

} // namespace

bool loadBrandImages(BrandImages& images) {
    // Releasing first keeps a reload from leaking the textures of an earlier load.
    releaseBrandImages(images);
    images.icon = uploadImage("icon_256.png");
    images.wordmark = uploadImage("wordmark.png");
    images.splash = uploadImage("logo_with_text.png");
    // Partial success still keeps the textures that did load, so they are released later like the
    // others.
    return images.icon.texture != 0 && images.wordmark.texture != 0 && images.splash.texture != 0;
}

void releaseBrandImages(BrandImages& images) {
    release(images.icon);
    release(images.wordmark);
    release(images.splash);
}

Branding::~Branding() { unload(); }

SDL_Surface* Branding::loadSurface(std::string_view name) {
    io::RgbaImage image;
    if (!decodeBrandingFile(name, image))
        return nullptr;
    // RGBA32 is the format whose bytes are R, G, B, A in memory on any byte order.
    SDL_Surface* surface = SDL_CreateSurface(image.width, image.height, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return nullptr;
    // The copy goes row by row because the surface pitch can be wider than width × 4. For example,
    // a width of 3 copies 12 bytes into each pitch-sized row.
    const size_t rowBytes = size_t(image.width) * 4;
    auto* dst = static_cast<unsigned char*>(surface->pixels);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(dst + size_t(y) * size_t(surface->pitch), image.pixels.data() + size_t(y) * rowBytes, rowBytes);
    return surface;
}

// Branding is itself a BrandImages, so its three images are filled in place.
bool Branding::load() { return loadBrandImages(*this); }

void Branding::unload() { releaseBrandImages(*this); }

} // namespace orva
