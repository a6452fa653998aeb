/*
 * Owns an offscreen framebuffer: a colour attachment, which is a sampleable texture when
 * single-sampled and a multisample renderbuffer otherwise, plus an optional packed depth-stencil
 * renderbuffer. create rebuilds everything from a Desc, and ensureSize calls it only when the size
 * changes. bind routes drawing here with a matching viewport, and blitTo copies colour into
 * another framebuffer, which is how a multisampled target is resolved into a texture-backed one.
 */
#include "render/framebuffer.h"

#include "render/gl_functions.h"

namespace orva {

using namespace gl;

Framebuffer::~Framebuffer() { destroy(); }

void Framebuffer::destroy() {
    // Without the GL table loaded, no delete may be called.
    if (!glDeleteFramebuffers)
        return;
    if (colorTexture)
        glDeleteTextures(1, &colorTexture);
    if (colorRenderbuffer)
        glDeleteRenderbuffers(1, &colorRenderbuffer);
    if (depthRenderbuffer)
        glDeleteRenderbuffers(1, &depthRenderbuffer);
    if (fbo)
        glDeleteFramebuffers(1, &fbo);
    colorTexture = colorRenderbuffer = depthRenderbuffer = fbo = 0;
}

bool Framebuffer::create(const Desc& d) {
    // Freeing the previous objects first lets create be called again on a live framebuffer.
    destroy();
    desc = d;
    // Sizes below 1, such as a minimised window's 0x0, are raised to 1 before any storage is
    // allocated.
    if (desc.width < 1)
        desc.width = 1;
    if (desc.height < 1)
        desc.height = 1;
    // A sample count of 0 or 1 both mean single-sampled.
    const bool multisampled = desc.samples >= 2;
    const GLenum colorInternalFormat = desc.colorFormat == ColorFormat::R8 ? GL_R8 : GL_RGBA8;

    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);

    if (!multisampled) {
        const GLenum pixelFormat = desc.colorFormat == ColorFormat::R8 ? GL_RED : GL_RGBA;
        glGenTextures(1, &colorTexture);
        glBindTexture(GL_TEXTURE_2D, colorTexture);
        // A null data pointer allocates the storage without uploading any pixels.
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(colorInternalFormat), desc.width, desc.height, 0, pixelFormat,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    } else {
        glGenRenderbuffers(1, &colorRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer);
        // A multisample renderbuffer cannot be sampled, so this target must be blitted into a
        // single-sampled one before it is used as a texture.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc.samples, colorInternalFormat, desc.width, desc.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderbuffer);
    }

    if (desc.depth) {
        glGenRenderbuffers(1, &depthRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRenderbuffer);
        // Depth gets the same sample count as colour, which GL needs for the framebuffer to be
        // complete.
        if (multisampled)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc.samples, GL_DEPTH24_STENCIL8, desc.width,
                                             desc.height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, desc.width, desc.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
    }

    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // On an incomplete framebuffer everything is released, so fbo is 0 and the next ensureSize
    // tries again.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        destroy();
        return false;
    }
    return true;
}

bool Framebuffer::ensureSize(int width, int height) {
    // Example: an 800x600 target asked for 800x600 returns at once; asked for 801x600, it is
    // rebuilt with the same format, samples and depth.
    if (fbo != 0 && width == desc.width && height == desc.height)
        return true;
    Desc d = desc;
    d.width = width;
    d.height = height;
    return create(d);
}

void Framebuffer::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, desc.width, desc.height);
}

void Framebuffer::blitTo(const Framebuffer& destination) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination.fbo);
    // When the source is multisampled, GL resolves only between rectangles of equal size, so both
    // targets should have the same dimensions.
    glBlitFramebuffer(0, 0, desc.width, desc.height, 0, 0, destination.desc.width, destination.desc.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binding GL_FRAMEBUFFER to 0 resets both the read and the draw binding to the default
    // framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace orva
