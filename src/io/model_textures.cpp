/*
 * Turns the images a model's materials refer to into TextureData, either from bytes stored inside
 * the model or from files on disk. Embedded images are decoded directly, or first packed as PNG
 * when they are raw texels. Disk lookups try exact candidate paths first, then scan the model's
 * folder and its texture subfolders for case-insensitive or extension-swapped look-alikes. Every
 * disk read is gated by a regular-file and size check.
 */
#include "io/model_textures.h"

#include "io/file_utils.h"
#include "io/image.h"

#include <assimp/texture.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace orva::io {

namespace {

// Upper bound on each side of a raw embedded image.
constexpr unsigned kMaxTextureSize = 16384;

// The folders a model's textures usually sit in, relative to the model.
constexpr const char* kTextureSubfolders[] = {"textures", "Textures", "tex"};
// The extensions a same-stem look-alike may have.
constexpr const char* kSwappableExtensions[] = {".png", ".jpg", ".jpeg", ".tga"};

// Only A–Z change, so UTF-8 bytes above 127 pass through untouched.
std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Filesystem calls take an error_code, so a missing or unreadable path yields false instead of
// throwing. The size check runs before loadTextureFile reads anything.
bool loadsAsTexture(const std::string& candidate, std::shared_ptr<const TextureData>& out) {
    std::error_code ec;
    const std::filesystem::path p = pathFromUtf8(candidate);
    if (!std::filesystem::is_regular_file(p, ec))
        return false;
    const uintmax_t size = std::filesystem::file_size(p, ec);
    if (ec || size > kMaxTextureFileBytes)
        return false;
    out = loadTextureFile(candidate);
    return out != nullptr;
}

} // namespace

std::shared_ptr<const TextureData> textureFromEmbedded(const aiTexture& texture, std::string* error) {
    if (!texture.pcData) {
        setError(error, "the embedded image is empty");
        return nullptr;
    }
    // Height 0 marks compressed file bytes, whose length is mWidth.
    if (texture.mHeight == 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(texture.pcData);
        return textureFromEncoded(std::vector<uint8_t>(bytes, bytes + texture.mWidth), error);
    }
    // mHeight is nonzero here, so only the width can still be 0.
    if (texture.mWidth < 1 || texture.mWidth > kMaxTextureSize || texture.mHeight > kMaxTextureSize) {
        setError(error, "image size " + std::to_string(texture.mWidth) + "x" + std::to_string(texture.mHeight) +
                            " is not supported");
        return nullptr;
    }
    RgbaImage image;
    image.width = int32_t(texture.mWidth);
    image.height = int32_t(texture.mHeight);
    // Done in size_t: at the 16384 limit that is 268,435,456 texels, or about 1 GiB of RGBA. A 2x2
    // image gives 4 texels and 16 bytes.
    const size_t count = size_t(texture.mWidth) * texture.mHeight;
    image.pixels.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        // Channels are copied by name into RGBA order, whatever order aiTexel stores them in.
        const aiTexel& t = texture.pcData[i];
        uint8_t* p = &image.pixels[i * 4];
        p[0] = t.r;
        p[1] = t.g;
        p[2] = t.b;
        p[3] = t.a;
    }
    std::vector<uint8_t> png;
    if (!encodePng(image, png)) {
        setError(error, "could not convert the image to PNG");
        return nullptr;
    }
    return makeTextureData("image/png", std::move(png), image.width, image.height);
}

// For folder "m" and filePath "maps\wood.tga" this gives m/maps/wood.tga, m/wood.tga,
// m/textures/wood.tga, m/Textures/wood.tga and m/tex/wood.tga, in that order.
std::vector<std::string> textureCandidatePaths(const std::string& modelFolder, const std::string& filePath) {
    std::string path = filePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::filesystem::path folder = pathFromUtf8(modelFolder);
    const std::string name = fileName(path);

    std::vector<std::string> candidates;
    // Keeps the first occurrence only, so a path that is already bare is not tried twice.
    auto add = [&](const std::filesystem::path& p) {
        std::string s = pathToUtf8(p);
        if (!s.empty() && std::find(candidates.begin(), candidates.end(), s) == candidates.end())
            candidates.push_back(std::move(s));
    };
    if (!path.empty()) {
        const std::filesystem::path p = pathFromUtf8(path);
        add(p.is_absolute() ? p : folder / p);
    }
    if (!name.empty()) {
        const std::filesystem::path n = pathFromUtf8(name);
        add(folder / n);
        for (const char* sub : kTextureSubfolders)
            add(folder / sub / n);
    }
    return candidates;
}

std::vector<std::string> textureLookalikePaths(const std::string& modelFolder, const std::string& filePath) {
    std::string path = filePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::string name = lowerAscii(fileName(path));
    if (name.empty())
        return {};
    const std::string stem = lowerAscii(pathToUtf8(pathFromUtf8(name).stem()));
    // An empty folder becomes "." so the directory iterator has something to open.
    const std::filesystem::path base = pathFromUtf8(modelFolder.empty() ? std::string(".") : modelFolder);

    std::vector<std::filesystem::path> folders{base};
    for (const char* sub : kTextureSubfolders)
        folders.push_back(base / sub);

    std::vector<std::string> sameName, sameStem;
    for (const std::filesystem::path& folder : folders) {
        std::error_code ec;
        // A folder that does not exist sets ec, and its loop body never runs.
        std::filesystem::directory_iterator it(folder, ec);
        std::vector<std::string> folderStems;
        size_t scanned = 0;
        for (; !ec && it != std::filesystem::directory_iterator() && scanned < kMaxScannedEntries;
             it.increment(ec), ++scanned) {
            const std::string entry = pathToUtf8(it->path().filename());
            const std::string lower = lowerAscii(entry);
            // A same-name hit is not also counted as a stem match. These hits stay in directory
            // order.
            if (lower == name) {
                sameName.push_back(pathToUtf8(it->path()));
                continue;
            }
            const std::string ext = lowerAscii(pathToUtf8(it->path().extension()));
            // Only entries whose lowercased stem matches are considered; the extension must then
            // be one of the swappable ones.
            if (lowerAscii(pathToUtf8(it->path().stem())) != stem)
                continue;
            for (const char* swap : kSwappableExtensions)
                if (ext == swap)
                    folderStems.push_back(pathToUtf8(it->path()));
        }
        // Directory order is the filesystem's: sort so the same folder always gives the same pick.
        std::sort(folderStems.begin(), folderStems.end());
        sameStem.insert(sameStem.end(), folderStems.begin(), folderStems.end());
    }
    // Same-name matches from all folders come before any extension-swapped match.
    sameName.insert(sameName.end(), sameStem.begin(), sameStem.end());
    return sameName;
}

// An exact candidate always wins over a look-alike, even one found in an earlier folder.
std::shared_ptr<const TextureData> findTextureFile(const std::string& modelFolder, const std::string& filePath) {
    std::shared_ptr<const TextureData> data;
    for (const std::string& candidate : textureCandidatePaths(modelFolder, filePath))
        if (loadsAsTexture(candidate, data))
            return data;
    for (const std::string& candidate : textureLookalikePaths(modelFolder, filePath))
        if (loadsAsTexture(candidate, data))
            return data;
    return nullptr;
}

} // namespace orva::io
