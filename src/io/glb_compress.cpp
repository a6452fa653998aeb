/*
 * Re-encodes a GLB for a smaller download: parseGlb splits the container, mesh accessors go
 * through meshoptimizer's vertex and index codecs, every other referenced view is copied byte for
 * byte, and embedded images may be shrunk or turned into JPEG. compressGlb drives each step and
 * edits the parsed JSON in place, while `Glb::bin` points into the input vector, which must
 * outlive the call. accessorRoles picks accessors by how primitives use them, and accessorSpan and
 * encodesAs check their layout. The encode functions append streams through one Writer, which
 * collects the new buffer views in order and sizes a fallback buffer that holds no bytes. writeGlb
 * then serializes the edited JSON with the Writer's binary chunk.
 */
#include "io/glb_compress.h"

#include "io/file_utils.h"
#include "io/image.h"

#include <meshoptimizer.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

// [SECTION] GLB container
// [SECTION] Reading accessors
// [SECTION] Encoding mesh data
// [SECTION] Images
// [SECTION] compressGlb

namespace orva::io {

namespace {

using Json = nlohmann::ordered_json;

constexpr uint32_t kGlbMagic = 0x46546C67;    // "glTF"
constexpr uint32_t kChunkJson = 0x4E4F534A;   // "JSON"
constexpr uint32_t kChunkBinary = 0x004E4942; // "BIN\0"
constexpr int kComponentByte = 5120;
constexpr int kComponentUnsignedByte = 5121;
constexpr int kComponentShort = 5122;
constexpr int kComponentUnsignedShort = 5123;
constexpr int kComponentUnsignedInt = 5125;
constexpr int kComponentFloat = 5126;
constexpr int kTargetArrayBuffer = 34962;
constexpr int kTargetElementArrayBuffer = 34963;
constexpr const char* kMeshopt = "EXT_meshopt_compression";
constexpr const char* kQuantization = "KHR_mesh_quantization";

// [SECTION] GLB container

uint32_t readU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Little-endian, low byte first, matching readU32.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// `bin` does not own its bytes: it points into the vector given to parseGlb, and stays null with
// size 0 when the file has no binary chunk.
struct Glb {
    Json json;
    const uint8_t* bin = nullptr;
    size_t binSize = 0;
};

// The first 20 bytes are the 12-byte file header plus the JSON chunk's length and type; only
// version 2 is accepted.
bool parseGlb(const std::vector<uint8_t>& in, Glb& glb) {
    if (in.size() < 20 || readU32(in.data()) != kGlbMagic || readU32(in.data() + 4) != 2)
        return false;
    // The declared total is clamped to the bytes actually present, so every later bound is checked
    // against data that exists.
    const size_t total = std::min<size_t>(readU32(in.data() + 8), in.size());
    const size_t jsonLength = readU32(in.data() + 12);
    if (readU32(in.data() + 16) != kChunkJson || jsonLength > total - 20)
        return false;
    // Parsing without exceptions yields a discarded value on malformed text, which the object
    // check below rejects.
    glb.json = Json::parse(in.begin() + 20, in.begin() + 20 + std::ptrdiff_t(jsonLength), nullptr, false);
    if (!glb.json.is_object())
        return false;
    const size_t binAt = 20 + jsonLength;
    // The binary chunk is optional; its declared length is clamped to what remains after its
    // 8-byte header.
    if (binAt + 8 <= total && readU32(in.data() + binAt + 4) == kChunkBinary) {
        glb.binSize = std::min<size_t>(readU32(in.data() + binAt), total - binAt - 8);
        glb.bin = in.data() + binAt + 8;
    }
    return true;
}

// Chunks must be 4-byte aligned: the JSON is padded with spaces, the binary data with zeros, and
// the binary chunk is left out entirely when `bin` is empty.
void writeGlb(const Json& json, const std::vector<uint8_t>& bin, std::vector<uint8_t>& out) {
    std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Rounds up to a multiple of 4, e.g. 13 bytes of text become 16.
    text.resize((text.size() + 3) & ~size_t(3), ' ');
    const size_t binLength = (bin.size() + 3) & ~size_t(3);
    // For 16 bytes of JSON and 10 of binary: 20 + 16 + 8 + 12 = 56.
    const size_t total = 20 + text.size() + (binLength ? 8 + binLength : 0);
    out.clear();
    out.reserve(total);
    putU32(out, kGlbMagic);
    putU32(out, 2);
    putU32(out, uint32_t(total));
    putU32(out, uint32_t(text.size()));
    putU32(out, kChunkJson);
    out.insert(out.end(), text.begin(), text.end());
    if (binLength) {
        putU32(out, uint32_t(binLength));
        putU32(out, kChunkBinary);
        out.insert(out.end(), bin.begin(), bin.end());
        // Pads the binary chunk from bin.size() up to binLength with zeros.
        out.resize(total, 0);
    }
}

// [SECTION] Reading accessors

int componentSize(int type) {
    // Any other code yields 0, so accessorSpan sees an element size of 0 and leaves the accessor
    // alone.
    switch (type) {
    case kComponentByte:
    case kComponentUnsignedByte:
        return 1;
    case kComponentShort:
    case kComponentUnsignedShort:
        return 2;
    case kComponentUnsignedInt:
    case kComponentFloat:
        return 4;
    default:
        return 0;
    }
}

// Matrix types give 0, so such accessors are never re-encoded.
int componentCount(const std::string& type) {
    if (type == "SCALAR")
        return 1;
    if (type == "VEC2")
        return 2;
    if (type == "VEC3")
        return 3;
    if (type == "VEC4")
        return 4;
    return 0;
}

// Where an accessor's elements live in the binary chunk; `ok` is false for anything this step does
// not re-encode (sparse data, a view outside the chunk, a component type it does not read).
struct AccessorSpan {
    bool ok = false;
    const uint8_t* first = nullptr;
    size_t count = 0;
    size_t stride = 0;
    int componentType = 0;
    int components = 0;
};

// Only views of buffer 0 without extensions are read. Stride defaults to the element size, e.g. a
// float VEC3 gets 12; with 100 elements from offset 0, the last one ends at 99 * 12 + 12 = 1200,
// which must not pass the view's end.
AccessorSpan accessorSpan(const Glb& glb, const Json& accessor) {
    AccessorSpan span;
    const Json& views = glb.json["bufferViews"];
    if (!accessor.contains("bufferView") || accessor.contains("sparse") || !views.is_array())
        return span;
    const size_t viewIndex = accessor.value("bufferView", size_t(0));
    if (viewIndex >= views.size())
        return span;
    const Json& view = views[viewIndex];
    if (view.value("buffer", 0) != 0 || view.contains("extensions"))
        return span;
    span.componentType = accessor.value("componentType", 0);
    span.components = componentCount(accessor.value("type", std::string()));
    const size_t elementSize = size_t(componentSize(span.componentType)) * size_t(span.components);
    span.count = accessor.value("count", size_t(0));
    span.stride = view.value("byteStride", elementSize);
    const size_t offset = view.value("byteOffset", size_t(0)) + accessor.value("byteOffset", size_t(0));
    const size_t viewEnd = view.value("byteOffset", size_t(0)) + view.value("byteLength", size_t(0));
    // elementSize and count are tested first, so `count - 1` below is never computed from a count
    // of 0.
    if (elementSize == 0 || span.count == 0 || viewEnd > glb.binSize || span.stride < elementSize ||
        offset + (span.count - 1) * span.stride + elementSize > viewEnd)
        return span;
    span.first = glb.bin + offset;
    span.ok = true;
    return span;
}

// The accessor's floats, `width` per element (missing components are 0, non-finite values 0).
std::vector<float> readFloats(const AccessorSpan& span, int width) {
    // Reads 4 bytes per component, so the caller must have checked the type is float (encodesAs
    // does). A width above the component count leaves the extra slots 0, e.g. a fourth 0 for VEC3
    // normals.
    std::vector<float> values(span.count * size_t(width), 0.0f);
    for (size_t i = 0; i < span.count; ++i) {
        for (int c = 0; c < std::min(width, span.components); ++c) {
            float v;
            std::memcpy(&v, span.first + i * span.stride + size_t(c) * 4, 4);
            values[i * size_t(width) + size_t(c)] = std::isfinite(v) ? v : 0.0f;
        }
    }
    return values;
}

// Unsigned bytes and shorts are widened; every other type is read as 32-bit, which encodesAs
// limits to unsigned int.
std::vector<uint32_t> readIndices(const AccessorSpan& span) {
    std::vector<uint32_t> indices(span.count);
    for (size_t i = 0; i < span.count; ++i) {
        const uint8_t* p = span.first + i * span.stride;
        switch (span.componentType) {
        case kComponentUnsignedByte:
            indices[i] = p[0];
            break;
        case kComponentUnsignedShort:
            indices[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8;
            break;
        default:
            indices[i] = readU32(p);
            break;
        }
    }
    return indices;
}

// [SECTION] Encoding mesh data

enum class Role { Position, Normal, TexCoord, Indices };

// `bin` becomes buffer 0 and `views` the new bufferViews list; each add returns its view's index
// in that list. Compressed views point at buffer 1, the fallback buffer.
struct Writer {
    Json& json;
    std::vector<uint8_t> bin;  // the new binary chunk: compressed streams and untouched data
    Json views = Json::array();
    size_t fallbackLength = 0; // the decoded size of every compressed view, laid out end to end
    bool usedQuantization = false;
    bool usedMeshopt = false;

    explicit Writer(Json& j) : json(j) {}

    // Pads with zeros to a multiple of 4 and returns the offset where the next data starts.
    size_t align() {
        bin.resize((bin.size() + 3) & ~size_t(3), 0);
        return bin.size();
    }

    // Offset and length are renumbered for the new chunk; only stride, target, name and extras are
    // carried from the old view.
    size_t addRaw(const uint8_t* data, size_t size, const Json& original) {
        Json view = Json::object();
        view["buffer"] = 0;
        view["byteOffset"] = align();
        view["byteLength"] = size;
        for (const char* key : {"byteStride", "target", "name", "extras"})
            if (original.contains(key))
                view[key] = original[key];
        bin.insert(bin.end(), data, data + size);
        views.push_back(std::move(view));
        return views.size() - 1;
    }

    // `decoded` is the element data as the decoder will hand it back; the view's own offsets point
    // into the fallback buffer, which holds no bytes.
    size_t addCompressed(const void* decoded, size_t count, size_t stride, bool indices, const char* filter) {
        std::vector<uint8_t> encoded;
        if (indices) {
            // The codec takes 32-bit indices; the bound needs only an upper limit of the vertex count.
            std::vector<uint32_t> wide;
            const uint32_t* source = static_cast<const uint32_t*>(decoded);
            // A stride of 2 marks 16-bit input, widened here because the codec reads 32-bit
            // indices.
            if (stride == 2) {
                const uint16_t* narrow = static_cast<const uint16_t*>(decoded);
                wide.assign(narrow, narrow + count);
                source = wide.data();
            }
            // The vertex count is the largest index plus one, e.g. indices {0, 5, 2} give 6.
            const uint32_t vertices = count == 0 ? 0 : *std::max_element(source, source + count) + 1;
            encoded.resize(meshopt_encodeIndexBufferBound(count, vertices));
            // The bound sizes the buffer for the worst case; the second resize trims it to the
            // bytes actually written.
            encoded.resize(meshopt_encodeIndexBuffer(encoded.data(), encoded.size(), source, count));
        } else {
            encoded.resize(meshopt_encodeVertexBufferBound(count, stride));
            encoded.resize(meshopt_encodeVertexBuffer(encoded.data(), encoded.size(), decoded, count, stride));
        }
        // The extension object locates the encoded stream in buffer 0, while the view itself
        // describes the decoded layout in buffer 1.
        Json ext = Json::object();
        ext["buffer"] = 0;
        ext["byteOffset"] = align();
        ext["byteLength"] = encoded.size();
        ext["byteStride"] = stride;
        ext["count"] = count;
        ext["mode"] = indices ? "TRIANGLES" : "ATTRIBUTES";
        if (std::strcmp(filter, "NONE") != 0)
            ext["filter"] = filter;
        bin.insert(bin.end(), encoded.begin(), encoded.end());

        Json view = Json::object();
        view["buffer"] = 1;
        // Decoded views are 4-byte aligned in the fallback buffer, e.g. a running length of 6
        // places the next view at 8.
        fallbackLength = (fallbackLength + 3) & ~size_t(3);
        view["byteOffset"] = fallbackLength;
        view["byteLength"] = count * stride;
        // Index views get no byteStride, which glTF allows only on vertex views.
        if (!indices)
            view["byteStride"] = stride;
        view["target"] = indices ? kTargetElementArrayBuffer : kTargetArrayBuffer;
        view["extensions"][kMeshopt] = std::move(ext);
        fallbackLength += count * stride;
        usedMeshopt = true;
        views.push_back(std::move(view));
        return views.size() - 1;
    }
};

// Each element takes `width` floats, of which the first `components` are measured; the bounds
// start at the float extremes and narrow element by element.
void setMinMax(Json& accessor, const std::vector<float>& values, int width, int components) {
    std::vector<float> lo(size_t(components), std::numeric_limits<float>::max());
    std::vector<float> hi(size_t(components), std::numeric_limits<float>::lowest());
    for (size_t i = 0; i + size_t(width) <= values.size(); i += size_t(width))
        for (int c = 0; c < components; ++c) {
            lo[size_t(c)] = std::min(lo[size_t(c)], values[i + size_t(c)]);
            hi[size_t(c)] = std::max(hi[size_t(c)], values[i + size_t(c)]);
        }
    accessor["min"] = lo;
    accessor["max"] = hi;
}

// Positions and UVs: floats with a shared-exponent mantissa of `bits` bits (the EXPONENTIAL filter).
// min/max are recomputed from the values the decoder will produce, so bounds stay exact.
void encodeFloats(Writer& w, Json& accessor, const AccessorSpan& span, int bits) {
    // The filter stores each vertex as `width` 32-bit words with one exponent shared by its
    // components, so the stream stride is width * 4.
    const int width = span.components;
    const std::vector<float> source = readFloats(span, width);
    std::vector<uint32_t> filtered(source.size());
    meshopt_encodeFilterExp(filtered.data(), span.count, size_t(width) * 4, bits, source.data());
    const size_t view = w.addCompressed(filtered.data(), span.count, size_t(width) * 4, false, "EXPONENTIAL");
    // The new view starts at the accessor's first element, so an old byteOffset would point past
    // it.
    accessor.erase("byteOffset");
    accessor["bufferView"] = view;
    if (accessor.contains("min") || accessor.contains("max")) {
        std::vector<float> decoded(source.size());
        // The decode filter works in place, so it runs on a copy of the filtered words to give the
        // floats a loader will see.
        std::memcpy(decoded.data(), filtered.data(), filtered.size() * 4);
        meshopt_decodeFilterExp(decoded.data(), span.count, size_t(width) * 4);
        setMinMax(accessor, decoded, width, width);
    }
}

// Normals: 16-bit normalized octahedral vectors, the fourth short unused.
void encodeNormals(Writer& w, Json& accessor, const AccessorSpan& span) {
    // Width 4 gives each normal a fourth float of 0, and the octahedral filter writes 4 shorts per
    // vertex (stride 8).
    const std::vector<float> source = readFloats(span, 4);
    std::vector<int16_t> filtered(span.count * 4);
    meshopt_encodeFilterOct(filtered.data(), span.count, 8, kGlbNormalBits, source.data());
    const size_t view = w.addCompressed(filtered.data(), span.count, 8, false, "OCTAHEDRAL");
    accessor.erase("byteOffset");
    // Old float bounds would no longer describe the normalized shorts.
    accessor.erase("min");
    accessor.erase("max");
    accessor["bufferView"] = view;
    // Normalized shorts as normals require KHR_mesh_quantization, which the flag adds to the
    // required extensions.
    accessor["componentType"] = kComponentShort;
    accessor["normalized"] = true;
    w.usedQuantization = true;
}

// Indices: 16-bit when every index fits, which the index codec reads as well as 32-bit ones.
void encodeIndices(Writer& w, Json& accessor, const AccessorSpan& span) {
    const std::vector<uint32_t> indices = readIndices(span);
    const uint32_t largest = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
    size_t view;
    // The test is strict: a largest index of 65534 stays 16-bit, while 65535 switches to 32-bit.
    if (largest < 65535) {
        std::vector<uint16_t> narrow(indices.begin(), indices.end());
        view = w.addCompressed(narrow.data(), narrow.size(), 2, true, "NONE");
        accessor["componentType"] = kComponentUnsignedShort;
    } else {
        view = w.addCompressed(indices.data(), indices.size(), 4, true, "NONE");
        accessor["componentType"] = kComponentUnsignedInt;
    }
    accessor.erase("byteOffset");
    accessor["bufferView"] = view;
}

// Which accessors the mesh primitives use, and as what. An accessor used in two roles, or by a
// primitive that is not a triangle list (the index codec takes triangles only), is left alone.
std::map<size_t, Role> accessorRoles(const Json& json) {
    // `roles` is ordered by accessor index; `conflict` marks indices noted with two different
    // roles.
    std::map<size_t, Role> roles;
    std::map<size_t, bool> conflict;
    auto note = [&](const Json& index, Role role) {
        // Indices that are not unsigned JSON numbers are skipped.
        if (!index.is_number_unsigned())
            return;
        const size_t a = index.get<size_t>();
        const auto [it, added] = roles.emplace(a, role);
        if (!added && it->second != role)
            conflict[a] = true;
    };
    if (!json.contains("meshes") || !json["meshes"].is_array())
        return roles;
    for (const Json& mesh : json["meshes"]) {
        if (!mesh.contains("primitives") || !mesh["primitives"].is_array())
            continue;
        for (const Json& primitive : mesh["primitives"]) {
            // A missing mode means triangles; primitives with morph targets are skipped entirely.
            if (primitive.value("mode", 4) != 4 || primitive.contains("targets"))
                continue;
            if (primitive.contains("indices") && primitive["indices"].is_number_unsigned()) {
                const size_t a = primitive["indices"].get<size_t>();
                // An index count that is not a multiple of 3 skips the whole primitive, attributes
                // included.
                if (json["accessors"][a].value("count", size_t(0)) % 3 != 0)
                    continue;
                note(primitive["indices"], Role::Indices);
            }
            const Json& attributes = primitive.value("attributes", Json::object());
            for (auto it = attributes.begin(); it != attributes.end(); ++it) {
                if (it.key() == "POSITION")
                    note(it.value(), Role::Position);
                else if (it.key() == "NORMAL")
                    note(it.value(), Role::Normal);
                else if (it.key().rfind("TEXCOORD_", 0) == 0)
                    note(it.value(), Role::TexCoord);
            }
        }
    }
    // Removal waits until all primitives are seen, so a later matching use cannot bring a
    // conflicting accessor back.
    for (const auto& [a, bad] : conflict)
        if (bad)
            roles.erase(a);
    return roles;
}

// Normalized accessors are never re-encoded. Positions and normals need float VEC3, UVs float
// VEC2, and indices an unsigned byte, short or int scalar.
bool encodesAs(const AccessorSpan& span, Role role, const Json& accessor) {
    if (!span.ok || accessor.value("normalized", false))
        return false;
    switch (role) {
    case Role::Position:
    case Role::Normal:
        return span.componentType == kComponentFloat && span.components == 3;
    case Role::TexCoord:
        return span.componentType == kComponentFloat && span.components == 2;
    case Role::Indices:
        return span.components == 1 && span.componentType != kComponentFloat && span.componentType != kComponentByte &&
               span.componentType != kComponentShort;
    }
    return false;
}

// [SECTION] Images

// The image as it goes into the web build: halved to fit, and JPEG when it is opaque and that is
// smaller. `bytes` and `mime` are replaced only when something changed.
bool shrinkImage(std::vector<uint8_t>& bytes, std::string& mime, const GlbCompressOptions& options,
                 GlbCompressStats& stats, std::string* error) {
    // `bytes` and `mime` keep their values on every early return.
    RgbaImage image;
    if (!decodeImage(bytes.data(), bytes.size(), image, nullptr))
        return true; // not ours to judge: the image goes in as it came
    // `shrunk` records whether halveToFit changed the image, which forces a re-encode below.
    const bool shrunk = halveToFit(image, options.maxTextureSize);
    bool opaque = true;
    // Checks each alpha byte and stops at the first one below 255.
    for (size_t i = 3; i < image.pixels.size() && opaque; i += 4)
        opaque = image.pixels[i] == 255;
    std::vector<uint8_t> encoded;
    std::string encodedMime;
    // JPEG is tried for opaque images when quality is on, except for a JPEG that was not resized,
    // which is never re-encoded.
    if (opaque && options.jpegQuality > 0 && (mime != "image/jpeg" || shrunk)) {
        if (!encodeJpeg(image, options.jpegQuality, encoded)) {
            setError(error, "Could not encode a texture as JPEG.");
            return false;
        }
        encodedMime = "image/jpeg";
        // A resized image keeps its JPEG even when larger, since the original is too big to keep.
        if (!shrunk && encoded.size() >= bytes.size())
            return true; // a PNG that JPEG does not beat stays a PNG
        ++stats.imagesToJpeg;
    } else if (shrunk) {
        // A resized image that does not go to JPEG keeps its format family: a JPEG uses the set
        // quality or 85 when quality is off, anything else becomes PNG.
        if (!(mime == "image/jpeg" ? encodeJpeg(image, options.jpegQuality > 0 ? options.jpegQuality : 85, encoded)
                                   : encodePng(image, encoded))) {
            setError(error, "Could not encode a shrunk texture.");
            return false;
        }
        encodedMime = mime == "image/jpeg" ? "image/jpeg" : "image/png";
    } else {
        return true;
    }
    if (shrunk)
        ++stats.imagesShrunk;
    bytes = std::move(encoded);
    mime = encodedMime;
    return true;
}

} // namespace

// [SECTION] compressGlb

bool compressGlb(const std::vector<uint8_t>& in, const GlbCompressOptions& options, std::vector<uint8_t>& out,
                 std::string* error, GlbCompressStats* statsOut) {
    // Stats go to the caller only on success.
    Glb glb;
    if (!parseGlb(in, glb)) {
        setError(error, "The data to compress is not a GLB file.");
        return false;
    }
    GlbCompressStats stats;
    Json& json = glb.json;
    // All data must sit in the binary chunk: at most one buffer, and it may not name an external
    // file.
    if (json.contains("buffers") && (!json["buffers"].is_array() || json["buffers"].size() > 1 ||
                                     (json["buffers"].size() == 1 && json["buffers"][0].contains("uri")))) {
        setError(error, "Only a GLB whose data is all in its binary chunk can be compressed.");
        return false;
    }
    Writer w(json);
    Json emptyArray = Json::array();
    // A missing accessors list aliases a local empty array, so the loops below run over nothing.
    Json& accessors = json.contains("accessors") ? json["accessors"] : emptyArray;
    // A copy, since `json["bufferViews"]` is replaced at the end while `keep` and the image loop
    // still read old offsets.
    const Json originalViews = json.contains("bufferViews") ? json["bufferViews"] : Json::array();

    // 1. Mesh data through the codecs.
    if (options.geometry) {
        for (const auto& [index, role] : accessorRoles(json)) {
            if (index >= accessors.size())
                continue;
            Json& accessor = accessors[index];
            const AccessorSpan span = accessorSpan(glb, accessor);
            if (!encodesAs(span, role, accessor))
                continue;
            // The growth of `w.bin` during this switch is the encoded size of this accessor.
            const size_t before = w.bin.size();
            switch (role) {
            case Role::Position:
                encodeFloats(w, accessor, span, kGlbPositionBits);
                break;
            case Role::TexCoord:
                encodeFloats(w, accessor, span, kGlbUvBits);
                break;
            case Role::Normal:
                encodeNormals(w, accessor, span);
                break;
            case Role::Indices:
                encodeIndices(w, accessor, span);
                break;
            }
            // Before-size counts packed elements, not stride, e.g. 100 float VEC3 positions count
            // 1200 bytes.
            stats.meshDataBefore += span.count * size_t(componentSize(span.componentType)) * size_t(span.components);
            stats.meshDataAfter += w.bin.size() - before;
            // The mark stops step 2 from remapping the accessor's new view index, and is erased
            // there.
            accessor["__done"] = true;
        }
    }

    // 2. Everything else keeps its bytes, one new view per old view still in use.
    std::map<size_t, size_t> keptView;
    // Memoized, so a view shared by several accessors or images is copied once and they keep
    // sharing it.
    auto keep = [&](size_t old) -> size_t {
        const auto it = keptView.find(old);
        if (it != keptView.end())
            return it->second;
        const Json& view = originalViews[old];
        const size_t offset = view.value("byteOffset", size_t(0));
        const size_t length = view.value("byteLength", size_t(0));
        // A view running past the chunk is cut at its end, and one starting beyond it is copied as
        // 0 bytes.
        const size_t usable = offset <= glb.binSize ? std::min(length, glb.binSize - offset) : 0;
        const size_t added = w.addRaw(glb.bin ? glb.bin + offset : nullptr, usable, view);
        keptView.emplace(old, added);
        return added;
    };
    // Accessors with no valid bufferView are left as they are.
    for (Json& accessor : accessors) {
        if (accessor.contains("__done")) {
            accessor.erase("__done");
        } else if (accessor.contains("bufferView") && accessor["bufferView"].is_number_unsigned() &&
                   accessor["bufferView"].get<size_t>() < originalViews.size()) {
            accessor["bufferView"] = keep(accessor["bufferView"].get<size_t>());
        }
    }
    if (json.contains("images") && json["images"].is_array()) {
        for (Json& image : json["images"]) {
            if (!image.contains("bufferView") || !image["bufferView"].is_number_unsigned() ||
                image["bufferView"].get<size_t>() >= originalViews.size())
                continue;
            const Json& view = originalViews[image["bufferView"].get<size_t>()];
            const size_t offset = view.value("byteOffset", size_t(0));
            const size_t length = view.value("byteLength", size_t(0));
            // With neither texture option on, images go through `keep` like any other view.
            if (options.maxTextureSize <= 0 && options.jpegQuality <= 0) {
                image["bufferView"] = keep(image["bufferView"].get<size_t>());
                continue;
            }
            if (offset > glb.binSize || length > glb.binSize - offset)
                continue;
            std::vector<uint8_t> bytes(glb.bin + offset, glb.bin + offset + length);
            std::string mime = image.value("mimeType", std::string("image/png"));
            if (!shrinkImage(bytes, mime, options, stats, error))
                return false;
            image["mimeType"] = mime;
            // Each re-encoded image gets its own view, with no stride or target carried over.
            image["bufferView"] = w.addRaw(bytes.data(), bytes.size(), Json::object());
        }
    }

    // 3. The buffers: the binary chunk, and the fallback that only states the decoded size.
    w.align();
    // With no views, the buffers are removed as well.
    if (w.views.empty()) {
        json.erase("bufferViews");
        json.erase("buffers");
    } else {
        json["bufferViews"] = std::move(w.views);
        Json buffers = Json::array();
        Json chunk = Json::object();
        chunk["byteLength"] = w.bin.size();
        buffers.push_back(chunk);
        if (w.usedMeshopt) {
            Json fallback = Json::object();
            // Never below 4 bytes, e.g. a fallback length of 0 is written as 4.
            fallback["byteLength"] = std::max<size_t>(w.fallbackLength, 4);
            fallback["extensions"][kMeshopt]["fallback"] = true;
            buffers.push_back(fallback);
        }
        json["buffers"] = std::move(buffers);
    }
    // Adds `name` to both extensionsUsed and extensionsRequired, creating either list when absent
    // or not an array, and never twice.
    auto require = [&json](const char* name) {
        for (const char* list : {"extensionsUsed", "extensionsRequired"}) {
            Json& names = json[list];
            if (!names.is_array())
                names = Json::array();
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    };
    if (w.usedMeshopt)
        require(kMeshopt);
    if (w.usedQuantization)
        require(kQuantization);

    // The new JSON is serialized only in writeGlb, so the check uses in.size() plus 4096 in its
    // place next to the new chunk.
    if (w.bin.size() + 4096 + in.size() > std::numeric_limits<uint32_t>::max()) {
        setError(error, "The scene is too large for a GLB file (more than 4 GiB).");
        return false;
    }
    writeGlb(json, w.bin, out);
    if (statsOut)
        *statsOut = stats;
    return true;
}

} // namespace orva::io
