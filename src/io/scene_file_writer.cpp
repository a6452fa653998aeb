// Writing ".orva" scene files: the document text, and the project variant that moves textures
// into the project's texture folder. Keys are written in ascending byte order by hand; the
// layout is that of the JSON library's tab-indented printer (see JsonWriter).

#include "io/file_utils.h"
#include "io/game_json.h"
#include "io/json_writer.h"
#include "io/base64.h"
#include "io/scene_file.h"
#include "version.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

// [SECTION] Numbers, vectors and members
// [SECTION] Meshes
// [SECTION] Objects, materials and textures
// [SECTION] The document
// [SECTION] Saving into a project

namespace orva::io {

namespace {

namespace fs = std::filesystem;

// [SECTION] Numbers, vectors and members

// JSON has no infinity or NaN (the printer would write null, which no float field accepts back):
// such values, which no file read produces, are written as the nearest finite float, or 0.
void writeFloat(JsonWriter& w, float f) {
    if (std::isnan(f))
        f = 0.0f;
    else if (std::isinf(f))
        f = std::copysign(std::numeric_limits<float>::max(), f);
    w.number(f);
}

// The components as consecutive elements of the array being written.
template <int N> void writeComponents(JsonWriter& w, const glm::vec<N, float>& v) {
    for (int i = 0; i < N; ++i)
        writeFloat(w, v[i]);
}

template <int N> void writeVec(JsonWriter& w, const glm::vec<N, float>& v) {
    w.beginArray();
    writeComponents(w, v);
    w.endArray();
}

// One "key": value member of the object being written.
void floatMember(JsonWriter& w, std::string_view key, float f) {
    w.key(key);
    writeFloat(w, f);
}

template <int N> void vecMember(JsonWriter& w, std::string_view key, const glm::vec<N, float>& v) {
    w.key(key);
    writeVec(w, v);
}

void stringMember(JsonWriter& w, std::string_view key, std::string_view value) {
    w.key(key);
    w.string(value);
}

// A JSON value as built by the game role and rule writers: objects keep their keys sorted.
void writeValue(JsonWriter& w, const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::object:
        w.beginObject();
        for (const auto& [key, member] : v.items()) {
            w.key(key);
            writeValue(w, member);
        }
        w.endObject();
        break;
    case nlohmann::json::value_t::array:
        w.beginArray();
        for (const nlohmann::json& element : v)
            writeValue(w, element);
        w.endArray();
        break;
    case nlohmann::json::value_t::string:
        w.string(v.get_ref<const std::string&>());
        break;
    case nlohmann::json::value_t::boolean:
        w.boolean(v.get<bool>());
        break;
    case nlohmann::json::value_t::number_integer:
        w.integer(v.get<int64_t>());
        break;
    case nlohmann::json::value_t::number_unsigned:
        w.unsignedInteger(v.get<uint64_t>());
        break;
    case nlohmann::json::value_t::number_float:
        w.number(v.get<double>());
        break;
    default:
        // Nothing the game writers make; null keeps the document valid all the same.
        w.number(std::numeric_limits<double>::quiet_NaN());
        break;
    }
}

const char* objectTypeKey(ObjectType type) {
    switch (type) {
    case ObjectType::Camera:
        return "camera";
    case ObjectType::Light:
        return "light";
    case ObjectType::SpawnPoint:
        return "spawn";
    case ObjectType::Group:
        return "group";
    default:
        return "mesh";
    }
}

const char* lightTypeKey(LightType type) {
    switch (type) {
    case LightType::Directional:
        return "directional";
    case LightType::Spot:
        return "spot";
    default:
        return "point";
    }
}

// [SECTION] Meshes

// A missing mesh is written as an empty one. Normals are written for other readers only: this
// reader recomputes them from the positions and smooth flags.
void meshToJson(JsonWriter& w, const Mesh* mesh) {
    static const Mesh kEmpty;
    const Mesh& m = mesh ? *mesh : kEmpty;
    const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

    bool anySmooth = false;
    for (const Face& f : m.faces)
        anySmooth = anySmooth || f.smooth;
    const std::vector<glm::vec3> smoothNormals = anySmooth ? m.smoothVertexNormals() : std::vector<glm::vec3>();

    w.beginObject();
    w.key("cornerNormals");
    w.beginArray();
    for (uint32_t fi = 0; fi < m.faces.size(); ++fi) {
        const Face& f = m.faces[fi];
        const glm::vec3 flat = f.smooth || f.indices.empty() ? kUp : m.faceNormal(fi);
        for (uint32_t v : f.indices)
            writeComponents(w, f.smooth ? (v < smoothNormals.size() ? smoothNormals[v] : kUp) : flat);
    }
    w.endArray();
    if (m.hasUVs()) {
        w.key("cornerUVs");
        w.beginArray();
        for (const Face& f : m.faces) {
            const bool has = f.uvs.size() == f.indices.size();
            for (size_t c = 0; c < f.indices.size(); ++c) {
                writeFloat(w, has ? f.uvs[c].x : 0.0f);
                writeFloat(w, has ? f.uvs[c].y : 0.0f);
            }
        }
        w.endArray();
    }
    w.key("faceSmooth");
    w.beginArray();
    for (const Face& f : m.faces)
        w.unsignedInteger(f.smooth ? 1 : 0);
    w.endArray();
    w.key("faceVertexCounts");
    w.beginArray();
    for (const Face& f : m.faces)
        w.unsignedInteger(f.indices.size());
    w.endArray();
    w.key("faceVertexIndices");
    w.beginArray();
    for (const Face& f : m.faces)
        for (uint32_t v : f.indices)
            w.unsignedInteger(v);
    w.endArray();
    w.key("positions");
    w.beginArray();
    for (const Vertex& v : m.vertices)
        writeComponents(w, v.position);
    w.endArray();
    w.endObject();
}

// [SECTION] Objects, materials and textures

void writeObject(JsonWriter& w, const Scene& scene, const SceneObject& o) {
    w.beginObject();
    if (o.type == ObjectType::Camera) {
        w.key("camera");
        w.beginObject();
        stringMember(w, "projection", "perspective");
        floatMember(w, "yfovDeg", o.yfovDeg);
        floatMember(w, "zfar", o.zfar);
        floatMember(w, "znear", o.znear);
        w.endObject();
    }
    // Scenery has no "game" key.
    if (o.game.type != GameRoleType::None) {
        w.key("game");
        writeValue(w, gameRoleToJson(o.game));
    }
    w.key("id");
    w.unsignedInteger(o.id);
    if (o.type == ObjectType::Light) {
        w.key("light");
        w.beginObject();
        vecMember(w, "color", o.color);
        floatMember(w, "innerConeDeg", o.innerConeDeg);
        floatMember(w, "intensity", o.intensity);
        floatMember(w, "outerConeDeg", o.outerConeDeg);
        floatMember(w, "range", o.range);
        stringMember(w, "type", lightTypeKey(o.lightType));
        w.endObject();
    }
    if (o.type == ObjectType::Mesh) {
        w.key("material");
        w.integer(o.material);
        w.key("mesh");
        meshToJson(w, o.mesh.get());
    }
    stringMember(w, "name", o.name);
    w.key("parent");
    w.unsignedInteger(scene.find(o.parent) ? o.parent : kInvalidObject);
    w.key("transform");
    w.beginObject();
    vecMember(w, "position", o.transform.position);
    vecMember(w, "rotationEulerDeg", o.transform.rotationEulerDeg);
    stringMember(w, "rotationOrder", "XYZ");
    vecMember(w, "scale", o.transform.scale);
    w.endObject();
    stringMember(w, "type", objectTypeKey(o.type));
    w.key("visible");
    w.boolean(o.visible);
    w.endObject();
}

void writeMaterial(JsonWriter& w, const Material& m, size_t textureCount) {
    const bool textured = m.baseColorTexture >= 0 && size_t(m.baseColorTexture) < textureCount;
    w.beginObject();
    vecMember(w, "baseColor", m.baseColor);
    if (textured) {
        w.key("baseColorTexture");
        w.integer(m.baseColorTexture);
    }
    floatMember(w, "metallic", m.metallic);
    // The file name of a texture an import could not find, so "Relink..." still offers it later.
    if (!m.missingTexture.empty())
        stringMember(w, "missingTexture", m.missingTexture);
    stringMember(w, "name", m.name);
    floatMember(w, "roughness", m.roughness);
    if (textured) {
        w.key("uvTransform");
        w.beginObject();
        vecMember(w, "offset", m.uvOffset);
        floatMember(w, "rotationDeg", m.uvRotationDeg);
        vecMember(w, "scale", m.uvScale);
        w.endObject();
    }
    w.endObject();
}

// `externalPath` empty: the embedded shape (or name only without data); else the external shape,
// also for a texture whose file is missing (no data, only the link it was read with).
void writeTexture(JsonWriter& w, const Texture& t, const std::string& externalPath) {
    w.beginObject();
    if (t.data && externalPath.empty()) {
        stringMember(w, "data", base64Encode(t.data->bytes));
        w.key("height");
        w.integer(t.data->height);
        stringMember(w, "mimeType", t.data->mimeType);
    }
    stringMember(w, "name", t.name);
    if (!externalPath.empty())
        stringMember(w, "path", externalPath);
    if (t.data && externalPath.empty()) {
        w.key("width");
        w.integer(t.data->width);
    }
    w.endObject();
}

// [SECTION] The document

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return std::string(buf, n);
}

// A generous estimate of the text size, so the buffer grows at most once or twice.
size_t estimateSize(const Scene& scene) {
    size_t size = 4096;
    for (const Texture& t : scene.textures)
        size += 256 + (t.data ? t.data->bytes.size() / 3 * 4 + 4 : 0);
    for (const auto& o : scene.objects) {
        size += 1024 + o->name.size();
        if (!o->mesh)
            continue;
        size_t corners = 0;
        for (const Face& f : o->mesh->faces)
            corners += f.indices.size();
        // Numbers sit 5 tabs deep: about 26 bytes per float and 10 per integer.
        size += o->mesh->vertices.size() * 3 * 26 + corners * (5 * 26 + 10) + o->mesh->faces.size() * 2 * 9;
    }
    return size;
}

std::string writeDocument(const Scene& scene, const ProjectViewState& view,
                          const std::vector<std::string>& externalPaths) {
    static const std::string kNoPath;
    std::string out;
    out.reserve(estimateSize(scene));
    JsonWriter w(out);
    w.beginObject();
    w.key("extensions");
    w.beginObject();
    w.endObject();
    stringMember(w, "format", "ORVA");
    w.key("formatVersion");
    w.beginObject();
    w.key("major");
    w.integer(1);
    w.key("minor");
    w.integer(kSceneFormatMinor);
    w.endObject();
    // Only rules that differ from the defaults, and no section when none does.
    if (const nlohmann::json rules = gameRulesToJson(scene.gameRules); !rules.empty()) {
        w.key("game");
        writeValue(w, rules);
    }
    w.key("generator");
    w.beginObject();
    stringMember(w, "application", kAppName);
    stringMember(w, "version", kAppVersion);
    w.endObject();
    w.key("materials");
    w.beginArray();
    for (const Material& m : scene.materials)
        writeMaterial(w, m, scene.textures.size());
    w.endArray();
    w.key("metadata");
    w.beginObject();
    stringMember(w, "savedUtc", utcNow());
    w.endObject();
    w.key("objects");
    w.beginArray();
    for (const auto& o : scene.objects)
        writeObject(w, scene, *o);
    w.endArray();
    w.key("textures");
    w.beginArray();
    for (size_t i = 0; i < scene.textures.size(); ++i) {
        const Texture& t = scene.textures[i];
        // A missing file's link is written as it was read, in every kind of save (project,
        // free-standing, autosave), so it survives until the texture is relinked.
        const std::string& external = !t.data ? t.path : i < externalPaths.size() ? externalPaths[i] : kNoPath;
        writeTexture(w, t, external);
    }
    w.endArray();
    w.key("units");
    w.beginObject();
    stringMember(w, "handedness", "right");
    stringMember(w, "length", "meter");
    stringMember(w, "upAxis", "+Y");
    w.endObject();
    w.key("viewport");
    w.beginObject();
    w.key("camera");
    w.beginObject();
    floatMember(w, "distance", view.distance);
    floatMember(w, "fovDeg", view.fovDeg);
    w.key("orthographic");
    w.boolean(view.orthographic);
    floatMember(w, "pitchDeg", view.pitchDeg);
    vecMember(w, "target", view.target);
    floatMember(w, "yawDeg", view.yawDeg);
    w.endObject();
    w.endObject();
    w.endObject();
    return out;
}

// [SECTION] Saving into a project

// A scene file lies in a project when its folder is named "Scenes" and the folder above holds
// an entry named "project.json" (of any kind).
bool liesInProject(const fs::path& sceneFile) {
    const fs::path folder = sceneFile.parent_path();
    if (folder.filename() != "Scenes")
        return false;
    std::error_code ec;
    return fs::exists(fs::symlink_status(folder.parent_path() / "project.json", ec));
}

} // namespace

uint64_t fnv1a64(const uint8_t* data, size_t size) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string projectTextureFileName(const std::string& name, const TextureData& data) {
    std::string base = fileStem(name);
    for (char& c : base) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!keep)
            c = '_';
    }
    if (base.empty())
        base = "Texture";
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(fnv1a64(data.bytes.data(), data.bytes.size())));
    return base + "_" + hash + (data.mimeType == "image/jpeg" ? ".jpg" : ".png");
}

std::string serializeOrvaProject(const Scene& scene, const ProjectViewState& view) {
    return writeDocument(scene, view, {});
}

bool saveOrvaProject(const std::string& path, const Scene& scene, const ProjectViewState& view, std::string* error) {
    std::vector<std::string> externalPaths;
    const fs::path file = pathFromUtf8(path);
    if (liesInProject(file)) {
        // Each texture goes to the project's texture folder first; the scene file is written
        // only when all of them were. Identical bytes give the identical name, so saving again
        // overwrites the same file.
        externalPaths.resize(scene.textures.size());
        for (size_t i = 0; i < scene.textures.size(); ++i) {
            const Texture& t = scene.textures[i];
            if (!t.data)
                continue;
            externalPaths[i] = "../Assets/Textures/" + projectTextureFileName(t.name, *t.data);
            const std::string target = pathToUtf8((file.parent_path() / pathFromUtf8(externalPaths[i])).lexically_normal());
            if (!writeFileAtomic(target, t.data->bytes.data(), t.data->bytes.size(), error))
                return false;
        }
    }
    const std::string text = writeDocument(scene, view, externalPaths);
    return writeFileAtomic(path, text.data(), text.size(), error);
}

} // namespace orva::io
