#include "io/model_import.h"

#include "io/child_process.h"
#include "io/file_utils.h"
#include "io/game_json.h"
#include "io/model_data.h"
#include "io/model_options.h"
#include "io/model_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace orva::io {

namespace {

// A node's extras as ORVA's own GLB export writes them: {"game": {...}} gives the object its game
// role, so roles survive a trip through any glTF tool. Other extras stay as they are.
void applyGameExtras(SceneObject& object, const std::string& extras, std::vector<std::string>& warnings) {
    if (extras.empty())
        return;
    const nlohmann::json value = nlohmann::json::parse(extras, nullptr, false);
    if (!value.is_object() || !value.contains("game"))
        return;
    object.game = gameRoleFromJson(value["game"], object.name, warnings);
}

// The reader's answer as it crosses the process boundary: a status byte, then the encoded model
// or the error sentence.
constexpr char kReadOk = 1;
constexpr char kReadFailed = 0;

// Runs in the child process, which ends right after: what it allocated is left to the exit.
void readInChild(const std::string& path, const ImportOptions& options, const ChildReport& report,
                 ChildOutput& output) {
    const auto answer = [&](char status, const std::string& text) {
        char* room = output.allocate(1 + text.size());
        if (!room)
            throw std::bad_alloc();
        room[0] = status;
        std::memcpy(room + 1, text.data(), text.size());
    };
    ModelData model;
    std::string error;
    const ModelReadProgress progress = [&](ImportPhase phase, float fraction) { report(uint8_t(phase), fraction); };
    if (!readModel(path, model, &error, progress, ReaderMemory::LeftToExit)) {
        answer(kReadFailed, error);
        return;
    }
    report(uint8_t(ImportPhase::Converting), -1.0f);
    applyImportOptions(model, options, fileStem(path));
    const size_t size = encodedModelDataSize(model);
    char* room = output.allocate(1 + size);
    if (!room) {
        answer(kReadFailed, "Could not read " + fileName(path) + ": not enough memory.");
        return;
    }
    room[0] = kReadOk;
    encodeModelData(model, room + 1);
}

// Everything added here is appended (objects, materials, textures) and no existing object
// changes, so undoing a failed addition is cutting the lists back.
class SceneMark {
public:
    explicit SceneMark(const Scene& scene)
        : objects_(scene.objects.size()), materials_(scene.materials.size()), textures_(scene.textures.size()),
          nextId_(scene.nextId) {}
    void restore(Scene& scene) const {
        scene.objects.resize(objects_);
        scene.materials.resize(materials_);
        scene.textures.resize(textures_);
        scene.nextId = nextId_;
    }

private:
    size_t objects_, materials_, textures_;
    uint32_t nextId_;
};

// Adds the model's objects in order under one group named `stem`; materials and textures join
// the scene when an object first uses them, so their indices come out as if each had been
// converted on first use.
bool addToScene(Scene& scene, ModelData& model, const std::string& stem, ImportResult& result) {
    std::vector<int32_t> materialIndex(model.materials.size(), -1);
    std::vector<int32_t> textureIndex(model.textures.size(), -1);
    std::vector<uint32_t> objectIds;
    objectIds.reserve(model.objects.size());
    // At the origin, so the model's own placements become the objects' local ones.
    const SceneObject* group = scene.createObject(ObjectType::Group, stem.empty() ? std::string("Model") : stem);
    if (!group)
        return false;
    result.groupId = group->id;

    for (ModelObject& part : model.objects) {
        if (part.type != ObjectType::Mesh) {
            SceneObject* object = scene.createObject(part.type, importedObjectName(part.name, stem));
            if (!object)
                return false;
            object->yfovDeg = part.yfovDeg;
            object->znear = part.znear;
            object->zfar = part.zfar;
            object->lightType = part.lightType;
            object->color = part.color;
            object->intensity = part.intensity;
            object->range = part.range;
            object->innerConeDeg = part.innerConeDeg;
            object->outerConeDeg = part.outerConeDeg;
            object->visible = part.visible;
            const uint32_t id = object->id;
            scene.setParent(id, part.parent >= 0 ? objectIds[size_t(part.parent)] : result.groupId, false);
            scene.setWorldMatrix(id, part.world);
            objectIds.push_back(id);
            applyGameExtras(*object, part.extras, model.warnings);
            result.objectExtras.push_back(std::move(part.extras));
            continue;
        }
        int32_t material = -1;
        if (part.material < 0) {
            material = scene.ensureDefaultMaterial();
        } else if (materialIndex[size_t(part.material)] >= 0) {
            material = materialIndex[size_t(part.material)];
        } else {
            Material m = model.materials[size_t(part.material)];
            if (m.baseColorTexture >= 0) {
                int32_t& t = textureIndex[size_t(m.baseColorTexture)];
                if (t < 0) {
                    t = scene.addTexture(model.textures[size_t(m.baseColorTexture)]);
                    ++result.textureCount;
                }
                m.baseColorTexture = t;
            }
            if (!m.missingTexture.empty() && std::find(result.missingTextures.begin(), result.missingTextures.end(),
                                                       m.missingTexture) == result.missingTextures.end())
                result.missingTextures.push_back(m.missingTexture);
            scene.materials.push_back(std::move(m));
            material = int32_t(scene.materials.size() - 1);
            materialIndex[size_t(part.material)] = material;
            ++result.materialCount;
        }

        SceneObject* object = scene.createObject(ObjectType::Mesh, importedObjectName(part.name, stem));
        if (!object)
            return false;
        if (part.editorMesh)
            object->mesh = std::move(part.editorMesh);
        else
            object->mesh = std::make_shared<Mesh>(part.mesh.toMesh());
        part.mesh = ModelMesh(); // no longer needed: free it while the rest is built
        result.vertexCount += object->mesh->vertices.size();
        result.faceCount += object->mesh->faces.size();
        object->material = material;
        object->visible = part.visible;
        const uint32_t id = object->id;
        const uint32_t parent = part.parent >= 0 ? objectIds[size_t(part.parent)] : result.groupId;
        scene.setParent(id, parent, false);
        scene.setWorldMatrix(id, part.world);
        objectIds.push_back(id);
        applyGameExtras(*object, part.extras, model.warnings);
        result.objectExtras.push_back(std::move(part.extras));
        ++result.meshObjectCount;
    }
    result.objectIds = std::move(objectIds);
    result.warnings = std::move(model.warnings);
    result.readerMessages = std::move(model.readerMessages);
    return true;
}

} // namespace

const char* importPhaseName(ImportPhase phase) {
    switch (phase) {
    case ImportPhase::Reading:
        return "reading";
    case ImportPhase::Converting:
        return "converting";
    case ImportPhase::Textures:
        return "textures";
    }
    return "reading";
}

std::string importSummary(const ImportResult& result) {
    const auto counted = [](size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string text = counted(result.objectIds.size(), "object", "objects") + ", " +
                       counted(size_t(std::max(result.materialCount, 0)), "material", "materials");
    if (!result.missingTextures.empty()) {
        text += ", " + counted(result.missingTextures.size(), "texture", "textures") + " missing: ";
        for (size_t i = 0; i < result.missingTextures.size(); ++i)
            text += (i ? ", " : "") + result.missingTextures[i];
    }
    return text;
}

std::string importedObjectName(const std::string& name, const std::string& fileStem) {
    // A word, a bracketed index, then anything (a part's suffix): how the glTF reader names what
    // the file left unnamed.
    size_t open = 0;
    while (open < name.size() && ((name[open] >= 'a' && name[open] <= 'z') || (name[open] >= 'A' && name[open] <= 'Z')))
        ++open;
    if (open == 0 || open >= name.size() || name[open] != '[')
        return name;
    size_t close = open + 1;
    while (close < name.size() && name[close] >= '0' && name[close] <= '9')
        ++close;
    if (close == open + 1 || close >= name.size() || name[close] != ']')
        return name;
    const std::string base = fileStem.empty() ? std::string("Model") : fileStem;
    return base + " " + name.substr(open + 1, close - open - 1) + name.substr(close + 1);
}

bool isImportableModel(const std::string& path) {
    const std::string ext = lowerExtension(path);
    for (const char* known : kModelExtensions)
        if (ext == known)
            return true;
    return false;
}

bool importModel(Scene& scene, const std::string& path, ImportResult* result, std::string* error,
                 const ImportOptions& options, const ImportProgress& progress) {
    if (!isImportableModel(path)) {
        setError(error, "Unsupported file type (expected .fbx, .obj, .gltf, .glb, .dae, .ply, .stl or .3ds): " + path);
        return false;
    }
    const std::string name = fileName(path);
    // A file that cannot be opened at all gets the system's reason ("Permission denied"), which
    // the model reader's own message would not give.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, fileError("read", path, errno));
        return false;
    }
    ::close(fd);

    ChildBytes bytes;
    std::string failure;
    ChildProcessLimits limits;
    limits.arena = true; // the reader keeps nearly everything it allocates until it exits
    bool cancelled = false;
    if (progress)
        limits.progress = [&](uint8_t phase, float fraction) {
            cancelled = !progress(phase <= uint8_t(ImportPhase::Textures) ? ImportPhase(phase) : ImportPhase::Reading,
                                  fraction);
            return !cancelled;
        };
    const ChildWork work = [&](const ChildReport& report, ChildOutput& output) {
        readInChild(path, options, report, output);
    };
    if (!runInChildProcess(work, bytes, &failure, limits)) {
        if (cancelled) {
            setError(error, "Import cancelled.");
            return false;
        }
        setError(error, "Could not read " + name + ": the model reader " + failure + "; the file may be damaged.");
        return false;
    }
    if (!bytes.empty() && bytes.data()[0] == kReadFailed) {
        setError(error, std::string(bytes.data() + 1, bytes.size() - 1));
        return false;
    }
    // The meshes are built in the editor's form while decoding, straight from the bytes.
    ModelData model;
    bool decoded = false;
    try {
        decoded = !bytes.empty() && bytes.data()[0] == kReadOk &&
                  decodeModelData(bytes.data() + 1, bytes.size() - 1, model, nullptr, true);
    } catch (const std::bad_alloc&) {
        setError(error, "Could not import " + name + ": not enough memory.");
        return false;
    }
    if (!decoded) {
        setError(error, "Could not read " + name + ": the model reader handed back damaged data.");
        return false;
    }
    bytes.clear(); // the model now holds everything; free the bytes before building
    if (progress && !progress(ImportPhase::Converting, -1.0f)) {
        setError(error, "Import cancelled.");
        return false;
    }

    const SceneMark mark(scene);
    ImportResult added;
    try {
        if (!addToScene(scene, model, fileStem(path), added)) {
            mark.restore(scene);
            setError(error, "Could not import " + name + ": the scene has no room for more objects.");
            return false;
        }
    } catch (const std::bad_alloc&) {
        mark.restore(scene);
        setError(error, "Could not import " + name + ": not enough memory.");
        return false;
    }
    if (result)
        *result = std::move(added);
    return true;
}

} // namespace orva::io
