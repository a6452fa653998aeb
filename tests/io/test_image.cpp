/*
 * Tests image encoding and decoding, texture creation from encoded bytes with its size limits,
 * loading texture files, the generated checker texture and image file-name checks. Inputs are
 * built in memory: testPicture makes a picture whose colours come from pixel coordinates, encodeAs
 * writes it through stb_image_write into a byte vector, and pngHeaderOnly builds just a PNG
 * header. decoded and pixelAt read results back. decoded only flags a failure, so callers assert
 * on sizes before indexing pixels.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "io/file_utils.h"
#include "io/image.h"
#include "support/temp_dir.h"

using orva::io::decodeImage;
using orva::io::encodePng;
using orva::io::RgbaImage;
using orva::io::textureFromEncoded;

namespace {

// Tests match only this prefix. The text that follows, up to the closing parenthesis, is not
// checked.
const std::string kDamaged = "unsupported or damaged image (";

// rfind starting at position 0 can only match at index 0. The result is true exactly when text
// begins with prefix, and always true for an empty prefix.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A small picture with distinct colours in every corner, so orientation errors show.
RgbaImage testPicture(int w = 5, int h = 3) {
    // Pixel (x, y) is (40x, 90y, 255 − 10x, 255), stored row by row from the top. With the default
    // 5 × 3, pixel (4, 2) is (160, 180, 215, 255). Larger sizes wrap modulo 256 through the
    // uint8_t casts, and the 16 × 8 and 8 × 8 pictures below are only used for their sizes.
    RgbaImage image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.pixels.insert(image.pixels.end(), {uint8_t(x * 40), uint8_t(y * 90), uint8_t(255 - x * 10), 255});
    return image;
}

// Matches stb_image_write's callback signature. context is the output vector, and each chunk the
// writer produces is appended to it.
void appendTo(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

enum class Format { Bmp, Tga, Jpeg };

// Always writes four channels from image.pixels. JPEG at quality 90 is lossy, so JPEG results are
// compared by size and bytes, never by pixels.
std::vector<uint8_t> encodeAs(Format format, const RgbaImage& image) {
    std::vector<uint8_t> out;
    switch (format) {
    case Format::Bmp:
        stbi_write_bmp_to_func(appendTo, &out, image.width, image.height, 4, image.pixels.data());
        break;
    case Format::Tga:
        stbi_write_tga_to_func(appendTo, &out, image.width, image.height, 4, image.pixels.data());
        break;
    case Format::Jpeg:
        stbi_write_jpg_to_func(appendTo, &out, image.width, image.height, 4, image.pixels.data(), 90);
        break;
    }
    return out;
}

// Bitwise CRC: each byte is XORed into the low bits, then shifted out eight times. 0u − (crc & 1u)
// is all ones when the low bit is set and zero otherwise, so the constant is XORed in only on set
// bits. The result is inverted at the end.
uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    // Most significant byte first, as PNG stores lengths and sizes. For example, 13 becomes 0, 0,
    // 0, 13.
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// A PNG signature and IHDR chunk only: enough for the size probe, which never reads pixel data,
// so a 16384 x 16384 image costs 33 bytes instead of a gigabyte.
std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 13 is the IHDR data length: 4 bytes of width, 4 of height and the 5 single-byte fields.
    putBigEndian(png, 13);
    // Records where the chunk type starts, so the CRC covers the type and data (17 bytes) but not
    // the length field.
    const size_t chunk = png.size();
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    putBigEndian(png, width);
    putBigEndian(png, height);
    png.insert(png.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, adaptive filter, no interlace
    putBigEndian(png, crc32(png.data() + chunk, png.size() - chunk));
    return png;
}

// A failed decode marks the test as failed but still returns the image, possibly empty. Callers
// therefore check width before calling pixelAt.
RgbaImage decoded(const std::vector<uint8_t>& bytes) {
    RgbaImage image;
    std::string error;
    EXPECT_TRUE(decodeImage(bytes.data(), bytes.size(), image, &error)) << error;
    return image;
}

std::array<uint8_t, 4> pixelAt(const RgbaImage& image, int x, int y) {
    // Row-major RGBA with no bounds check. In a 5-wide image, (4, 2) starts at byte (2 × 5 + 4) ×
    // 4 = 56.
    const size_t i = (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
}

using Rgba = std::array<uint8_t, 4>;

} // namespace

TEST(ImageCodec, PngEncodeDecodeRoundTripKeepsPixelsAndOrientation) {
    const RgbaImage picture = testPicture();
    // Pre-filled so the test shows encodePng replaces the output rather than appending to it.
    std::vector<uint8_t> png = {1, 2, 3}; // replaced, not appended to
    ASSERT_TRUE(encodePng(picture, png));
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png[0], 0x89);
    const RgbaImage back = decoded(png);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, picture.pixels);
}

TEST(ImageCodec, EncodePngRefusesImagesItCannotRead) {
    // Three refusals: an empty image, a pixel buffer shorter than width × height × 4 (8 bytes
    // against 60), and a negative width.
    std::vector<uint8_t> out = {1};
    EXPECT_FALSE(encodePng(RgbaImage{}, out));
    // The output is emptied even when encoding is refused.
    EXPECT_TRUE(out.empty());
    RgbaImage tooFewPixels = testPicture();
    tooFewPixels.pixels.resize(8);
    EXPECT_FALSE(encodePng(tooFewPixels, out));
    RgbaImage negative = testPicture();
    negative.width = -5;
    EXPECT_FALSE(encodePng(negative, out));
}

TEST(ImageCodec, DecodeFailureLeavesTheImageAsItWas) {
    RgbaImage image = testPicture();
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    std::string error;
    // A decode failure leaves the passed image unchanged. The error starts with kDamaged and ends
    // with ')'.
    EXPECT_FALSE(decodeImage(junk.data(), junk.size(), image, &error));
    EXPECT_TRUE(startsWith(error, kDamaged)) << error;
    EXPECT_EQ(error.back(), ')');
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.pixels, testPicture().pixels);
    // Null data with zero size and no error string returns false rather than crashing.
    EXPECT_FALSE(decodeImage(nullptr, 0, image, nullptr));
}

// Grey, grey + alpha and RGB sources all come out as RGBA, grey spread over R, G and B.
TEST(ImageCodec, DecodeWidensEveryChannelCountToRgba) {
    struct Case {
        std::string file;
        std::vector<Rgba> expected;
    };
    // The lengths are given explicitly because several literals contain zero bytes. The const
    // char* constructor would stop at the first of them.
    const Case cases[] = {
        {std::string("P5\n2 1\n255\n\x10\xf0", 13), {{16, 16, 16, 255}, {240, 240, 240, 255}}},
        {std::string("P6\n1 1\n255\n\x01\x02\x03", 14), {{1, 2, 3, 255}}},
        // 16-bit samples: this once read past the decoder's buffer when converted to RGBA.
        {std::string("P6\n2 1\n65535\n\xff\xff\x00\x00\x40\x40\x00\x00\xff\xff\x00\x00", 26),
         {{255, 0, 64, 255}, {0, 255, 0, 255}}},
        {std::string("P5\n1 1\n65535\n\x80\x80", 16), {{128, 128, 128, 255}}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes(c.file.begin(), c.file.end());
        const RgbaImage image = decoded(bytes);
        // Checks the pixel count before indexing. The loop then reads row 0 only, since every case
        // is one pixel high.
        ASSERT_EQ(image.width * image.height, int(c.expected.size())) << c.file;
        for (int i = 0; i < image.width; ++i)
            EXPECT_EQ(pixelAt(image, i, 0), c.expected[size_t(i)]) << c.file << " pixel " << i;
    }
    // Grey + alpha, through TGA's writer (two channels).
    const std::vector<uint8_t> greyAlpha = {10, 200, 20, 100};
    std::vector<uint8_t> tga;
    // Two channels per pixel: the grey value is copied into R, G and B, and the second byte
    // becomes alpha.
    stbi_write_tga_to_func(appendTo, &tga, 2, 1, 2, greyAlpha.data());
    const RgbaImage image = decoded(tga);
    ASSERT_EQ(image.width, 2);
    EXPECT_EQ(pixelAt(image, 0, 0), (Rgba{10, 10, 10, 200}));
    EXPECT_EQ(pixelAt(image, 1, 0), (Rgba{20, 20, 20, 100}));
}

TEST(TextureFromEncoded, SizeLimits) {
    struct Case {
        uint32_t width, height;
        std::string error; // empty: accepted
    };
    // 16384 on a side is accepted, and 16385 on either side is refused. The error names the size
    // as width × height.
    const Case cases[] = {
        {16384, 16384, ""},
        {1, 1, ""},
        {16385, 1, "image size 16385x1 is not supported"},
        {1, 16385, "image size 1x16385 is not supported"},
        {100000, 2, "image size 100000x2 is not supported"},
    };
    for (const Case& c : cases) {
        // pngHeaderOnly is used because the size probe reads only the header, so even the largest
        // case needs no pixel data.
        std::vector<uint8_t> png = pngHeaderOnly(c.width, c.height);
        // Kept because png is moved into textureFromEncoded. An accepted PNG must come back byte
        // for byte, not re-encoded.
        const std::vector<uint8_t> original = png;
        std::string error;
        auto texture = textureFromEncoded(std::move(png), &error);
        if (c.error.empty()) {
            ASSERT_NE(texture, nullptr) << c.width << "x" << c.height << ": " << error;
            EXPECT_EQ(texture->mimeType, "image/png");
            EXPECT_EQ(texture->width, int(c.width));
            EXPECT_EQ(texture->height, int(c.height));
            EXPECT_EQ(texture->bytes, original);
            EXPECT_TRUE(error.empty());
        } else {
            EXPECT_EQ(texture, nullptr);
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST(TextureFromEncoded, JpegIsKeptWithItsOwnBytes) {
    const std::vector<uint8_t> jpeg = encodeAs(Format::Jpeg, testPicture(16, 8));
    ASSERT_GE(jpeg.size(), 3u);
    auto texture = textureFromEncoded(jpeg);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mimeType, "image/jpeg");
    // JPEG bytes are kept as they are, with their own MIME type. A new texture also gets a
    // non-zero id.
    EXPECT_EQ(texture->bytes, jpeg);
    EXPECT_EQ(texture->width, 16);
    EXPECT_EQ(texture->height, 8);
    EXPECT_NE(texture->id, 0u);
}

// Formats other than PNG and JPEG become PNG with the same pixels (BMP and TGA are lossless).
TEST(TextureFromEncoded, OtherFormatsAreConvertedToPng) {
    const RgbaImage picture = testPicture();
    for (Format format : {Format::Bmp, Format::Tga}) {
        const std::vector<uint8_t> encoded = encodeAs(format, picture);
        std::string error;
        auto texture = textureFromEncoded(encoded, &error);
        ASSERT_NE(texture, nullptr) << error;
        EXPECT_EQ(texture->mimeType, "image/png");
        // Different bytes show the input was converted. Equal decoded pixels show nothing was
        // lost, since BMP and TGA are lossless.
        EXPECT_NE(texture->bytes, encoded);
        EXPECT_EQ(texture->width, 5);
        EXPECT_EQ(texture->height, 3);
        const RgbaImage back = decoded(texture->bytes);
        EXPECT_EQ(back.pixels, picture.pixels);
    }
}

TEST(TextureFromEncoded, DamagedInputIsRefusedByTheProbe) {
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        {0xFF, 0xD8, 0xFF},                    // a JPEG start with no size: never reaches the JPEG test
        {0x89, 'P', 'N', 'G'},                 // a PNG signature alone
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W'}, // WebP is not read
    };
    for (const auto& bytes : inputs) {
        std::string error;
        // Each input is refused with a kDamaged error. This includes the empty input and the
        // headers that stop before any size.
        EXPECT_EQ(textureFromEncoded(bytes, &error), nullptr) << bytes.size() << " bytes";
        EXPECT_TRUE(startsWith(error, kDamaged)) << error;
    }
}

// A BMP header that promises more pixels than the file holds.
TEST(TextureFromEncoded, TruncatedConvertedFormatNeverCrashes) {
    std::vector<uint8_t> bmp = encodeAs(Format::Bmp, testPicture(8, 8));
    bmp.resize(bmp.size() / 2);
    std::string error;
    // Half a BMP may either be refused or produce a texture. The test only requires no crash, and
    // the kDamaged prefix when it is refused.
    auto texture = textureFromEncoded(bmp, &error);
    if (!texture) {
        EXPECT_TRUE(startsWith(error, kDamaged)) << error;
    }
}

using LoadTextureFile = orva::test::TempDirTest;

TEST_F(LoadTextureFile, ReadsAFileAndPrefixesConversionErrorsWithItsName) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(encodePng(testPicture(), png));
    const std::string good = path("picture.png");
    ASSERT_TRUE(orva::io::writeFileAtomic(good, png.data(), png.size()));
    std::string error;
    auto texture = orva::io::loadTextureFile(good, &error);
    ASSERT_NE(texture, nullptr) << error;
    // A readable PNG file comes back byte for byte with its MIME type.
    EXPECT_EQ(texture->bytes, png);
    EXPECT_EQ(texture->mimeType, "image/png");

    const std::string webp = path("photo.webp");
    // The length 16 is passed explicitly because the literal contains zero bytes.
    ASSERT_TRUE(orva::io::writeFileAtomic(webp, "RIFF\0\0\0\0WEBPVP8 ", 16));
    EXPECT_EQ(orva::io::loadTextureFile(webp, &error), nullptr);
    // Conversion errors carry the file's name, not its full path, followed by the decoder's error.
    EXPECT_TRUE(startsWith(error, "photo.webp: " + kDamaged)) << error;

    const std::string missing = path("missing.png");
    EXPECT_EQ(orva::io::loadTextureFile(missing, &error), nullptr);
    // A read failure quotes the full path and the system's message instead of the kDamaged text.
    EXPECT_EQ(error, "Could not read \"" + missing + "\": No such file or directory");
}

TEST(CheckerTexture, PixelsAndOrientationMarker) {
    // 512 pixels with 8 cells gives 64-pixel cells. Cell colour alternates with the parity of
    // cellX + cellY: (0, 0) is dark, and (64, 0) and (0, 64) are light.
    auto texture = orva::io::makeCheckerTexture(512, 8);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mimeType, "image/png");
    EXPECT_EQ(texture->width, 512);
    EXPECT_EQ(texture->height, 512);
    const RgbaImage image = decoded(texture->bytes);
    ASSERT_EQ(image.width, 512);
    const Rgba dark = {70, 70, 78, 255}, light = {200, 200, 208, 255};
    EXPECT_EQ(pixelAt(image, 0, 0), dark);
    EXPECT_EQ(pixelAt(image, 63, 0), dark);
    EXPECT_EQ(pixelAt(image, 64, 0), light);
    EXPECT_EQ(pixelAt(image, 0, 64), light);
    // The bottom-left cell (rows 448..511, columns 0..63) is a light cell marked red.
    EXPECT_EQ(pixelAt(image, 0, 511), (Rgba{220, 200, 208, 255}));
    EXPECT_EQ(pixelAt(image, 63, 448), (Rgba{220, 200, 208, 255}));
    EXPECT_EQ(pixelAt(image, 0, 447), dark);
    EXPECT_EQ(pixelAt(image, 64, 511), dark);
    EXPECT_EQ(pixelAt(image, 511, 511), dark);
}

TEST(CheckerTexture, CellsNeverShrinkBelowOnePixel) {
    // More cells than pixels: one-pixel cells, the mark on the bottom-left pixel only.
    const RgbaImage image = decoded(orva::io::makeCheckerTexture(4, 8)->bytes);
    ASSERT_EQ(image.width, 4);
    EXPECT_EQ(pixelAt(image, 0, 3), (Rgba{220, 200, 208, 255}));
    EXPECT_EQ(pixelAt(image, 1, 3), (Rgba{70, 70, 78, 255}));
    EXPECT_EQ(pixelAt(image, 0, 2), (Rgba{70, 70, 78, 255}));
    EXPECT_EQ(pixelAt(image, 1, 2), (Rgba{200, 200, 208, 255}));
    // Arguments out of range are clamped, never a crash or a null texture.
    auto tiny = orva::io::makeCheckerTexture(0, 0);
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->width, 1);
}

TEST(ImageFiles, IsImageFile) {
    struct Case {
        const char* path;
        bool expected;
    };
    // The cases show that case does not matter, only the last extension counts, a bare ".png" or
    // "png" name is refused, a trailing slash is refused, and WebP is not an image file here.
    const Case cases[] = {
        {"Photo.JPEG", true}, {"a/b/c.png", true},  {"x.jpg", true},      {"x.tga", true},     {"x.Bmp", true},
        {"x.psd", true},      {"x.gif", true},      {"x.hdr", true},      {"x.pic", true},     {"x.pnm", true},
        {"x.ppm", true},      {"x.pgm", true},      {"model.fbx", false}, {"README", false},   {".png", false},
        {"x.webp", false},    {"x.png.bak", false}, {"png", false},       {"dir.png/", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orva::io::isImageFile(c.path), c.expected) << c.path;
}
