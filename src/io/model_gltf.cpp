/*
 * Recovers from a glTF file's JSON the node extras, node cameras, KHR_lights_punctual lights and
 * base-colour KHR_texture_transform values. readGltfDetails first resets its output, then
 * readJsonText loads the JSON text, and the text is parsed without exceptions. readNodes then
 * fills the per-node map, and readTextureTransforms fills the per-material map. Every number
 * passes through finiteNumber or finiteVec, so a missing, mistyped or out-of-range value leaves
 * the field at its default instead of failing the read.
 */
#include "io/model_gltf.h"

#include "io/file_utils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace orva::io {

namespace {

using Json = nlohmann::json;

// Radians to degrees: for example, a spot outerConeAngle of 0.785398 becomes 45.
constexpr float kRadToDeg = 57.29577951308232f;

// The JSON text of a .gltf, or the first chunk of a .glb when it is the JSON chunk.
bool readJsonText(const std::string& path, std::string& text) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    if (!in)
        return false;
    char header[20];
    // A .gltf is JSON from start to end. Its size is checked against kMaxGltfJsonBytes before the
    // buffer is resized, so an oversized file is refused without being loaded.
    if (lowerExtension(path) != ".glb") {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        if (size <= 0 || size_t(size) > kMaxGltfJsonBytes)
            return false;
        in.seekg(0);
        text.resize(size_t(size));
        return bool(in.read(text.data(), size));
    }
    // A .glb opens with a 12-byte header (magic, version, total length) followed by the first
    // chunk's length and type. That makes 20 bytes, so the chunk length sits at offset 12 and the
    // type at 16. The JSON is used only when it is that first chunk.
    if (!in.read(header, sizeof(header)) || std::memcmp(header, "glTF", 4) != 0)
        return false;
    uint32_t chunkLength = 0;
    std::memcpy(&chunkLength, header + 12, 4); // little-endian, as this machine
    if (std::memcmp(header + 16, "JSON", 4) != 0 || chunkLength == 0 || chunkLength > kMaxGltfJsonBytes)
        return false;
    text.resize(chunkLength);
    return bool(in.read(text.data(), std::streamsize(chunkLength)));
}

// Leaves `out` untouched and returns false unless the key holds a finite number no larger in
// magnitude than 3.0e38. That bound is below the float maximum, so the narrowing cast cannot
// produce infinity.
bool finiteNumber(const Json& object, const char* key, float& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return false;
    const double v = it->get<double>();
    if (!std::isfinite(v) || std::abs(v) > 3.0e38)
        return false;
    out = float(v);
    return true;
}

// All or nothing: `out` is written only when every one of the `count` elements passes the
// finiteNumber checks. `count` must be at most 4, the size of the local buffer.
bool finiteVec(const Json& object, const char* key, float* out, size_t count) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->size() != count)
        return false;
    float values[4];
    for (size_t i = 0; i < count; ++i) {
        const Json& v = (*it)[i];
        if (!v.is_number() || !std::isfinite(v.get<double>()) || std::abs(v.get<double>()) > 3.0e38)
            return false;
        values[i] = float(v.get<double>());
    }
    std::copy(values, values + count, out);
    return true;
}

// Returns the element only for a non-negative integer index inside the array that names an object.
// A negative, fractional or out-of-range index gives nullptr, so callers simply skip that camera
// or light.
const Json* arrayAt(const Json& root, const char* key, const Json& index) {
    const auto list = root.find(key);
    if (list == root.end() || !list->is_array() || !index.is_number_unsigned() ||
        index.get<uint64_t>() >= list->size())
        return nullptr;
    const Json& item = (*list)[size_t(index.get<uint64_t>())];
    return item.is_object() ? &item : nullptr;
}

// Only perspective cameras count; any other camera leaves hasCamera false.
void readCamera(const Json& camera, GltfNodeInfo& info) {
    const auto perspective = camera.find("perspective");
    if (perspective == camera.end() || !perspective->is_object())
        return;
    float yfov = 0.0f;
    if (finiteNumber(*perspective, "yfov", yfov) && yfov > 0.0f)
        info.yfovDeg = yfov * kRadToDeg;
    float znear = 0.0f, zfar = 0.0f;
    if (finiteNumber(*perspective, "znear", znear) && znear > 0.0f)
        info.znear = znear;
    // znear is settled first so zfar is compared against the file's own near plane. For example,
    // znear 0.5 with zfar 0.3 keeps zfar at its default of 1000.
    if (finiteNumber(*perspective, "zfar", zfar) && zfar > info.znear)
        info.zfar = zfar;
    info.hasCamera = true;
}

void readLight(const Json& light, GltfNodeInfo& info) {
    const auto type = light.find("type");
    if (type == light.end() || !type->is_string())
        return;
    const std::string t = type->get<std::string>();
    // An unknown or missing type returns before hasLight is set, so the node gets no light.
    if (t == "directional")
        info.lightType = LightType::Directional;
    else if (t == "spot")
        info.lightType = LightType::Spot;
    else if (t == "point")
        info.lightType = LightType::Point;
    else
        return;
    float color[3];
    if (finiteVec(light, "color", color, 3))
        info.color = glm::clamp(glm::vec3(color[0], color[1], color[2]), 0.0f, 1.0f);
    float value = 0.0f;
    if (finiteNumber(light, "intensity", value) && value >= 0.0f)
        info.intensity = value;
    if (finiteNumber(light, "range", value) && value > 0.0f)
        info.range = value;
    const auto spot = light.find("spot");
    if (info.lightType == LightType::Spot && spot != light.end() && spot->is_object()) {
        info.innerConeDeg = 0.0f;
        // Cone angles arrive in radians; a spot without innerConeAngle keeps 0, glTF's own
        // default.
        info.outerConeDeg = 45.0f; // glTF's default outer cone is pi/4
        if (finiteNumber(*spot, "innerConeAngle", value) && value >= 0.0f)
            info.innerConeDeg = value * kRadToDeg;
        if (finiteNumber(*spot, "outerConeAngle", value) && value > 0.0f)
            info.outerConeDeg = value * kRadToDeg;
    }
    info.hasLight = true;
}

// Nodes refer to lights by index into the "lights" array of the root-level KHR_lights_punctual
// object. Without that object, per-node light references are ignored.
void readNodes(const Json& root, GltfDetails& out) {
    const auto nodes = root.find("nodes");
    if (nodes == root.end() || !nodes->is_array())
        return;
    const Json* lights = nullptr;
    const auto extensions = root.find("extensions");
    if (extensions != root.end() && extensions->is_object()) {
        const auto punctual = extensions->find("KHR_lights_punctual");
        if (punctual != extensions->end() && punctual->is_object())
            lights = &*punctual;
    }
    for (size_t i = 0; i < nodes->size(); ++i) {
        const Json& node = (*nodes)[i];
        if (!node.is_object())
            continue;
        const auto name = node.find("name");
        // An empty or non-string name falls back to "nodes[i]", where i is the node's position in
        // the array. For example, the third unnamed node becomes "nodes[2]".
        const std::string key = name != node.end() && name->is_string() && !name->get<std::string>().empty()
                                    ? name->get<std::string>()
                                    : "nodes[" + std::to_string(i) + "]";
        // When two nodes share a key, the first one's info is kept and later ones are skipped
        // entirely.
        if (out.nodes.count(key))
            continue;
        GltfNodeInfo info;
        const auto extras = node.find("extras");
        if (extras != node.end())
            info.extras = extras->dump(-1, ' ', false, Json::error_handler_t::replace);
        const auto camera = node.find("camera");
        if (camera != node.end())
            if (const Json* c = arrayAt(root, "cameras", *camera))
                readCamera(*c, info);
        const auto nodeExtensions = node.find("extensions");
        if (lights && nodeExtensions != node.end() && nodeExtensions->is_object()) {
            const auto use = nodeExtensions->find("KHR_lights_punctual");
            if (use != nodeExtensions->end() && use->is_object() && use->contains("light"))
                if (const Json* l = arrayAt(*lights, "lights", (*use)["light"]))
                    readLight(*l, info);
        }
        out.nodes.emplace(key, std::move(info));
    }
}

// Only materials with a non-empty string name and a transform object on their base colour texture
// are recorded. offset, scale and rotation are each optional and keep their defaults when absent.
void readTextureTransforms(const Json& root, GltfDetails& out) {
    const auto materials = root.find("materials");
    if (materials == root.end() || !materials->is_array())
        return;
    for (size_t i = 0; i < materials->size(); ++i) {
        const Json& m = (*materials)[i];
        if (!m.is_object() || !m.contains("pbrMetallicRoughness") || !m.contains("name") || !m["name"].is_string())
            continue;
        const std::string name = m["name"].get<std::string>();
        if (name.empty() || out.textureTransforms.count(name))
            continue;
        const Json& pbr = m["pbrMetallicRoughness"];
        if (!pbr.is_object() || !pbr.contains("baseColorTexture"))
            continue;
        const Json& info = pbr["baseColorTexture"];
        if (!info.is_object() || !info.contains("extensions") || !info["extensions"].is_object())
            continue;
        const auto transform = info["extensions"].find("KHR_texture_transform");
        if (transform == info["extensions"].end() || !transform->is_object())
            continue;
        GltfTextureTransform t;
        float v2[2];
        if (finiteVec(*transform, "offset", v2, 2))
            t.offset = {v2[0], v2[1]};
        if (finiteVec(*transform, "scale", v2, 2))
            t.scale = {v2[0], v2[1]};
        float rotation = 0.0f;
        if (finiteNumber(*transform, "rotation", rotation))
            t.rotationDeg = rotation * kRadToDeg;
        out.textureTransforms.emplace(name, t);
    }
}

} // namespace

// Resetting first means every false return leaves `out` empty.
bool readGltfDetails(const std::string& path, GltfDetails& out) {
    out = GltfDetails();
    std::string text;
    if (!readJsonText(path, text))
        return false;
    // The non-throwing parse turns malformed JSON into a discarded value, which is reported as
    // false.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return false;
    readNodes(root, out);
    readTextureTransforms(root, out);
    return true;
}

} // namespace orva::io
