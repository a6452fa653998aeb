/*
 * Moves the images embedded in a level's GLB into texture files named by a hash of their bytes, so
 * levels sharing an image share one file. moveGlbImagesOut calls rewriteGlb, which checks the
 * header and chunks and parses the JSON. It then points each image at a file from textureFile,
 * packs the remaining views into a new binary chunk, renumbers view references and writes the GLB
 * again. `textures` is shared state: textureFile appends to it or reuses an entry, and a refusal
 * truncates it back.
 */
#include "game/shared_textures.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <map>

namespace orva::game {

namespace {

using json = nlohmann::json;

constexpr uint32_t kGlbMagic = 0x46546C67; // "glTF"
constexpr uint32_t kChunkJson = 0x4E4F534A;
constexpr uint32_t kChunkBin = 0x004E4942;

// Little-endian, as GLB stores its header and chunk fields; the caller must ensure four readable
// bytes.
uint32_t readU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// FNV-1a, 64 bits: names a texture by its bytes; a clash is caught by comparing the bytes.
uint64_t contentHash(const uint8_t* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 0x100000001b3ull;
    return h;
}

bool refuse(std::string* error) {
    if (error)
        *error = "A level's scene data is not in the expected form, so its textures could not be shared.";
    return false;
}

// The file for an image's bytes: an existing one with the same bytes, or a new one appended.
std::string textureFile(const uint8_t* data, size_t size, const std::string& mime, std::vector<WebBuildFile>& textures) {
    // Any other MIME type, including the image/png default rewriteGlb supplies for a missing one,
    // gets .png.
    const char* ext = mime == "image/jpeg" ? ".jpg" : ".png";
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(contentHash(data, size)));
    // n counts clashes: the bare hash is tried first; if that path holds different bytes, "-1",
    // then "-2" and so on are appended until a free path or one with equal bytes turns up.
    for (int n = 0;; ++n) {
        const std::string path = "textures/" + std::string(hex) + (n ? "-" + std::to_string(n) : "") + ext;
        const WebBuildFile* same = nullptr;
        for (const WebBuildFile& file : textures)
            if (file.path == path)
                same = &file;
        if (!same) {
            textures.push_back(WebBuildFile{path, std::vector<uint8_t>(data, data + size)});
            return path;
        }
        // Testing size first keeps memcmp off an empty vector's data pointer.
        if (same->bytes.size() == size && (size == 0 || std::memcmp(same->bytes.data(), data, size) == 0))
            return path;
    }
}

} // namespace

namespace {

bool rewriteGlb(std::vector<uint8_t>& glb, const std::string& uriPrefix, std::vector<WebBuildFile>& textures,
                std::string* error) {
    // 1. The two chunks.
    if (glb.size() < 20 || readU32(glb.data()) != kGlbMagic || readU32(glb.data() + 8) != glb.size())
        return refuse(error);
    const size_t jsonLength = readU32(glb.data() + 12);
    // The first chunk must be the JSON one; its length is read at byte 12 and its payload starts
    // at byte 20.
    if (readU32(glb.data() + 16) != kChunkJson || 20 + jsonLength > glb.size())
        return refuse(error);
    const uint8_t* bin = nullptr;
    size_t binLength = 0;
    const size_t binAt = 20 + jsonLength;
    // The binary chunk is optional and is read only when its 8-byte chunk header fits after the
    // JSON.
    if (binAt + 8 <= glb.size()) {
        binLength = readU32(glb.data() + binAt);
        if (readU32(glb.data() + binAt + 4) != kChunkBin || binAt + 8 + binLength > glb.size())
            return refuse(error);
        bin = glb.data() + binAt + 8;
    }
    // With exceptions off, bad JSON parses to a discarded value, which is_object rejects.
    json doc = json::parse(glb.begin() + 20, glb.begin() + 20 + long(jsonLength), nullptr, false);
    if (!doc.is_object())
        return refuse(error);
    // A GLB with no images, or no binary chunk to hold them, is left unchanged and counts as
    // success.
    if (!doc.contains("images") || !bin)
        return true; // nothing to move

    try {
        json& views = doc.at("bufferViews");
        // 2. The images out; their views are marked for removal.
        std::vector<bool> removed(views.size(), false);
        for (json& image : doc["images"]) {
            if (!image.contains("bufferView"))
                continue;
            const size_t v = image["bufferView"].get<size_t>();
            const json& view = views.at(v);
            const size_t offset = view.value("byteOffset", size_t(0));
            const size_t length = view.at("byteLength").get<size_t>();
            // An image viewing another buffer or reaching past the binary chunk refuses the whole
            // GLB.
            if (view.value("buffer", 0) != 0 || offset + length > binLength)
                return refuse(error);
            const std::string mime = image.value("mimeType", std::string("image/png"));
            image.erase("bufferView");
            // textureFile may append to `textures`; a later refusal has moveGlbImagesOut drop
            // those appends.
            image["uri"] = uriPrefix + textureFile(bin + offset, length, mime, textures);
            image.erase("mimeType");
            removed[v] = true;
        }

        // 3. A new binary chunk with what remains, each region 4-byte aligned; the views
        //    renumbered. A meshopt view keeps its compressed data in buffer 0 under its extension.
        std::vector<uint8_t> newBin;
        newBin.reserve(binLength);
        // Keyed by source range, so regions with the same offset and length share one copy in the
        // new chunk.
        std::map<std::pair<size_t, size_t>, size_t> moved; // (offset, length) -> new offset
        // Copies a buffer-0 region into newBin and repoints its byteOffset; other buffers pass
        // unchanged. Example: regions of 6 then 8 bytes land at offsets 0 and 8, since 6 is padded
        // to 8.
        auto keep = [&](json& region) {
            if (region.value("buffer", 0) != 0)
                return true;
            const size_t offset = region.value("byteOffset", size_t(0));
            const size_t length = region.at("byteLength").get<size_t>();
            if (offset + length > binLength)
                return false;
            auto it = moved.find({offset, length});
            if (it == moved.end()) {
                while (newBin.size() % 4)
                    newBin.push_back(0);
                it = moved.emplace(std::make_pair(offset, length), newBin.size()).first;
                newBin.insert(newBin.end(), bin + offset, bin + offset + length);
            }
            region["byteOffset"] = it->second;
            return true;
        };
        // -1 marks a removed view, so an accessor still using an image's view makes remap fail.
        std::vector<long> renumber(views.size(), -1);
        json kept = json::array();
        for (size_t v = 0; v < views.size(); ++v) {
            if (removed[v])
                continue;
            json view = views[v];
            if (!keep(view))
                return refuse(error);
            if (view.contains("extensions") && view["extensions"].contains("EXT_meshopt_compression") &&
                !keep(view["extensions"]["EXT_meshopt_compression"]))
                return refuse(error);
            renumber[v] = long(kept.size());
            kept.push_back(std::move(view));
        }
        auto remap = [&](json& holder) {
            if (holder.is_object() && holder.contains("bufferView")) {
                // at() throws for an index past the view list, and the catch below turns that into
                // a refusal.
                const long to = renumber.at(holder["bufferView"].get<size_t>());
                if (to < 0)
                    return false;
                holder["bufferView"] = to;
            }
            return true;
        };
        if (doc.contains("accessors")) {
            for (json& accessor : doc["accessors"]) {
                if (!remap(accessor))
                    return refuse(error);
                // A sparse accessor holds two more view references of its own.
                if (accessor.contains("sparse") &&
                    (!remap(accessor["sparse"]["indices"]) || !remap(accessor["sparse"]["values"])))
                    return refuse(error);
            }
        }
        for (json& image : doc["images"])
            if (!remap(image))
                return refuse(error);
        views = std::move(kept);
        while (newBin.size() % 4)
            newBin.push_back(0);
        // .at(0) throws when there is no buffer, refusing the GLB; the length recorded is the
        // padded one.
        doc["buffers"].at(0)["byteLength"] = newBin.size();

        // 4. The GLB again.
        std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
        while (text.size() % 4)
            text += ' ';
        std::vector<uint8_t> out;
        out.reserve(28 + text.size() + newBin.size());
        putU32(out, kGlbMagic);
        putU32(out, 2);
        // 28 is the 12-byte header plus two 8-byte chunk headers.
        putU32(out, uint32_t(28 + text.size() + newBin.size()));
        putU32(out, uint32_t(text.size()));
        putU32(out, kChunkJson);
        out.insert(out.end(), text.begin(), text.end());
        putU32(out, uint32_t(newBin.size()));
        putU32(out, kChunkBin);
        out.insert(out.end(), newBin.begin(), newBin.end());
        glb = std::move(out);
    } catch (const json::exception&) {
        return refuse(error);
    }
    return true;
}

} // namespace

bool moveGlbImagesOut(std::vector<uint8_t>& glb, const std::string& uriPrefix, std::vector<WebBuildFile>& textures,
                      std::string* error) {
    // Remembered so a refused rewrite removes exactly the files it appended.
    const size_t before = textures.size();
    if (rewriteGlb(glb, uriPrefix, textures, error))
        return true;
    textures.resize(before); // a refused GLB adds no files
    return false;
}

} // namespace orva::game
