#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/size_report.h"
#include "game/web_build.h"
#include "io/image.h"
#include "scene/primitives.h"

using orva::ObjectType;
using orva::Scene;
using orva::game::makeSizeReport;
using orva::game::SizeReport;
using orva::game::WebBuildFile;

namespace {

// One face with `corners` corners: n - 2 triangles for the price of a vertex list, which makes
// half a million triangles cheap to build.
orva::Mesh fan(uint32_t corners) {
    orva::Mesh m;
    std::vector<uint32_t> face;
    for (uint32_t i = 0; i < corners; ++i) {
        const float a = float(i) * 6.2831853f / float(corners);
        m.addVertex({std::cos(a), 0.0f, std::sin(a)});
        face.push_back(i);
    }
    m.addFace(face, {}, false);
    return m;
}

std::vector<uint8_t> noise(size_t size) {
    std::vector<uint8_t> bytes(size);
    std::mt19937 random(7);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

bool hasWarning(const SizeReport& report, const std::string& part) {
    for (const std::string& w : report.warnings)
        if (w.find(part) != std::string::npos)
            return true;
    return false;
}

std::string warnings(const SizeReport& report) {
    std::string all;
    for (const std::string& w : report.warnings)
        all += w + "\n";
    return all;
}

} // namespace

// Sizes: raw and gzip per file, totals; the download is the package when there is one.
TEST(SizeReport, CountsFilesTrianglesDrawCallsAndTextureMemory) {
    Scene scene;
    orva::SceneObject* cube = scene.createObject(ObjectType::Mesh, "Cube");
    *cube->mutableMesh() = orva::primitives::makeCube(1.0f); // 6 quads: 12 triangles
    cube->material = scene.ensureDefaultMaterial();
    scene.textures.push_back(orva::Texture{"Big", orva::io::makeCheckerTexture(512, 8), ""});
    scene.materials[0].baseColorTexture = 0;
    orva::SceneObject* hidden = scene.createObject(ObjectType::Mesh, "Hidden");
    *hidden->mutableMesh() = orva::primitives::makeCube(1.0f);
    hidden->visible = false;

    const std::vector<WebBuildFile> files = {{"index.html", std::vector<uint8_t>(1000, 'a')}, {"scene.glb", noise(5000)}};
    const SizeReport report = makeSizeReport(scene, files, 200, 0, false);
    ASSERT_EQ(report.files.size(), 2u);
    EXPECT_EQ(report.files[0].raw, 1000u);
    EXPECT_LT(report.files[0].compressed, 100u) << "1000 equal bytes deflate to almost nothing";
    EXPECT_GT(report.files[1].compressed, 5000u) << "noise does not deflate";
    EXPECT_EQ(report.totalRaw, 6000u);
    EXPECT_EQ(report.download, report.totalCompressed);
    EXPECT_EQ(report.triangles, 12u) << "hidden objects are not built";
    EXPECT_EQ(report.drawCalls, 1u);
    EXPECT_EQ(report.textureMemory, size_t(128) * 128 * 4 * 4 / 3) << "at the size the build halves it to (512 -> 128)";
    EXPECT_TRUE(report.warnings.empty()) << warnings(report);
    EXPECT_EQ(makeSizeReport(scene, files, 200, 777, true).download, 777u);
}

// Each limit warns once it is passed, naming the object or texture at cause; just under it, nothing.
TEST(SizeReport, WarnsAgainstPortalAndPhoneLimitsNamingTheCause) {
    Scene dense;
    *dense.createObject(ObjectType::Mesh, "Small")->mutableMesh() = orva::primitives::makeCube(1.0f);
    *dense.createObject(ObjectType::Mesh, "Mountain")->mutableMesh() = fan(500003); // 500,001 triangles
    SizeReport report = makeSizeReport(dense, {}, 0, 0, false);
    EXPECT_EQ(report.triangles, 500013u);
    EXPECT_TRUE(hasWarning(report, "500,013 triangles")) << warnings(report);
    EXPECT_TRUE(hasWarning(report, "object \"Mountain\" has 500,001")) << warnings(report);

    Scene justUnder;
    *justUnder.createObject(ObjectType::Mesh, "Mountain")->mutableMesh() = fan(500002);
    EXPECT_TRUE(makeSizeReport(justUnder, {}, 0, 0, false).warnings.empty());

    Scene many;
    for (int i = 0; i < 501; ++i)
        *many.createObject(ObjectType::Mesh, "Crate")->mutableMesh() = orva::primitives::makeCube(1.0f);
    report = makeSizeReport(many, {}, 0, 0, false);
    EXPECT_TRUE(hasWarning(report, "501 draw calls")) << warnings(report);
    EXPECT_TRUE(hasWarning(report, "\"Crate\"")) << warnings(report);

    // A download over 20 MB names the largest part: here the texture.
    Scene textured;
    orva::SceneObject* wall = textured.createObject(ObjectType::Mesh, "Wall");
    *wall->mutableMesh() = orva::primitives::makeCube(1.0f);
    wall->material = textured.ensureDefaultMaterial();
    orva::io::RgbaImage photo;
    photo.width = photo.height = 64;
    photo.pixels = noise(64 * 64 * 4); // a photo does not compress: its file outweighs the cube
    std::vector<uint8_t> png;
    ASSERT_TRUE(orva::io::encodePng(photo, png));
    textured.textures.push_back(orva::Texture{"Photo", orva::io::textureFromEncoded(png), ""});
    textured.materials[0].baseColorTexture = 0;
    report = makeSizeReport(textured, {{"scene.glb", {}}}, 0, size_t(21) * 1024 * 1024, true);
    EXPECT_TRUE(hasWarning(report, "downloads 21.0 MB")) << warnings(report);
    EXPECT_TRUE(hasWarning(report, "texture \"Photo\"")) << warnings(report);

    // A texture whose file went missing is shipped as nothing: every build says so, once, by name.
    Scene lost;
    orva::SceneObject* crate = lost.createObject(ObjectType::Mesh, "Crate");
    *crate->mutableMesh() = orva::primitives::makeCube(1.0f);
    crate->material = lost.ensureDefaultMaterial();
    lost.materials.push_back(lost.materials[0]);
    lost.textures.push_back(orva::Texture{"wood.png", nullptr, "../Assets/Textures/wood_0123.png"});
    lost.materials[0].baseColorTexture = lost.materials[1].baseColorTexture = 0;
    report = makeSizeReport(lost, {}, 0, 0, false);
    ASSERT_EQ(report.warnings.size(), 1u) << warnings(report);
    EXPECT_TRUE(hasWarning(report, "Texture \"wood.png\" is missing (../Assets/Textures/wood_0123.png)"))
        << warnings(report);
    EXPECT_EQ(report.textureMemory, 0u);

    // More than 1000 files in a zip; the same files in a build folder are no portal's business.
    std::vector<WebBuildFile> files(1001, WebBuildFile{"f.js", {}});
    EXPECT_TRUE(hasWarning(makeSizeReport(Scene{}, files, 0, 1, true), "1,001 files"));
    EXPECT_FALSE(hasWarning(makeSizeReport(Scene{}, files, 0, 0, false), "files"));
}
