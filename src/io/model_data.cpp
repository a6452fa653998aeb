/*
 * Turns a ModelData (textures, materials, objects with their meshes, and two message lists) into a
 * flat byte form and reads it back with checks. writeModelData runs once without a buffer to
 * measure and once to fill, so the measuring and filling calls must be given the same model.
 * decodeModelData checks the magic, bounds every count by the bytes left, and validates indices,
 * enum values and mesh consistency. It replaces `out` only when the whole input was consumed. Mesh
 * arrays are read in place through ArrayView and MeshView, then either copied into ModelMesh
 * vectors or built straight into the editor's Mesh.
 */
#include "io/model_data.h"

#include "io/memory_pages.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace orva::io {

namespace {

// Eight bytes with no terminator; decodeModelData refuses data that does not begin with them.
constexpr char kMagic[8] = {'O', 'R', 'V', 'A', 'M', 'D', 'L', '1'};
// The same bound per axis that textureFromEncoded applies.
constexpr int32_t kMaxTextureSize = 16384;

// Writes into `out` when given, else only counts: the same steps once to size a buffer and once
// to fill it.
class Writer {
public:
    explicit Writer(char* out) : out_(out) {}

    // Values are written as their raw bytes in host order and layout, and Reader::get reads them
    // back the same way.
    template <typename T> void put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        putBytes(&value, sizeof(T));
    }
    void putBytes(const void* data, size_t size) {
        // Skips memcpy when only counting (null out) or when there is nothing to copy.
        if (out_ && size)
            std::memcpy(out_ + size_, data, size);
        size_ += size;
    }
    void putString(const std::string& s) {
        // A uint32 length followed by the bytes, with no terminator.
        put(uint32_t(s.size()));
        putBytes(s.data(), s.size());
    }
    size_t size() const { return size_; }

private:
    char* out_;
    size_t size_ = 0;
};

// Every read checks the remaining length; after the first failure all reads fail.
class Reader {
public:
    Reader(const char* data, size_t size) : p_(data), end_(data + size) {}

    bool ok() const { return ok_; }
    size_t left() const { return size_t(end_ - p_); }
    bool atEnd() const { return p_ == end_; }

    template <typename T> bool get(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        return getBytes(&value, sizeof(T));
    }
    bool getBytes(void* out, size_t size) {
        // `ok_ = false` both records the failure and returns false, so every later read fails as
        // well.
        if (!ok_ || left() < size)
            return ok_ = false;
        if (size)
            std::memcpy(out, p_, size);
        p_ += size;
        return true;
    }
    bool getString(std::string& s) {
        uint32_t size = 0;
        // The length is checked against the remaining bytes before anything is copied.
        if (!get(size) || left() < size)
            return ok_ = false;
        s.assign(p_, size);
        p_ += size;
        return true;
    }
    // A count of elements that each take at least `minBytes`: refuses counts the remaining bytes
    // cannot hold, so a damaged count never turns into a huge allocation.
    bool getCount(uint32_t& count, size_t minBytes) {
        // Example: with minBytes 12 and 120 bytes left, a count above 10 is refused before any
        // resize can allocate for it.
        if (!get(count) || size_t(count) > left() / minBytes)
            return ok_ = false;
        return true;
    }
    bool fail() { return ok_ = false; }
    // The next `size` bytes, left where they are; null (and all reads failing) when too few remain.
    const char* take(size_t size) {
        if (!ok_ || left() < size) {
            ok_ = false;
            return nullptr;
        }
        const char* at = p_;
        p_ += size;
        return at;
    }

private:
    const char* p_;
    const char* end_;
    bool ok_ = true;
};

// The field order is the format and must match decodeMaterial exactly.
void encodeMaterial(Writer& w, const Material& m) {
    w.putString(m.name);
    w.put(m.baseColor);
    w.put(m.metallic);
    w.put(m.roughness);
    w.put(m.baseColorTexture);
    w.put(m.uvScale);
    w.put(m.uvOffset);
    w.put(m.uvRotationDeg);
    w.putString(m.missingTexture);
}

bool decodeMaterial(Reader& r, Material& m, size_t textureCount) {
    if (!(r.getString(m.name) && r.get(m.baseColor) && r.get(m.metallic) && r.get(m.roughness) &&
          r.get(m.baseColorTexture) && r.get(m.uvScale) && r.get(m.uvOffset) && r.get(m.uvRotationDeg) && r.getString(m.missingTexture)))
        return false;
    // -1 means no texture. Any other index must name a texture already decoded.
    return m.baseColorTexture >= -1 && (m.baseColorTexture < 0 || size_t(m.baseColorTexture) < textureCount);
}

template <typename T> void putArray(Writer& w, const std::vector<T>& v) {
    w.put(uint32_t(v.size()));
    w.putBytes(v.data(), v.size() * sizeof(T));
}

// An array of T somewhere in memory, possibly not aligned for T (inside the byte form): its
// elements are read with memcpy.
template <typename T> struct ArrayView {
    const char* data = nullptr;
    size_t count = 0;

    T operator[](size_t i) const {
        // memcpy instead of a cast because the byte form gives no alignment for T.
        T value;
        std::memcpy(&value, data + i * sizeof(T), sizeof(T));
        return value;
    }
    void copyTo(T* out, size_t first, size_t n) const {
        if (n)
            std::memcpy(out, data + first * sizeof(T), n * sizeof(T));
    }
    // Lets toMesh run buildMesh over a ModelMesh's own vectors.
    static ArrayView of(const std::vector<T>& v) { return {reinterpret_cast<const char*>(v.data()), v.size()}; }
};

template <typename T> bool getArray(Reader& r, ArrayView<T>& v) {
    uint32_t count = 0;
    if (!r.getCount(count, sizeof(T)))
        return false;
    v.count = count;
    // getCount has already bounded count by left() / sizeof(T), so this size fits. The view points
    // into the input, which must outlive it.
    v.data = r.take(size_t(count) * sizeof(T));
    return v.data != nullptr;
}

// A ModelMesh's arrays where they are, in its vectors or in the byte form.
struct MeshView {
    ArrayView<glm::vec3> positions;
    ArrayView<uint32_t> cornerCounts;
    ArrayView<uint8_t> faceFlags;
    ArrayView<uint32_t> corners;
    ArrayView<glm::vec2> uvs;
};

void encodeMesh(Writer& w, const ModelMesh& mesh) {
    putArray(w, mesh.positions);
    putArray(w, mesh.cornerCounts);
    putArray(w, mesh.faceFlags);
    putArray(w, mesh.corners);
    putArray(w, mesh.uvs);
}

bool decodeMesh(Reader& r, MeshView& mesh) {
    if (!(getArray(r, mesh.positions) && getArray(r, mesh.cornerCounts) && getArray(r, mesh.faceFlags) &&
          getArray(r, mesh.corners) && getArray(r, mesh.uvs)))
        return false;
    // One flag per face and one uv slot per corner. Example: corner counts {3, 4} need 7 corners
    // and 7 uvs.
    if (mesh.faceFlags.count != mesh.cornerCounts.count || mesh.uvs.count != mesh.corners.count)
        return r.fail();
    // 64 bits so that summing many 32-bit corner counts cannot wrap.
    uint64_t total = 0;
    for (size_t f = 0; f < mesh.cornerCounts.count; ++f) {
        const uint32_t n = mesh.cornerCounts[f];
        if (n < 3)
            return r.fail();
        total += n;
    }
    if (total != mesh.corners.count)
        return r.fail();
    const size_t vertexCount = mesh.positions.count;
    for (size_t c = 0; c < mesh.corners.count; ++c)
        if (mesh.corners[c] >= vertexCount)
            return r.fail();
    return true;
}

template <typename T> void copyArray(const ArrayView<T>& from, std::vector<T>& to) {
    to.resize(from.count);
    from.copyTo(to.data(), 0, from.count);
}

void copyMesh(const MeshView& from, ModelMesh& to) {
    copyArray(from.positions, to.positions);
    copyArray(from.cornerCounts, to.cornerCounts);
    copyArray(from.faceFlags, to.faceFlags);
    copyArray(from.corners, to.corners);
    copyArray(from.uvs, to.uvs);
}

// The editor's form of a consistent mesh (as decodeMesh checks it).
Mesh buildMesh(const MeshView& from) {
    // Only meshes of at least this many faces get their face storage mapped in ahead of filling.
    constexpr size_t kLargeMesh = 100000; // faces
    Mesh mesh;
    const size_t faceCount = from.cornerCounts.count;
    // Building it is copying; the fresh memory costs more.
    reserveMappedIn(mesh.faces, faceCount, faceCount >= kLargeMesh);
    mesh.vertices.resize(from.positions.count);
    for (size_t i = 0; i < from.positions.count; ++i)
        mesh.vertices[i].position = from.positions[i];

    // Triangles and quads keep their corners inside the face, so this is copying.
    size_t at = 0;
    // `at` walks corners and uvs in face order; decodeMesh guarantees the corner counts add up to
    // exactly the corner array.
    for (size_t f = 0; f < faceCount; ++f) {
        Face& face = mesh.faces.emplace_back();
        const size_t n = from.cornerCounts[f];
        const uint8_t flags = from.faceFlags[f];
        face.indices.resize(n);
        from.corners.copyTo(face.indices.data(), at, n);
        // Without the flag the face keeps no uvs, although that face's slots still exist in the uv
        // array.
        if (flags & ModelMesh::kHasUvs) {
            face.uvs.resize(n);
            from.uvs.copyTo(face.uvs.data(), at, n);
        }
        face.smooth = (flags & ModelMesh::kSmooth) != 0;
        at += n;
    }
    return mesh;
}

} // namespace

// Assumes the vectors are consistent in the way decodeMesh checks the byte form.
Mesh ModelMesh::toMesh() const {
    return buildMesh({ArrayView<glm::vec3>::of(positions), ArrayView<uint32_t>::of(cornerCounts),
                      ArrayView<uint8_t>::of(faceFlags), ArrayView<uint32_t>::of(corners),
                      ArrayView<glm::vec2>::of(uvs)});
}

namespace {

// The order of writes here defines the format, and decodeModelData reads the same fields in the
// same order.
size_t writeModelData(const ModelData& model, char* out) {
    Writer w(out);
    w.putBytes(kMagic, sizeof(kMagic));
    w.put(uint32_t(model.textures.size()));
    for (const Texture& t : model.textures) {
        static const std::vector<uint8_t> kNoBytes;
        // A texture without data is written with an empty MIME type, zero size and no bytes.
        const std::vector<uint8_t>& bytes = t.data ? t.data->bytes : kNoBytes;
        w.putString(t.name);
        w.putString(t.data ? t.data->mimeType : std::string());
        w.put(t.data ? t.data->width : 0);
        w.put(t.data ? t.data->height : 0);
        w.put(uint64_t(bytes.size()));
        w.putBytes(bytes.data(), bytes.size());
    }
    w.put(uint32_t(model.materials.size()));
    for (const Material& m : model.materials)
        encodeMaterial(w, m);
    w.put(uint32_t(model.objects.size()));
    for (const ModelObject& o : model.objects) {
        w.putString(o.name);
        w.put(int32_t(o.type));
        w.put(o.parent);
        w.put(o.world);
        w.put(o.material);
        w.put(uint8_t(o.visible ? 1 : 0));
        w.put(o.yfovDeg);
        w.put(o.znear);
        w.put(o.zfar);
        w.put(int32_t(o.lightType));
        w.put(o.color);
        w.put(o.intensity);
        w.put(o.range);
        w.put(o.innerConeDeg);
        w.put(o.outerConeDeg);
        w.putString(o.extras);
        encodeMesh(w, o.mesh);
    }
    // The warnings and then the reader messages, each as a count followed by its strings.
    for (const std::vector<std::string>* lines : {&model.warnings, &model.readerMessages}) {
        w.put(uint32_t(lines->size()));
        for (const std::string& s : *lines)
            w.putString(s);
    }
    return w.size();
}

} // namespace

size_t encodedModelDataSize(const ModelData& model) { return writeModelData(model, nullptr); }

// out must have room for encodedModelDataSize(model) bytes.
void encodeModelData(const ModelData& model, char* out) { writeModelData(model, out); }

void encodeModelData(const ModelData& model, std::string& out) {
    out.assign(encodedModelDataSize(model), '\0');
    writeModelData(model, out.data());
}

// Everything goes into a local model, so `out` is left as it was on any failure. Every failure
// reports the same message.
bool decodeModelData(const char* data, size_t size, ModelData& out, std::string* error, bool editorMeshes) {
    ModelData model;
    Reader r(data, size);
    auto fail = [&]() {
        if (error)
            *error = "the model data is damaged";
        return false;
    };

    char magic[sizeof(kMagic)];
    if (!r.getBytes(magic, sizeof(magic)) || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0)
        return fail();

    uint32_t count = 0;
    // The smallest texture entry: two empty strings' lengths, width, height and the 8-byte byte
    // count.
    if (!r.getCount(count, 4 + 4 + 4 + 4 + 8))
        return fail();
    model.textures.resize(count);
    for (Texture& t : model.textures) {
        std::string mime;
        int32_t width = 0, height = 0;
        uint64_t byteCount = 0;
        if (!(r.getString(t.name) && r.getString(mime) && r.get(width) && r.get(height) && r.get(byteCount)))
            return fail();
        // Only PNG and JPEG are accepted, and the byte count is checked against the remaining
        // input before the allocation below.
        if ((mime != "image/png" && mime != "image/jpeg") || width < 1 || width > kMaxTextureSize || height < 1 ||
            height > kMaxTextureSize || byteCount == 0 || byteCount > r.left())
            return fail();
        std::vector<uint8_t> bytes(static_cast<size_t>(byteCount));
        // Cannot fail here, because byteCount was just checked against left().
        r.getBytes(bytes.data(), bytes.size());
        t.data = makeTextureData(std::move(mime), std::move(bytes), width, height);
    }

    // The smallest encoded material, with both strings empty; it bounds the count the same way.
    if (!r.getCount(count, 4 + 16 + 4 + 4 + 4 + 8 + 8 + 4 + 4))
        return fail();
    model.materials.resize(count);
    for (Material& m : model.materials)
        if (!decodeMaterial(r, m, model.textures.size()))
            return fail();

    // The smallest encoded object: empty strings and five empty mesh arrays, each costing only its
    // 4-byte count.
    if (!r.getCount(count, 4 + 4 + 4 + 64 + 4 + 1 + 3 * 4 + 4 + 12 + 4 * 4 + 4 + 5 * 4))
        return fail();
    model.objects.resize(count);
    for (size_t i = 0; i < model.objects.size(); ++i) {
        ModelObject& o = model.objects[i];
        uint8_t visible = 0;
        int32_t type = 0, lightType = 0;
        if (!(r.getString(o.name) && r.get(type) && r.get(o.parent) && r.get(o.world) && r.get(o.material) &&
              r.get(visible) && r.get(o.yfovDeg) && r.get(o.znear) && r.get(o.zfar) && r.get(lightType) &&
              r.get(o.color) && r.get(o.intensity) && r.get(o.range) && r.get(o.innerConeDeg) &&
              r.get(o.outerConeDeg) && r.getString(o.extras)))
            return fail();
        // A parent must come earlier in the list, so parents always precede their children and no
        // cycle can form. The material is -1 or an existing material.
        if (o.parent < -1 || (o.parent >= 0 && size_t(o.parent) >= i) || o.material < -1 ||
            (o.material >= 0 && size_t(o.material) >= model.materials.size()))
            return fail();
        if (type != int32_t(ObjectType::Mesh) && type != int32_t(ObjectType::Camera) &&
            type != int32_t(ObjectType::Light))
            return fail();
        // Accepts every value from Point through Spot inclusive, following the enum's numbering.
        if (lightType < int32_t(LightType::Point) || lightType > int32_t(LightType::Spot))
            return fail();
        o.type = ObjectType(type);
        o.lightType = LightType(lightType);
        o.visible = visible != 0;
        MeshView mesh;
        if (!decodeMesh(r, mesh))
            return fail();
        // Cameras and lights must carry no faces.
        if (o.type != ObjectType::Mesh && mesh.cornerCounts.count != 0)
            return fail();
        // With editorMeshes, only mesh objects get an editor Mesh, built directly from the byte
        // form, and o.mesh stays empty; otherwise the arrays are copied into o.mesh.
        if (!editorMeshes)
            copyMesh(mesh, o.mesh);
        else if (o.type == ObjectType::Mesh)
            o.editorMesh = std::make_shared<Mesh>(buildMesh(mesh));
    }

    for (std::vector<std::string>* lines : {&model.warnings, &model.readerMessages}) {
        // Each message costs at least its 4-byte length.
        if (!r.getCount(count, 4))
            return fail();
        lines->resize(count);
        for (std::string& s : *lines)
            if (!r.getString(s))
                return fail();
    }
    // Trailing bytes make the whole input count as damaged.
    if (!r.atEnd())
        return fail();
    out = std::move(model);
    return true;
}

} // namespace orva::io
