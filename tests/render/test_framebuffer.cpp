/*
 * Runs Framebuffer against a live GL context that the fixture makes current before each test. Two
 * tests swap an entry in the gl function table for a wrapper that records or counts what it sees
 * in file-level globals and then forwards to the saved real function. Each of those tests puts the
 * real pointer back at its end. The other tests check which GL names a target holds after create,
 * read the pixels back after a multisample resolve, and confirm that a failed creation leaves
 * every name at zero and is tried again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gl_test_context.h"
#include "render/framebuffer.h"
#include "render/gl_functions.h"

namespace gl = orva::gl;
using orva::Framebuffer;

namespace {

class FramebufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // ensureGlContext opens the shared window on first use and makes it current on every call;
        // if it fails, the message it filled in is printed with the assertion.
        ASSERT_TRUE(orva::test::ensureGlContext(&error)) << error;
    }
};

// Records what the framebuffer asks of glTexImage2D, then passes the call on.
struct TexImageCall {
    GLint internalFormat = 0;
    GLenum format = 0;
    GLsizei width = 0, height = 0;
};
// Each call through recordingTexImage2D overwrites this, so after a create it holds only the most
// recent upload's arguments.
TexImageCall lastTexImage;
// The test saves the real function here before it installs the wrapper, because the wrapper
// forwards every call through this pointer.
PFNGLTEXIMAGE2DPROC realTexImage2D = nullptr;
void APIENTRY recordingTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                                  GLint border, GLenum format, GLenum type, const void* pixels) {
    lastTexImage = {internalFormat, format, width, height};
    realTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

// Counts calls, not names: one call that generates several names adds one.
int framebufferGens = 0;
PFNGLGENFRAMEBUFFERSPROC realGenFramebuffers = nullptr;
void APIENTRY countingGenFramebuffers(GLsizei n, GLuint* ids) {
    ++framebufferGens;
    realGenFramebuffers(n, ids);
}

} // namespace

TEST_F(FramebufferTest, SizesBelowOneBecomeOne) {
    Framebuffer fb;
    Framebuffer::Desc desc;
    desc.width = 0;
    desc.height = -5;
    ASSERT_TRUE(fb.create(desc));
    // The clamped sizes are written back into desc, and ensureSize later compares requests against
    // these stored values.
    EXPECT_EQ(fb.desc.width, 1);
    EXPECT_EQ(fb.desc.height, 1);
    EXPECT_NE(fb.fbo, 0u);
    EXPECT_NE(fb.colorTexture, 0u);
    // With the default sample count the colour attachment is a texture, not a renderbuffer, and
    // depth is on by default, so it gets a renderbuffer.
    EXPECT_EQ(fb.colorRenderbuffer, 0u);
    EXPECT_NE(fb.depthRenderbuffer, 0u);
}

TEST_F(FramebufferTest, SingleChannelTargetHasARedTexture) {
    realTexImage2D = gl::glTexImage2D;
    // The table is global and shared by every later test in the process. EXPECT is used instead of
    // ASSERT so that the restore at the end still runs when a check fails.
    gl::glTexImage2D = recordingTexImage2D;
    Framebuffer mask, color;
    Framebuffer::Desc desc;
    desc.width = 32;
    desc.height = 16;
    desc.depth = false;
    desc.colorFormat = Framebuffer::ColorFormat::R8;
    EXPECT_TRUE(mask.create(desc));
    // R8 gives a one-channel internal format uploaded with GL_RED as the pixel format.
    EXPECT_EQ(lastTexImage.internalFormat, GL_R8);
    EXPECT_EQ(lastTexImage.format, GLenum(GL_RED));
    // desc.depth = false creates no depth renderbuffer.
    EXPECT_EQ(mask.depthRenderbuffer, 0u);
    desc.colorFormat = Framebuffer::ColorFormat::Rgba8;
    EXPECT_TRUE(color.create(desc));
    EXPECT_EQ(lastTexImage.internalFormat, GL_RGBA8);
    EXPECT_EQ(lastTexImage.format, GLenum(GL_RGBA));
    gl::glTexImage2D = realTexImage2D;
}

// Clear a 4x multisampled target, resolve it into a texture target and read the result back:
// catches a blit with the wrong buffers bound or the wrong rectangle.
TEST_F(FramebufferTest, MultisampledTargetResolvesIntoTexture) {
    Framebuffer ms, resolved;
    Framebuffer::Desc desc;
    desc.width = 40;
    desc.height = 30;
    desc.samples = 4;
    ASSERT_TRUE(ms.create(desc));
    EXPECT_EQ(ms.colorTexture, 0u);
    EXPECT_NE(ms.colorRenderbuffer, 0u);
    // With 4 samples the colour attachment is a renderbuffer, so colorTexture stays 0.
    EXPECT_NE(ms.depthRenderbuffer, 0u);
    desc.samples = 1;
    // The resolve target keeps the same 40 x 30 size but is single-sampled and has no depth, so
    // the blit copies colour only.
    desc.depth = false;
    ASSERT_TRUE(resolved.create(desc));

    ms.bind();
    // In 8 bits this is red 255, green 127.5 rounded to 127 or 128, and blue 0, which is why green
    // is checked below with a tolerance of 1.
    gl::glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    gl::glClear(GL_COLOR_BUFFER_BIT);
    ms.blitTo(resolved);

    // -1 is never a framebuffer name, so the check fails if the query writes nothing.
    GLint bound = -1;
    gl::glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "blitTo leaves framebuffer 0 bound";

    // 40 x 30 pixels x 4 bytes = 4800 bytes. With a pack alignment of 1 the rows are packed
    // tightly at 160 bytes each.
    std::vector<unsigned char> pixels(40 * 30 * 4, 0);
    resolved.bind();
    gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::glReadPixels(0, 0, 40, 30, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl::glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Byte offsets 0, 2400 and 4796 are the first, a middle and the last pixel; alpha is not
    // checked.
    for (size_t i : {size_t(0), pixels.size() / 2, pixels.size() - 4}) {
        EXPECT_EQ(pixels[i + 0], 255) << "pixel byte " << i;
        EXPECT_NEAR(pixels[i + 1], 128, 1) << "pixel byte " << i;
        EXPECT_EQ(pixels[i + 2], 0) << "pixel byte " << i;
    }
    // Any GL error raised by create, the blit or the read-back shows up here.
    EXPECT_EQ(gl::glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FramebufferTest, EnsureSizeRebuildsOnlyOnChange) {
    realGenFramebuffers = gl::glGenFramebuffers;
    gl::glGenFramebuffers = countingGenFramebuffers;
    Framebuffer fb;
    // Reset after the counter is installed, so that only this test's generations are counted.
    framebufferGens = 0;
    EXPECT_TRUE(fb.ensureSize(64, 48)); // nothing exists yet: creates
    EXPECT_EQ(framebufferGens, 1);
    EXPECT_TRUE(fb.ensureSize(64, 48));
    EXPECT_EQ(framebufferGens, 1) << "same size must not touch GL";
    EXPECT_TRUE(fb.ensureSize(65, 48));
    EXPECT_EQ(framebufferGens, 2);
    EXPECT_EQ(fb.desc.width, 65);
    // A zero size is clamped to 1 x 1 when stored, so asking for zero again rebuilds.
    EXPECT_TRUE(fb.ensureSize(0, 0));
    EXPECT_TRUE(fb.ensureSize(0, 0));
    // Both 0 x 0 requests differ from the stored 1 x 1, so each one rebuilds: 2 + 2 = 4.
    EXPECT_EQ(framebufferGens, 4);
    gl::glGenFramebuffers = realGenFramebuffers;
}

// More samples than any driver offers leaves the attachment without storage: the target is
// incomplete, comes back empty, and the next ensureSize tries again instead of trusting it.
TEST_F(FramebufferTest, FailedCreationLeavesNothingAndIsRetried) {
    GLint maxSamples = 0;
    gl::glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    Framebuffer fb;
    Framebuffer::Desc desc;
    desc.width = 16;
    desc.height = 16;
    desc.samples = maxSamples + 1;
    EXPECT_FALSE(fb.create(desc));
    // glGetError returns one pending flag per call, so it is called until it reports none; later
    // checks then see only their own errors.
    while (gl::glGetError() != GL_NO_ERROR) {
    }
    // After the failure every name is zero; nothing half-built is kept.
    EXPECT_EQ(fb.fbo, 0u);
    EXPECT_EQ(fb.colorTexture, 0u);
    EXPECT_EQ(fb.colorRenderbuffer, 0u);
    EXPECT_EQ(fb.depthRenderbuffer, 0u);

    realGenFramebuffers = gl::glGenFramebuffers;
    gl::glGenFramebuffers = countingGenFramebuffers;
    framebufferGens = 0;
    // The empty target is not taken as already 16 x 16. ensureSize calls create again, which is
    // one generation, and that attempt fails again as well.
    EXPECT_FALSE(fb.ensureSize(16, 16));
    EXPECT_EQ(framebufferGens, 1);
    gl::glGenFramebuffers = realGenFramebuffers;
    // Drain the errors left by the second attempt as well.
    while (gl::glGetError() != GL_NO_ERROR) {
    }
}
