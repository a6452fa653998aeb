/*
 * Checks the ORVA scene file format from both sides: the writer's text against a checked-in golden
 * file, the reader's fatal errors against its warnings, and the lenient reading of odd shapes.
 * goldenScene and goldenView build one scene and view that exercise every field.
 * serializeOrvaProject turns them into text and withFixedTime masks the save stamp;
 * deserializeOrvaProject reads the text back into a ProjectData. The disk tests run
 * saveOrvaProject and loadOrvaProject inside a fresh temporary folder. A scene saved under a
 * project's Scenes folder writes its textures as files under Assets/Textures, while a
 * free-standing file embeds them.
 */
#include "io/scene_file.h"

#include "io/file_utils.h"
#include "support/temp_dir.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace orva::io {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Fixture folder for the checked-in PNG, JPEG and golden files. The macro is pasted next to a
// string literal, so it must expand to a literal. The trailing slash lets callers append a bare
// file name.
const std::string kData = ORVA_TEST_DATA_DIR "/scene_file/";

// Reads a whole file as raw bytes. A failed read records a test failure but still returns an empty
// vector, so the caller's own comparison fails too instead of crashing.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::string text;
    EXPECT_TRUE(readFile(path, text)) << path;
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The save time is the only part of the text that changes between runs.
std::string withFixedTime(std::string text) {
    // Matches only a second-precision UTC stamp ending in Z. A stamp with fractions or an offset
    // would not match and would not be masked.
    static const std::regex kSaved("\"savedUtc\": \"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z\"");
    // Without this check, a changed stamp format would leave the text unmasked and make the golden
    // comparison fail with no hint why.
    EXPECT_TRUE(std::regex_search(text, kSaved)) << "no savedUtc in the pattern %Y-%m-%dT%H:%M:%SZ";
    // Puts one fixed stamp in place of every match, so texts saved in different runs or seconds
    // compare equal.
    return std::regex_replace(text, kSaved, "\"savedUtc\": \"2026-03-01T09:05:07Z\"");
}

// Every object type, a textured material with a UV transform, a material whose texture index is
// out of range, a parented camera, a parent id naming no object, escaped and non-ASCII names, and
// a mesh mixing a flat quad and a smooth triangle, both with UVs.
Scene goldenScene() {
    // The texture goes in first, so that index 0 exists when "Painted" links to it below.
    Scene s;
    // The 2x2 size passed here matches the checker image the bytes come from.
    s.textures.push_back({"checker.png", makeTextureData("image/png", readBytes(kData + "checker_2x2.png"), 2, 2), ""});
    Material painted;
    painted.name = "Painted";
    painted.baseColor = glm::vec4(1.0f, 0.5f, 0.25f, 1.0f);
    painted.metallic = 0.25f;
    painted.roughness = 0.8f;
    painted.baseColorTexture = 0;
    painted.uvScale = glm::vec2(2.0f, 3.0f);
    painted.uvOffset = glm::vec2(0.25f, -0.5f);
    painted.uvRotationDeg = 30.0f;
    s.materials.push_back(painted);
    // The one texture sits at index 0, so index 5 names nothing. The reader test expects it back
    // as -1, because the writer leaves such an index out.
    Material broken;
    broken.name = "Broken link";
    broken.baseColorTexture = 5;
    s.materials.push_back(broken);

    // Five objects are created in order, and the read-back expects nextId 6. The quad is first, so
    // it is objects[0] after reading.
    SceneObject* quad = s.createObject(ObjectType::Mesh, "Quad");
    Mesh& m = *quad->mutableMesh();
    m.addVertex({0, 0, 0});
    m.addVertex({1, 0, 0});
    m.addVertex({1, 1, 0});
    m.addVertex({0, 1, 0});
    // The fifth vertex is used only by the triangle, which tests indices beyond the quad's four.
    m.addVertex({0.5f, 1.5f, 0.1f});
    // Each face passes its corner indices, one UV per corner and a smooth flag. Here that is a
    // flat four-corner face followed by a smooth three-corner one, so the face sizes differ.
    m.addFace({0, 1, 2, 3}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false);
    m.addFace({3, 2, 4}, {{0, 1}, {1, 1}, {0.5f, 1.5f}}, true);
    // Index 0 is "Painted", the textured material.
    quad->material = 0;
    quad->transform.position = glm::vec3(1, 2, 3);
    quad->transform.rotationEulerDeg = glm::vec3(10, 20, 30);
    quad->transform.scale = glm::vec3(1, 2, 0.5f);

    SceneObject* camera = s.createObject(ObjectType::Camera, "Camera");
    camera->yfovDeg = 60;
    camera->znear = 0.05f;
    camera->zfar = 500;
    // The parent is given by id. The reader test checks that objects[1]->parent equals
    // objects[0]->id.
    camera->parent = quad->id;
    camera->transform.position = glm::vec3(0, 0, 4);

    // The embedded quotes make the writer escape them and the reader unescape them.
    SceneObject* light = s.createObject(ObjectType::Light, "Key \"Light\"");
    light->lightType = LightType::Spot;
    light->color = glm::vec3(1, 0.9f, 0.8f);
    light->intensity = 120;
    light->range = 25;
    light->innerConeDeg = 10;
    light->outerConeDeg = 30;
    // This is not the default, so the golden text must carry the flag.
    light->visible = false;

    // Two non-ASCII bytes in the name, which must survive the write and the read byte for byte.
    SceneObject* spawn = s.createObject(ObjectType::SpawnPoint, "Spawn \xC3\x9Cnicode");
    spawn->transform.position = glm::vec3(0, 0, 7);

    SceneObject* bare = s.createObject(ObjectType::Mesh, "Bare");
    // No object has id 99. The reader test expects kInvalidObject, with the message that such a
    // parent is written as 0.
    bare->parent = 99;
    return s;
}

// Every value here differs from the defaults in DefaultsAndLenientShapes (distance 12, yaw 45,
// pitch 28, fov 50, perspective). A reader that skipped a field would therefore show up in the
// read-back.
ProjectViewState goldenView() {
    ProjectViewState v;
    v.target = glm::vec3(1, 2, 3);
    v.distance = 10;
    v.yawDeg = 30;
    v.pitchDeg = 20;
    v.fovDeg = 60;
    v.orthographic = true;
    return v;
}

// After a deliberate format change, ORVA_UPDATE_GOLDEN=1 rewrites the golden file; review its diff.
TEST(SceneFileWriter, MatchesTheGoldenFile) {
    // Only the stamp is masked; all other bytes come straight from the writer.
    const std::string text = withFixedTime(serializeOrvaProject(goldenScene(), goldenView()));
    // If the variable is set at all, whatever its value, the golden file is rewritten before it is
    // read back. The equality below then passes for that run by construction.
    if (std::getenv("ORVA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(writeFileAtomic(kData + "golden.orva", text.data(), text.size()));
    }
    std::string golden;
    ASSERT_TRUE(readFile(kData + "golden.orva", golden));
    EXPECT_EQ(text, golden);
    ASSERT_FALSE(text.empty());
    // No newline follows the last brace. The check after this line also pins the layout: the
    // library dumps with one tab per level and its object keys sorted, so reparsing and dumping
    // the text must give it back unchanged.
    EXPECT_EQ(text.back(), '}') << "no line end after the last bracket";
    // The layout is the JSON library's tab-indented printer with sorted keys.
    EXPECT_EQ(json::parse(text).dump(1, '\t'), text);
}

// If the golden text reads without warnings and re-serializes to the same bytes, the reader keeps
// everything the writer emits.
TEST(SceneFileReader, GoldenFileReadsBackToTheSameText) {
    std::string golden;
    ASSERT_TRUE(readFile(kData + "golden.orva", golden));
    ProjectData data;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(deserializeOrvaProject(golden, data, &error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    // The new serialization carries the current time, so it is masked the same way the golden file
    // was.
    EXPECT_EQ(withFixedTime(serializeOrvaProject(data.scene, data.view)), golden);

    const Scene& s = data.scene;
    ASSERT_EQ(s.objects.size(), 5u);
    EXPECT_EQ(s.objects[1]->parent, s.objects[0]->id);
    // The parent 99 from goldenScene is dropped on reading.
    EXPECT_EQ(s.objects[4]->parent, kInvalidObject) << "a parent naming no object is written as 0";
    EXPECT_EQ(s.objects[2]->name, "Key \"Light\"");
    EXPECT_EQ(s.objects[3]->name, "Spawn \xC3\x9Cnicode");
    EXPECT_EQ(s.nextId, 6u);
    ASSERT_EQ(s.materials.size(), 2u);
    EXPECT_EQ(s.materials[0].baseColorTexture, 0);
    EXPECT_EQ(s.materials[0].uvScale, glm::vec2(2, 3));
    // The writer did not write index 5, so the reader's default of -1 appears.
    EXPECT_EQ(s.materials[1].baseColorTexture, -1) << "an out-of-range index is not written";
    // This material had no UV transform, so the default scale of (1, 1) is read.
    EXPECT_EQ(s.materials[1].uvScale, glm::vec2(1, 1));
    ASSERT_EQ(s.textures.size(), 1u);
    // The golden file is free-standing, so the PNG bytes are embedded in it and must come back
    // exactly.
    EXPECT_EQ(s.textures[0].data->bytes, readBytes(kData + "checker_2x2.png"));
    EXPECT_EQ(s.textures[0].data->mimeType, "image/png");
    // objects[0] is the quad; its second face is the smooth triangle that uses vertex 4.
    const Mesh& m = *s.objects[0]->mesh;
    ASSERT_EQ(m.faces.size(), 2u);
    EXPECT_FALSE(m.faces[0].smooth);
    EXPECT_TRUE(m.faces[1].smooth);
    EXPECT_EQ(m.faces[1].indices, (std::vector<uint32_t>{3, 2, 4}));
    EXPECT_EQ(m.faces[1].uvs[2], glm::vec2(0.5f, 1.5f));
    EXPECT_EQ(m.vertices[4].position, glm::vec3(0.5f, 1.5f, 0.1f));
    EXPECT_EQ(data.view.target, glm::vec3(1, 2, 3));
    EXPECT_TRUE(data.view.orthographic);
}

// FNV-1a starts from its offset basis and mixes in each byte, so hashing zero bytes returns the
// basis unchanged.
TEST(SceneFileReader, FnvHashOfTheEncodedBytes) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(fnv1a64(abc, 3), 0xe71fa2190541574bull);
    EXPECT_EQ(fnv1a64(nullptr, 0), 0xcbf29ce484222325ull);
    // The hash covers the texture's bytes, not its name, so "abc" here gives the same digits as
    // the plain hash above.
    TextureData jpeg{"image/jpeg", {'a', 'b', 'c'}, 1, 1, 0};
    // Each character of the stem outside the kept set becomes an underscore. "my photo (1)" turns
    // into "my_photo__1_"; one more underscore separates it from 16 hex digits of the hash, and
    // the extension follows.
    EXPECT_EQ(projectTextureFileName("my photo (1).jpg", jpeg), "my_photo__1__e71fa2190541574b.jpg");
    TextureData png{"image/png", {}, 1, 1, 0};
    // With no name the stem is "Texture", and the extension comes out as ".png" for the PNG MIME
    // type.
    EXPECT_EQ(projectTextureFileName("", png), "Texture_cbf29ce484222325.png");
    // The two non-ASCII bytes each become an underscore. Together with the separator, "caf" is
    // followed by three underscores.
    EXPECT_EQ(projectTextureFileName("caf\xC3\xA9.png", png), "caf___cbf29ce484222325.png");
}

// Each test gets its own temporary folder, dir, and path() joins a name onto it.
class SceneFileDisk : public test::TempDirTest {
protected:
    // A project folder as the project code makes it: project.json, Scenes, Assets/Textures.
    fs::path makeProject(const std::string& name) {
        // The layout follows the fixture's own comment: a project.json file, a Scenes folder and
        // an Assets/Textures folder.
        const fs::path root = dir / name;
        fs::create_directories(root / "Scenes");
        fs::create_directories(root / "Assets" / "Textures");
        // The file is only created; no test here reads its contents.
        std::FILE* f = std::fopen((root / "project.json").c_str(), "w");
        std::fclose(f);
        return root;
    }
};

// Save, load and save again must give the same text once the stamp is masked. The folder is not a
// project, so the textures are embedded as "data" and no "path" key appears.
TEST_F(SceneFileDisk, SaveLoadSaveGivesIdenticalText) {
    std::string error;
    ASSERT_TRUE(saveOrvaProject(path("a.orva"), goldenScene(), goldenView(), &error)) << error;
    ProjectData data;
    ASSERT_TRUE(loadOrvaProject(path("a.orva"), data, &error)) << error;
    ASSERT_TRUE(saveOrvaProject(path("b.orva"), data.scene, data.view, &error)) << error;
    std::string a, b;
    ASSERT_TRUE(readFile(path("a.orva"), a));
    ASSERT_TRUE(readFile(path("b.orva"), b));
    // Both files were stamped at save time, so both are masked before they are compared.
    EXPECT_EQ(withFixedTime(a), withFixedTime(b));
    EXPECT_NE(a.find("\"data\": "), std::string::npos) << "a free-standing file embeds its textures";
    EXPECT_EQ(a.find("\"path\": "), std::string::npos);
}

// A scene in the project's Scenes folder writes each texture with image data into Assets/Textures
// under its hashed name. The scene text then links it by a path relative to the scene's folder.
TEST_F(SceneFileDisk, ProjectSaveWritesTextureFilesAndReadsThemBack) {
    const fs::path project = makeProject("Game");
    Scene scene = goldenScene();
    const std::vector<uint8_t> jpeg = readBytes(kData + "photo_2x2.jpg");
    scene.textures.push_back({"my photo (1).jpg", makeTextureData("image/jpeg", jpeg, 2, 2), ""});
    // A texture with no data gets no file and is written by name only. On loading it gives the one
    // warning expected below.
    scene.textures.push_back({"no image", nullptr, ""});

    const std::string file = (project / "Scenes" / "level.orva").string();
    std::string error;
    ASSERT_TRUE(saveOrvaProject(file, scene, goldenView(), &error)) << error;
    // Index 1 is the JPEG, since goldenScene already holds the checker at index 0.
    const std::string jpegName = projectTextureFileName("my photo (1).jpg", *scene.textures[1].data);
    EXPECT_TRUE(std::regex_match(jpegName, std::regex("my_photo__1__[0-9a-f]{16}\\.jpg"))) << jpegName;
    EXPECT_EQ(readBytes((project / "Assets" / "Textures" / jpegName).string()), jpeg);

    std::string text;
    ASSERT_TRUE(readFile(file, text));
    EXPECT_EQ(text.find("\"data\""), std::string::npos);
    EXPECT_EQ(text.find("\"mimeType\""), std::string::npos);
    EXPECT_NE(text.find("\"path\": \"../Assets/Textures/" + jpegName + "\""), std::string::npos);
    // The exact tabs show the entry sits two levels deep and carries only its name.
    EXPECT_NE(text.find("{\n\t\t\t\"name\": \"no image\"\n\t\t}"), std::string::npos) << "no data: name only";

    ProjectData data;
    std::vector<std::string> warnings;
    ASSERT_TRUE(loadOrvaProject(file, data, &error, &warnings)) << error;
    // Only the no-data texture warns; the checker and the photo are read back from their files.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Texture \"no image\" could not be read: unsupported or damaged image (", 0), 0u);
    ASSERT_EQ(data.scene.textures.size(), 2u);
    EXPECT_EQ(data.scene.textures[1].data->bytes, jpeg);
    EXPECT_EQ(data.scene.textures[1].data->mimeType, "image/jpeg");
    EXPECT_EQ(data.scene.textures[1].path, "../Assets/Textures/" + jpegName);

    // Saving again overwrites the same files: identical bytes, identical names.
    ASSERT_TRUE(saveOrvaProject(file, data.scene, data.view, &error)) << error;
    // After the second save the folder still holds exactly the checker and the photo. Identical
    // bytes hash to identical names, so re-saving adds no files, and the no-data texture adds
    // none.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(project / "Assets" / "Textures"))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);
}

// With Assets deleted, the first texture write fails. The save stops there and reports that path
// with the system's reason.
TEST_F(SceneFileDisk, ProjectSaveStopsWhenATextureCannotBeWritten) {
    const fs::path project = makeProject("Game");
    fs::remove_all(project / "Assets");
    const std::string file = (project / "Scenes" / "level.orva").string();
    std::string error;
    EXPECT_FALSE(saveOrvaProject(file, goldenScene(), goldenView(), &error));
    // The message starts with the texture folder path; the file name after it is not pinned.
    EXPECT_EQ(error.rfind("Could not write \"" + (project / "Assets" / "Textures").string(), 0), 0u) << error;
    EXPECT_NE(error.find("\": No such file or directory"), std::string::npos) << error;
    // Textures are written before the scene, so the failure leaves no scene file behind.
    EXPECT_FALSE(fs::exists(file)) << "the scene file is not written";
}

// A project texture whose file is gone (or cannot be read): the warning gives the system's reason,
// not a complaint about the image, and the link stays without an image.
TEST_F(SceneFileDisk, AMissingProjectTextureFileSaysWhy) {
    // The base folder argument is the Scenes folder, so "../Assets/Textures/gone.png" resolves to
    // a path inside the project.
    const fs::path project = makeProject("Game");
    const std::string text = R"({"format": "ORVA", "formatVersion": {"major": 1, "minor": 3},
        "textures": [{"name": "gone", "path": "../Assets/Textures/gone.png"}]})";
    ProjectData data;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(deserializeOrvaProject(text, data, &error, &warnings, (project / "Scenes").string())) << error;
    ASSERT_EQ(warnings.size(), 1u);
    // The warning holds the texture's name, the link as written, and then the file read's own
    // error text.
    EXPECT_EQ(warnings[0].rfind("Texture \"gone\" is missing (../Assets/Textures/gone.png): Could not read \"", 0), 0u)
        << warnings[0];
    EXPECT_NE(warnings[0].find("gone.png\": No such file or directory"), std::string::npos) << warnings[0];
    ASSERT_EQ(data.scene.textures.size(), 1u);
    // The entry stays in the list with no image and its path unchanged, so the material's index
    // still points at it.
    EXPECT_EQ(data.scene.textures[0].data, nullptr);
    EXPECT_EQ(data.scene.textures[0].path, "../Assets/Textures/gone.png");
}

// The texture file of a project scene is deleted: every later open warns once, and the material's
// link with its path survives any number of saves (project, free-standing and autosave text), the
// project's other textures untouched.
TEST_F(SceneFileDisk, AMissingTextureFileKeepsItsLinkThroughSaves) {
    // The texture file is deleted once, after the first save. Each of the three rounds then loads,
    // checks the warning and the link, and saves again over the same scene file.
    const fs::path project = makeProject("Game");
    Scene scene = goldenScene();
    ASSERT_FALSE(scene.materials.empty());
    ASSERT_GE(scene.materials[0].baseColorTexture, 0);
    const std::string file = (project / "Scenes" / "level.orva").string();
    std::string error;
    ASSERT_TRUE(saveOrvaProject(file, scene, goldenView(), &error)) << error;
    // The reference stays valid for the whole test, because scene outlives it and gains no
    // textures.
    const Texture& original = scene.textures[size_t(scene.materials[0].baseColorTexture)];
    const std::string name = projectTextureFileName(original.name, *original.data);
    const std::string link = "../Assets/Textures/" + name;
    ASSERT_TRUE(fs::remove(project / "Assets" / "Textures" / name));

    for (int save = 0; save < 3; ++save) {
        ProjectData data;
        std::vector<std::string> warnings;
        ASSERT_TRUE(loadOrvaProject(file, data, &error, &warnings)) << error;
        ASSERT_EQ(warnings.size(), 1u) << "save " << save;
        EXPECT_NE(warnings[0].find(link), std::string::npos) << warnings[0];
        // The index must still point at the dataless entry, not be reset because the image is
        // gone.
        const int32_t t = data.scene.materials[0].baseColorTexture;
        ASSERT_GE(t, 0) << "save " << save;
        EXPECT_EQ(data.scene.textures[size_t(t)].data, nullptr);
        EXPECT_EQ(data.scene.textures[size_t(t)].name, original.name);
        EXPECT_EQ(data.scene.textures[size_t(t)].path, link);
        ASSERT_TRUE(saveOrvaProject(file, data.scene, data.view, &error)) << error;
        std::string text;
        ASSERT_TRUE(readFile(file, text));
        EXPECT_NE(text.find("\"path\": \"" + link + "\""), std::string::npos) << "save " << save;
        // The material's index is written back unchanged.
        EXPECT_NE(text.find("\"baseColorTexture\": " + std::to_string(t)), std::string::npos);
        // A texture with no data is never written, so the deleted file stays deleted across saves.
        EXPECT_FALSE(fs::exists(project / "Assets" / "Textures" / name)) << "nothing is made up for it";
        // The free-standing text (Save As elsewhere, autosave) keeps the link as well.
        EXPECT_NE(serializeOrvaProject(data.scene, data.view).find("\"path\": \"" + link + "\""),
                  std::string::npos);
    }
}

// Paths that leave the project folder are never read, even when the file exists, also through a
// link inside the project; such a texture keeps its link without an image (with a warning), so
// saving does not drop it from the material that uses it.
TEST_F(SceneFileDisk, TexturePathsLeavingTheProjectAreNotRead) {
    // Three ways out of the project: a relative path climbing above it, an absolute path, and a
    // symlink inside Assets/Textures whose target lies outside. The fourth texture is a real file
    // inside the project.
    const fs::path project = makeProject("Game");
    fs::create_directories(dir / "elsewhere");
    fs::copy_file(kData + "checker_2x2.png", dir / "elsewhere" / "a.png");
    fs::copy_file(kData + "checker_2x2.png", project / "Assets" / "Textures" / "in.png");
    // The link's path text stays inside the project, yet the test expects it not to be read.
    // Checking the text alone would therefore not be enough.
    fs::create_symlink(dir / "elsewhere" / "a.png", project / "Assets" / "Textures" / "link.png");
    const std::string text = R"({"format": "ORVA", "formatVersion": {"major": 1, "minor": 3},
        "textures": [{"name": "out", "path": "../../elsewhere/a.png"},
                     {"name": "abs", "path": ")" +
                             (dir / "elsewhere" / "a.png").string() + R"("},
                     {"name": "link", "path": "../Assets/Textures/link.png"},
                     {"name": "in", "path": "../Assets/Textures/in.png"}],
        "materials": [{"name": "uses out", "baseColorTexture": 0}, {"name": "uses in", "baseColorTexture": 3}]})";
    ProjectData data;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(deserializeOrvaProject(text, data, &error, &warnings, (project / "Scenes").string())) << error;
    // One warning per unread texture, in list order; "in" loads and gives none.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0].rfind("Texture \"out\" is missing (../../elsewhere/a.png): ", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[1].rfind("Texture \"abs\" is missing (", 0), 0u) << warnings[1];
    EXPECT_EQ(warnings[2].rfind("Texture \"link\" is missing (../Assets/Textures/link.png): ", 0), 0u)
        << warnings[2];
    ASSERT_EQ(data.scene.textures.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(data.scene.textures[i].data, nullptr) << data.scene.textures[i].name;
    EXPECT_NE(data.scene.textures[3].data, nullptr);
    // Both material links keep their indices, whether or not their texture had an image to read.
    EXPECT_EQ(data.scene.materials[0].baseColorTexture, 0);
    EXPECT_EQ(data.scene.materials[1].baseColorTexture, 3);

    // Without a base folder, paths are never read: every link stays without an image.
    ProjectData noBase;
    // With no base folder, even the in-project path is not read. No warnings pointer is passed
    // here.
    ASSERT_TRUE(deserializeOrvaProject(text, noBase, &error));
    ASSERT_EQ(noBase.scene.textures.size(), 4u);
    for (const Texture& t : noBase.scene.textures)
        EXPECT_EQ(t.data, nullptr) << t.name;
}

// Wraps members in a version 1.3 header. An empty argument gives the header alone, with no stray
// comma.
std::string doc(const std::string& members) {
    return R"({"format": "ORVA", "formatVersion": {"major": 1, "minor": 3})" +
           (members.empty() ? std::string() : ", " + members) + "}";
}

// Builds a one-object list holding mesh object 1, named "M". The extra text goes right after the
// mesh value inside that object, so it must start with a comma.
std::string meshObject(const std::string& mesh, const std::string& extra = "") {
    return R"("objects": [{"id": 1, "type": "mesh", "name": "M", "mesh": )" + mesh + extra + "}]";
}

// The closing brace is left off so callers can add keys first. kQuadMesh + "}" completes it, and
// cutting the last character lets a case change the index list.
const std::string kQuadMesh = R"({"positions": [0,0,0, 1,0,0, 1,1,0, 0,1,0], "faceVertexCounts": [4],
                                  "faceVertexIndices": [0,1,2,3])";

// A case either expects a read error (prefix or exact, see the loop) or expects success with a
// list of warnings.
struct ReadCase {
    const char* what;
    std::string text;
    std::string error;                 // empty: the read succeeds
    std::vector<std::string> warnings; // a warning ending in "(" is compared as a prefix
};

TEST(SceneFileReader, FatalErrorsAndWarnings) {
    // The reader puts this prefix in front of the JSON library's exception text. Each case appends
    // the rest of the code and the message.
    const std::string invalid = "The project file contains invalid data: [json.exception.type_error.";
    const std::string malformed = "The file is not a valid ORVA project (malformed JSON).";
    const std::string newer = "The project was written by a newer ORVA version; newer data will be ignored.";
    // Notable rows: a major of 4294967297 (2^32 + 1) would become 1 if cut to 32 bits and pass as
    // supported; it is reported as 2147483647 instead. Id 0, -1 and 4294967295 are all rejected.
    // An index of -1 is reported as vertex 4294967295. Counts of 4294967295 and 1 must not sum
    // past 32 bits to a value that matches. A null camera is accepted while a null light or
    // transform fails.
    const std::vector<ReadCase> cases = {
        {"malformed JSON", R"({"format": "ORVA")", malformed, {}},
        {"top level not an object", "[1, 2]", malformed, {}},
        {"wrong format",
         R"({"format": "ORVB", "formatVersion": {"major": 1}})",
         "The file is not a ORVA project (missing \"format\": \"ORVA\").",
         {}},
        {"no format", "{}", "The file is not a ORVA project (missing \"format\": \"ORVA\").", {}},
        {"format of the wrong type", R"({"format": 1})", invalid + "302] type must be string, but is number", {}},
        {"version 2.0",
         R"({"format": "ORVA", "formatVersion": {"major": 2, "minor": 0}})",
         "Unsupported ORVA format version 2.0 (this build reads version 1.x).",
         {}},
        {"formatVersion a number",
         R"({"format": "ORVA", "formatVersion": 1})",
         "Unsupported ORVA format version 0.0 (this build reads version 1.x).",
         {}},
        {"no formatVersion",
         R"({"format": "ORVA"})",
         "Unsupported ORVA format version 0.0 (this build reads version 1.x).",
         {}},
        {"major as text",
         R"({"format": "ORVA", "formatVersion": {"major": "1"}})",
         invalid + "302] type must be number, but is string",
         {}},
        {"a huge major does not wrap to 1",
         R"({"format": "ORVA", "formatVersion": {"major": 4294967297}})",
         "Unsupported ORVA format version 2147483647.0 (this build reads version 1.x).",
         {}},
        {"minimal file", R"({"format": "ORVA", "formatVersion": {"major": 1}})", "", {}},
        {"newer minor", R"({"format": "ORVA", "formatVersion": {"major": 1, "minor": 99}})", "", {newer}},
        {"duplicate id 7",
         doc(R"("objects": [{"id": 7, "type": "spawn"}, {"id": 7, "type": "camera"}])"),
         "Invalid or duplicate object id 7.",
         {}},
        {"missing id", doc(R"("objects": [{"type": "spawn"}])"), "Invalid or duplicate object id 0.", {}},
        {"negative id", doc(R"("objects": [{"id": -1, "type": "spawn"}])"), "Invalid or duplicate object id -1.", {}},
        {"the last id",
         doc(R"("objects": [{"id": 4294967295, "type": "spawn"}])"),
         "Invalid or duplicate object id 4294967295.",
         {}},
        {"transform null",
         doc(R"("objects": [{"id": 1, "type": "spawn", "transform": null}])"),
         invalid + "306] cannot use value() with null",
         {}},
        {"camera null", doc(R"("objects": [{"id": 1, "type": "camera", "camera": null}])"), "", {}},
        {"light null",
         doc(R"("objects": [{"id": 1, "type": "light", "light": null}])"),
         invalid + "306] cannot use value() with null",
         {}},
        {"viewport a number", doc(R"("viewport": 3)"), invalid + "306] cannot use value() with number", {}},
        {"viewport camera null",
         doc(R"("viewport": {"camera": null})"),
         invalid + "306] cannot use value() with null",
         {}},
        {"materials a number", doc(R"("materials": 5)"), invalid + "306] cannot use value() with number", {}},
        {"baseColor holding text",
         doc(R"("materials": [{"baseColor": [1, 1, "x", 1]}])"),
         invalid + "302] type must be number, but is string",
         {}},
        {"baseColor of 3 keeps the default", doc(R"("materials": [{"baseColor": [1, "x", 1]}])"), "", {}},
        {"uvTransform scale as text",
         doc(R"("materials": [{"uvTransform": {"scale": "big"}}])"),
         invalid + "302] type must be array, but is string",
         {}},
        {"visible as a number",
         doc(R"("objects": [{"id": 1, "type": "spawn", "visible": 1}])"),
         invalid + "302] type must be boolean, but is number",
         {}},
        {"name as a number",
         doc(R"("objects": [{"id": 1, "type": "spawn", "name": 5}])"),
         invalid + "302] type must be string, but is number",
         {}},
        {"positions holding text",
         doc(meshObject(R"({"positions": [1, "x", 3]})")),
         invalid + "302] type must be number, but is string",
         {}},
        {"positions as text",
         doc(meshObject(R"({"positions": "abc"})")),
         invalid + "302] type must be array, but is string",
         {}},
        {"cornerUVs one pair too many",
         doc(meshObject(kQuadMesh + R"(, "cornerUVs": [0,0, 1,0, 1,1, 0,1, 5,5]})")),
         "Object \"M\": mesh cornerUVs length does not match the number of face corners",
         {}},
        {"positions not triples",
         doc(meshObject(R"({"positions": [0, 0, 0, 1]})")),
         "Object \"M\": mesh positions array length is not a multiple of 3",
         {}},
        {"counts and indices disagree",
         doc(meshObject(kQuadMesh.substr(0, kQuadMesh.size() - 1) + ", 0]}")),
         "Object \"M\": mesh face index count does not match faceVertexCounts",
         {}},
        {"counts summing past 32 bits",
         doc(meshObject(R"({"faceVertexCounts": [4294967295, 1]})")),
         "Object \"M\": mesh face index count does not match faceVertexCounts",
         {}},
        {"a face of two corners",
         doc(meshObject(R"({"positions": [0,0,0, 1,0,0], "faceVertexCounts": [2], "faceVertexIndices": [0, 1]})")),
         "Object \"M\": face 0 has fewer than 3 vertices",
         {}},
        {"a missing vertex",
         doc(meshObject(
             R"({"positions": [0,0,0, 1,0,0, 1,1,0], "faceVertexCounts": [3], "faceVertexIndices": [0,1,9]})")),
         "Object \"M\": face 0 references missing vertex 9",
         {}},
        {"a negative index is no vertex",
         doc(meshObject(
             R"({"positions": [0,0,0, 1,0,0, 1,1,0], "faceVertexCounts": [3], "faceVertexIndices": [0,1,-1]})")),
         "Object \"M\": face 0 references missing vertex 4294967295",
         {}},
        {"unknown type",
         doc(R"("objects": [{"id": 1, "type": "robot"}, {"id": 2, "type": "Mesh"}])"),
         "",
         {"Skipped object of unknown type \"robot\".", "Skipped object of unknown type \"Mesh\"."}},
        {"missing material",
         doc(meshObject(kQuadMesh + "}", R"(, "material": 1)")),
         "",
         {"Object \"M\" references a missing material."}},
        {"parent itself or missing",
         doc(R"("objects": [{"id": 3, "type": "spawn", "parent": 3}, {"id": 4, "type": "spawn", "parent": 9}])"),
         "",
         {"Ignored invalid parent link of object 3.", "Ignored invalid parent link of object 4."}},
        {"parent cycle",
         doc(R"("objects": [{"id": 1, "type": "spawn", "parent": 2}, {"id": 2, "type": "spawn", "parent": 1}])"),
         "",
         {"Ignored invalid parent link of object 2."}},
        {"invalid Base64",
         doc(R"("textures": [{"name": "t", "data": "a\tb"}])"),
         "",
         {"Texture \"t\" could not be read: "}},
        {"no image data",
         doc(R"("textures": [{"name": "t"}], "materials": [{"baseColorTexture": 0}])"),
         "",
         {"Texture \"t\" could not be read: unsupported or damaged image ("}},
        {"a single value counts as a list",
         doc(R"("textures": 5)"),
         "",
         {"Texture \"\" could not be read: unsupported or damaged image ("}},
    };

    // The output starts with a sentinel object and distance 3. A failed read must leave both in
    // place, so no partial result leaks out.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectData out;
        out.scene.createObject(ObjectType::Camera, "Sentinel");
        out.view.distance = 3;
        // The seeded text shows that a successful read never writes the error.
        std::string error = "untouched";
        std::vector<std::string> warnings;
        const bool ok = deserializeOrvaProject(c.text, out, &error, &warnings);
        if (c.error.empty()) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(error, "untouched");
            ASSERT_EQ(warnings.size(), c.warnings.size());
            for (size_t i = 0; i < warnings.size(); ++i) {
                // Expected warnings ending in "(" end before a reason from the image decoder, so
                // only that start is compared.
                if (!c.warnings[i].empty() && c.warnings[i].back() == '(')
                    EXPECT_EQ(warnings[i].rfind(c.warnings[i], 0), 0u) << warnings[i];
                else
                    EXPECT_EQ(warnings[i], c.warnings[i]);
            }
        } else {
            ASSERT_FALSE(ok);
            // Messages the reader writes itself end in a period and are compared whole. Wrapped
            // library messages are compared by the given prefix.
            if (c.error.back() == '.')
                EXPECT_EQ(error, c.error);
            else
                EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            // Warnings collected before the failure must be discarded along with the output.
            EXPECT_TRUE(warnings.empty()) << "a failed read reports no warnings";
            ASSERT_EQ(out.scene.objects.size(), 1u) << "a failed read leaves its output untouched";
            EXPECT_EQ(out.scene.objects[0]->name, "Sentinel");
            EXPECT_EQ(out.view.distance, 3.0f);
        }
    }
}

// The list rule, defaults and the lookups that read fallbacks instead of failing.
TEST(SceneFileReader, DefaultsAndLenientShapes) {
    // A minimal header yields no objects and the stated view defaults.
    ProjectData data;
    std::string error;
    ASSERT_TRUE(deserializeOrvaProject(R"({"format": "ORVA", "formatVersion": {"major": 1}})", data, &error)) << error;
    EXPECT_TRUE(data.scene.objects.empty());
    EXPECT_EQ(data.view.distance, 12.0f);
    EXPECT_EQ(data.view.yawDeg, 45.0f);
    EXPECT_EQ(data.view.pitchDeg, 28.0f);
    EXPECT_EQ(data.view.fovDeg, 50.0f);
    EXPECT_FALSE(data.view.orthographic);

    // Each oddity falls back instead of failing. The materials object is read in key order; true
    // reads as 1; a null baseColor gives the default gray; a null name gives "Object". An unknown
    // light type becomes Point; a two-number color, scale or target keeps its default; material
    // 1.9 becomes 1; and true inside a position reads as 1.
    const std::string text = doc(R"(
        "materials": {"b": {"name": "second"}, "a": {"name": "first", "metallic": true, "baseColor": null}},
        "objects": [
            {"id": 5, "type": "camera", "camera": null, "name": null},
            {"id": 6, "type": "light", "light": {"type": "area", "color": [1, 0]}},
            {"id": 7, "type": "mesh", "material": -3, "mesh": )" +
                                 kQuadMesh + R"(, "faceSmooth": [1]}},
            {"id": 8, "type": "mesh", "material": 1.9, "transform": {"position": [1, true, 2.5], "scale": [2, 2]}}],
        "viewport": {"camera": {"target": [1, 2], "distance": 4}})");
    // The same data is reused; reading replaces its scene rather than adding to it, since the
    // counts below ignore the earlier read.
    ASSERT_TRUE(deserializeOrvaProject(text, data, &error)) << error;
    const Scene& s = data.scene;
    ASSERT_EQ(s.materials.size(), 2u);
    EXPECT_EQ(s.materials[0].name, "first") << "an object list is read in key order";
    EXPECT_EQ(s.materials[0].metallic, 1.0f) << "a boolean reads as a number";
    EXPECT_EQ(s.materials[0].baseColor, glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
    ASSERT_EQ(s.objects.size(), 4u);
    EXPECT_EQ(s.objects[0]->name, "Object");
    EXPECT_EQ(s.objects[0]->yfovDeg, 50.0f);
    EXPECT_EQ(s.objects[1]->lightType, LightType::Point);
    EXPECT_EQ(s.objects[1]->color, glm::vec3(1, 1, 1));
    EXPECT_EQ(s.objects[2]->material, -3) << "a negative material stays as read";
    EXPECT_EQ(s.objects[2]->mesh->faces.size(), 1u);
    EXPECT_EQ(s.objects[3]->material, 1) << "the fraction is cut off";
    // The middle value was true, read as 1.
    EXPECT_EQ(s.objects[3]->transform.position, glm::vec3(1, 1, 2.5f));
    EXPECT_EQ(s.objects[3]->transform.scale, glm::vec3(1, 1, 1));
    EXPECT_TRUE(s.objects[3]->mesh->faces.empty()) << "without a \"mesh\" key the mesh stays empty";
    EXPECT_EQ(data.view.target, glm::vec3(0, 0, 0));
    EXPECT_EQ(data.view.distance, 4.0f);

    // "faceSmooth" shorter than the face list makes the remaining faces flat.
    const std::string two = doc(meshObject(R"({"positions": [0,0,0, 1,0,0, 1,1,0, 0,1,0],
        "faceVertexCounts": [3, 3], "faceVertexIndices": [0,1,2, 0,2,3], "faceSmooth": [1]})"));
    // faceSmooth lists one flag for two faces, so face 1 falls back to flat.
    ASSERT_TRUE(deserializeOrvaProject(two, data, &error)) << error;
    EXPECT_TRUE(data.scene.objects[0]->mesh->faces[0].smooth);
    EXPECT_FALSE(data.scene.objects[0]->mesh->faces[1].smooth);
}

// A group is a transform and children: it reads back as a group with no mesh and no material key,
// and a 1.5 file (no groups) still reads without a warning.
TEST(SceneFileReader, GroupsRoundTripAndOlderFilesReadUnchanged) {
    Scene scene;
    SceneObject* group = scene.createObject(ObjectType::Group, "chair");
    group->transform.position = glm::vec3(4, 0, -2);
    group->transform.rotationEulerDeg = glm::vec3(0, 90, 0);
    SceneObject* seat = scene.createObject(ObjectType::Mesh, "chair 1");
    ASSERT_TRUE(scene.setParent(seat->id, group->id, false));
    // The default view is passed; the writer stamps minor version 6 and a "group" type.
    const std::string text = serializeOrvaProject(scene, {});
    EXPECT_NE(text.find("\"minor\": 6"), std::string::npos);
    EXPECT_NE(text.find("\"type\": \"group\""), std::string::npos);

    ProjectData data;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(deserializeOrvaProject(text, data, &error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    ASSERT_EQ(data.scene.objects.size(), 2u);
    const SceneObject& read = *data.scene.objects[0];
    EXPECT_EQ(read.type, ObjectType::Group);
    // A group reads back without a mesh.
    EXPECT_EQ(read.mesh, nullptr);
    EXPECT_EQ(read.transform.rotationEulerDeg, glm::vec3(0, 90, 0));
    EXPECT_EQ(data.scene.objects[1]->parent, read.id);
    // The texts match from the "objects" key to the end.
    EXPECT_EQ(serializeOrvaProject(data.scene, {}).substr(text.find("\"objects\"")), text.substr(text.find("\"objects\"")));

    // A 1.5 file is older than the writer's 1.6, so it reads without the newer-version warning.
    const std::string older = R"({"format": "ORVA", "formatVersion": {"major": 1, "minor": 5},
        "objects": [{"id": 1, "type": "spawn", "name": "S"}]})";
    ASSERT_TRUE(deserializeOrvaProject(older, data, &error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(data.scene.objects[0]->type, ObjectType::SpawnPoint);
}

// A newer version's object type is left out with one warning however many objects have it, and
// the objects under it keep their place in the world instead of losing their parent's transform.
TEST(SceneFileReader, UnknownTypeFromANewerVersionKeepsItsChildrenInPlace) {
    // Minor 7 is newer than this reader, so it warns once. All three "portal" objects are skipped
    // with one shared warning. The second id 4 belongs to a skipped portal, so it does not count
    // as a duplicate.
    const std::string text = R"({"format": "ORVA", "formatVersion": {"major": 1, "minor": 7},
        "objects": [
            {"id": 1, "type": "portal", "transform": {"position": [10, 0, 0], "scale": [2, 2, 2]}},
            {"id": 2, "type": "spawn", "name": "S", "parent": 1, "transform": {"position": [1, 0, 0]}},
            {"id": 3, "type": "portal", "parent": 1},
            {"id": 4, "type": "spawn", "name": "T", "parent": 3},
            {"id": 4, "type": "portal"}]})"; // left out: its id being taken fails nothing
    ProjectData data;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(deserializeOrvaProject(text, data, &error, &warnings)) << error;
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "The project was written by a newer ORVA version; newer data will be ignored.");
    EXPECT_EQ(warnings[1], "Skipped object of unknown type \"portal\".");
    // Only the two spawns remain. Each loses its portal parent but has that parent's transform
    // folded into its own.
    ASSERT_EQ(data.scene.objects.size(), 2u);
    const SceneObject& s = *data.scene.objects[0];
    EXPECT_EQ(s.name, "S");
    EXPECT_EQ(s.parent, kInvalidObject);
    // S was at local x = 1 under a portal at x = 10 scaled by 2, so its world x is 10 + 2 × 1 =
    // 12. T sits under portal 3, which has no transform, below portal 1, so it ends at 10.
    EXPECT_EQ(glm::vec3(data.scene.worldMatrix(s.id)[3]), glm::vec3(12, 0, 0)) << "10 + 2 x 1 along x";
    EXPECT_EQ(glm::vec3(data.scene.worldMatrix(data.scene.objects[1]->id)[3]), glm::vec3(10, 0, 0));
}

// JSON holds no infinity: a number beyond the float range reads as the largest float, and a
// non-finite float is written as a finite number, so that what is read or edited can always be
// saved and opened again (the library's printer would write null, which no mesh array accepts).
TEST(SceneFileReader, OutOfRangeAndNonFiniteFloatsStayReadable) {
    // 1e300 is above the float range and reads as FLT_MAX; -1e39 reads as -FLT_MAX. The scale
    // 1e-50 underflows to 0.
    ProjectData data;
    std::string error;
    ASSERT_TRUE(deserializeOrvaProject(doc(meshObject(R"({"positions": [1e300, -1e39, 0], "faceVertexCounts": [],
        "faceVertexIndices": []})",
                                                      R"(, "transform": {"scale": [1e-50, 2, 3]})")),
                                       data, &error))
        << error;
    const SceneObject& o = *data.scene.objects[0];
    EXPECT_EQ(o.mesh->vertices[0].position, glm::vec3(FLT_MAX, -FLT_MAX, 0));
    EXPECT_EQ(o.transform.scale.x, 0.0f);

    // Infinities are written as ±FLT_MAX and NaN as 0, so the read-back position is (FLT_MAX,
    // -FLT_MAX, 0).
    data.scene.objects[0]->transform.position = glm::vec3(INFINITY, -INFINITY, NAN);
    data.scene.objects[0]->mutableMesh()->vertices[0].position.y = NAN;
    const std::string text = serializeOrvaProject(data.scene, data.view);
    // No "null" may appear, since a mesh array holding null would fail to read.
    EXPECT_EQ(text.find("null"), std::string::npos);
    ProjectData back;
    ASSERT_TRUE(deserializeOrvaProject(text, back, &error)) << error;
    EXPECT_EQ(back.scene.objects[0]->transform.position, glm::vec3(FLT_MAX, -FLT_MAX, 0));
    // The vertex kept FLT_MAX in x from the first read, and its NaN y comes back as 0.
    EXPECT_EQ(back.scene.objects[0]->mesh->vertices[0].position, glm::vec3(FLT_MAX, 0, 0));
}

// A missing file reports "Could not read" with the quoted path and the system's reason, word for
// word, and nothing else.
TEST_F(SceneFileDisk, LoadPassesTheFileErrorThrough) {
    ProjectData data;
    std::string error;
    EXPECT_FALSE(loadOrvaProject(path("missing.orva"), data, &error));
    EXPECT_EQ(error, "Could not read \"" + path("missing.orva") + "\": No such file or directory");
}

} // namespace
} // namespace orva::io
