// Finding the textures a model names when they are not where it says, and relinking the ones that
// stay missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/document.h"
#include "io/file_utils.h"
#include "io/image.h"
#include "io/model_import.h"
#include "io/model_textures.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using orva::io::findTextureFile;

namespace {

// A PNG whose width tells the files apart.
void writePng(const fs::path& path, int width) {
    fs::create_directories(path.parent_path());
    orva::io::RgbaImage image;
    image.width = width;
    image.height = 2;
    image.pixels.assign(size_t(width) * 2 * 4, 90);
    std::vector<uint8_t> png;
    ASSERT_TRUE(orva::io::encodePng(image, png));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class ModelTextureSearch : public orva::test::TempDirTest {};

} // namespace

// Files exported on one system and unpacked on another: other case, other folder, other format.
// The exact name wins over a look-alike, and the image's content (here: its width) shows which
// file was taken.
TEST_F(ModelTextureSearch, TexturesAreFoundByCaseFolderAndSwappedExtension) {
    writePng(dir / "tex" / "Wood.PNG", 3);
    writePng(dir / "textures" / "bark.jpg", 4); // PNG bytes under .jpg: the loader reads the content
    writePng(dir / "Textures" / "leaf.jpeg", 5);
    writePng(dir / "stone.tga", 6);
    writePng(dir / "STONE.png", 7);
    writePng(dir / "tex" / "exact.png", 8);
    writePng(dir / "exact.TGA", 9);
    struct Case {
        const char* named; // as the model names it
        int width;         // of the file expected; 0: none
    } cases[] = {
        {"wood.png", 3},         // other case, "tex" subfolder
        {"C:\\art\\bark.tga", 4}, // absolute Windows path, swapped extension
        {"LEAF.png", 5},         // other case and extension
        {"stone.png", 7},        // same name ignoring case beats a swapped extension
        {"exact.png", 8},        // exact name in a subfolder before a look-alike beside the model
        {"rock.png", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const auto data = findTextureFile(orva::io::pathToUtf8(dir), c.named);
        if (c.width == 0) {
            EXPECT_EQ(data, nullptr);
            continue;
        }
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->width, c.width);
    }
}

// A model moved to another folder without one of its textures: the import succeeds, says what is
// missing, marks every material that named it, and one relink gives all of them the image.
TEST_F(ModelTextureSearch, ModelMovedWithoutItsTextureIsRelinked) {
    const std::string obj = "mtllib model.mtl\n"
                            "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                            "o Table\nusemtl Oak\nf 1/1 2/2 3/3\n"
                            "o Chair\nusemtl Pine\nf 1/1 3/3 2/2\n"
                            "o Wall\nusemtl Stone\nf 2/2 3/3 1/1\n";
    const std::string mtl = "newmtl Oak\nKd 0.5 0.3 0.1\nmap_Kd wood.png\n"
                            "newmtl Pine\nKd 0.6 0.4 0.2\nd 0.5\nmap_Kd textures\\wood.png\n"
                            "newmtl Stone\nmap_Kd stone.png\n";
    writeText(dir / "moved" / "model.obj", obj);
    writeText(dir / "moved" / "model.mtl", mtl);
    writePng(dir / "moved" / "tex" / "STONE.PNG", 4);

    orva::Document document;
    const size_t before = document.state.scene.objects.size();
    orva::io::ImportResult result;
    std::string error;
    ASSERT_TRUE(document.importModel(orva::io::pathToUtf8(dir / "moved" / "model.obj"), &result, &error)) << error;
    EXPECT_EQ(orva::io::importSummary(result), "3 objects, 3 materials, 1 texture missing: wood.png");
    EXPECT_EQ(document.state.scene.objects.size(), before + 4) << "three objects in the model's group";

    // The marks outlive a save and a fresh open: the user may relink in a later session.
    const std::string saved = orva::io::pathToUtf8(dir / "scene.orva");
    ASSERT_TRUE(document.save(saved, &error)) << error;
    document.newScene();
    ASSERT_TRUE(document.open(saved, &error)) << error;

    const auto& materials = document.state.scene.materials;
    std::vector<size_t> missing;
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i].missingTexture == "wood.png")
            missing.push_back(i);
    ASSERT_EQ(missing.size(), 2u);
    for (size_t i : missing)
        EXPECT_EQ(materials[i].baseColorTexture, -1);

    std::vector<uint8_t> png;
    orva::io::RgbaImage image;
    image.width = image.height = 2;
    image.pixels.assign(16, 200);
    ASSERT_TRUE(orva::io::encodePng(image, png));
    auto wood = orva::makeTextureData("image/png", png, 2, 2);
    EXPECT_EQ(document.relinkMissingTexture("WOOD.png", wood, "wood.png"), 2);
    EXPECT_EQ(document.undoStack.undoLabel(), "Relink Texture");
    const int32_t texture = materials[missing[0]].baseColorTexture;
    ASSERT_GE(texture, 0);
    EXPECT_EQ(document.state.scene.textures[size_t(texture)].data, wood);
    for (size_t i : missing) {
        EXPECT_EQ(materials[i].baseColorTexture, texture) << materials[i].name;
        EXPECT_TRUE(materials[i].missingTexture.empty());
        EXPECT_EQ(glm::vec3(materials[i].baseColor), glm::vec3(1.0f));
    }
    EXPECT_FLOAT_EQ(materials[missing[1]].baseColor.a, 0.5f); // the Pine material's opacity stays

    // Nothing left to relink, and undo brings the badges back.
    EXPECT_EQ(document.relinkMissingTexture("wood.png", wood, "wood.png"), 0);
    document.undo();
    EXPECT_EQ(document.state.scene.materials[missing[0]].missingTexture, "wood.png");
    EXPECT_EQ(document.state.scene.materials[missing[0]].baseColorTexture, -1);
}
