// Writes a small starting corpus for each fuzz target: one tiny image per format the decoder
// reads (made with stb_image_write or by hand), a few Base64 texts, a few HTTP requests, scene
// files written by the scene writer and small OBJ and ASCII FBX models. Not a fuzz target itself.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "document/document.h"
#include "document/project_templates.h"
#include "io/file_utils.h"
#include "io/game_json.h"
#include "io/image.h"
#include "io/preferences.h"
#include "io/recovery_files.h"
#include "io/scene_file.h"

namespace {

void appendTo(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

bool put(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::string error;
    if (!orva::io::writeFileAtomic(file.string(), bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 1;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path images = root / "fuzz_texture", base64 = root / "fuzz_base64";
    const std::filesystem::path http = root / "fuzz_http_request";
    const std::filesystem::path scenes = root / "fuzz_scene_file", json = root / "fuzz_json_reader";
    std::filesystem::create_directories(images);
    std::filesystem::create_directories(base64);
    std::filesystem::create_directories(http);
    std::filesystem::create_directories(scenes);
    std::filesystem::create_directories(json);

    const int w = 4, h = 3;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i)
        rgba.insert(rgba.end(), {uint8_t(i * 20), uint8_t(255 - i * 20), uint8_t(i * 7), uint8_t(128 + i)});
    std::vector<float> hdr(size_t(w) * h * 3, 0.5f);

    bool ok = true;
    std::vector<uint8_t> out;
    auto encoded = [&](auto writer) {
        out.clear();
        writer();
        return out;
    };
    ok &=
        put(images / "seed.png", encoded([&] { stbi_write_png_to_func(appendTo, &out, w, h, 4, rgba.data(), w * 4); }));
    ok &= put(images / "seed.bmp", encoded([&] { stbi_write_bmp_to_func(appendTo, &out, w, h, 4, rgba.data()); }));
    ok &= put(images / "seed.tga", encoded([&] { stbi_write_tga_to_func(appendTo, &out, w, h, 4, rgba.data()); }));
    ok &= put(images / "seed.jpg", encoded([&] { stbi_write_jpg_to_func(appendTo, &out, w, h, 4, rgba.data(), 80); }));
    ok &= put(images / "seed.hdr", encoded([&] { stbi_write_hdr_to_func(appendTo, &out, w, h, 3, hdr.data()); }));
    std::vector<uint8_t> ppm = text("P6\n2 1\n255\n");
    ppm.insert(ppm.end(), {255, 0, 0, 0, 255, 0});
    ok &= put(images / "seed.ppm", ppm);
    ok &= put(images / "seed.pgm", text("P5 2 2 255 \x10\x20\x30\x40"));
    // A 1 x 1 GIF89a with a two-colour table.
    ok &= put(images / "seed.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0,    0, 0, 255, 255,
                                    255, ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1, 0, ';'});

    ok &= put(base64 / "plain", text("Zm9vYmFy"));
    ok &= put(base64 / "padded", text("Zm9vYg=="));
    ok &= put(base64 / "wrapped", text("YWJj\r\nZGVm\nZ2g=\n"));
    ok &= put(base64 / "bad", text("YW\tJj-_"));

    // What a browser sends for a web build, and the refusals.
    // Four fields, one per line: target, Range, If-None-Match, Accept-Encoding.
    ok &= put(http / "index", text("/\n\n\ngzip, deflate, br"));
    ok &= put(http / "folder", text("/lib/\nbytes=0-99\n\n"));
    ok &= put(http / "query", text("/game.json?v=123#start\nbytes=-500\n\"1-2\", W/\"3-4\"\n*;q=0"));
    ok &= put(http / "encoded", text("/a%20b.txt\nbytes=100-\n*\ngzip;q=0.5"));
    ok &= put(http / "traversal", text("/lib/%2e%2e/..%2fsecret\nbytes=5-1\nW/\"x\"\nx-gzip"));
    ok &= put(http / "backslash", text("/lib\\..\\index.html\nbytes=0-1,4-5\n\"a,b\"\nGZIP;Q=0"));
    ok &= put(http / "bad", text("GET\r\n\r\n"));
    ok &= put(http / "unfinished", text("GET / HTTP/1.1\r\nHost: x\r\n"));

    // The default scene with a textured material and a parented camera.
    orva::Document document;
    document.setMaterialTexture(
        0,
        orva::makeTextureData(
            "image/png", encoded([&] { stbi_write_png_to_func(appendTo, &out, w, h, 4, rgba.data(), w * 4); }), w, h),
        "seed.png");
    document.setParent(4, 2);
    const std::string scene = orva::io::serializeOrvaProject(document.state.scene, {});
    ok &= put(scenes / "default.orva", text(scene));
    ok &= put(scenes / "minimal.orva", text(R"({"format": "ORVA", "formatVersion": {"major": 1, "minor": 3}})"));
    // Every game role and changed game rules.
    ok &= put(scenes / "template.orva", text(orva::io::serializeOrvaProject(orva::makeCollectTheStarsScene(), {})));
    ok &= put(json / "scene.json", text(scene));
    ok &=
        put(json / "values.json",
            text(R"([0, -0, -0.0, 1.5e-3, 1e400, 18446744073709551616, "\u00e9\ud83d\ude00", true, null, {"a": {}}])"));
    // Models: our hand-made OBJ and ASCII FBX files and the small self-contained files of assimp's
    // samples (glTF with embedded buffers, binary glTF, Collada, PLY, STL).
    const std::filesystem::path models = root / "fuzz_import";
    std::filesystem::create_directories(models);
    for (const char* source :
         {ORVA_IMPORT_FIXTURES, ORVA_ASSIMP_MODELS "/OBJ", ORVA_ASSIMP_MODELS "/glTF2/BoxTextured-glTF-Embedded",
          ORVA_ASSIMP_MODELS "/glTF2/BoxTextured-glTF-Binary", ORVA_ASSIMP_MODELS "/Collada",
          ORVA_ASSIMP_MODELS "/PLY", ORVA_ASSIMP_MODELS "/STL"}) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(source, ec)) {
            const std::string ext = orva::io::lowerExtension(entry.path().string());
            const bool model = ext == ".obj" || ext == ".fbx" || ext == ".gltf" || ext == ".glb" || ext == ".dae" ||
                               ext == ".ply" || ext == ".stl";
            if (!model || entry.file_size(ec) > 16384)
                continue;
            std::string bytes;
            ok &= orva::io::readFile(entry.path().string(), bytes) &&
                  put(models / entry.path().filename(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
        }
    }

    // Game sections: every role of the template level and its rules.
    const std::filesystem::path game = root / "fuzz_game_json";
    std::filesystem::create_directories(game);
    const orva::Scene stars = orva::makeCollectTheStarsScene();
    ok &= put(game / "rules.json", text(orva::io::gameRulesToJson(stars.gameRules).dump()));
    for (const auto& object : stars.objects)
        if (object->game.type != orva::GameRoleType::None)
            ok &= put(game / (std::string(orva::gameRoleKey(object->game.type)) + ".json"),
                      text(orva::io::gameRoleToJson(object->game).dump()));

    // A recovery file of a saved scene and one of a scene never saved.
    const std::filesystem::path recovery = root / "fuzz_recovery_header";
    std::filesystem::create_directories(recovery);
    ok &= put(recovery / "saved.autosave",
              text(orva::io::encodeRecoveryFile({"/home/user/Game/Scenes/Main.orva", "Main", 1765000000000, 4242, 99},
                                                scene)));
    ok &= put(recovery / "untitled.autosave", text(orva::io::encodeRecoveryFile({"", "Untitled", 1, 1, 0}, "{}")));

    // Preferences with every section filled, rebound keys included.
    const std::filesystem::path preferences = root / "fuzz_preferences";
    std::filesystem::create_directories(preferences);
    orva::io::Preferences prefs;
    prefs.recentFiles = {"/home/user/Game", "/home/user/Game/Scenes/Main.orva"};
    prefs.importOptions["fbx"] = orva::io::ImportOptions{};
    prefs.keyBindings["file.save"] = {"Ctrl+S", "F2"};
    prefs.keyBindings["view.frame_selected"] = {};
    prefs.windowWidth = 1280;
    prefs.windowHeight = 720;
    ok &= orva::io::savePreferences((preferences / "full.json").string(), prefs);

    // Project manifests: a plain one and one with an entry to skip.
    const std::filesystem::path project = root / "fuzz_project_file";
    std::filesystem::create_directories(project);
    ok &= put(project / "plain.json",
              text(R"({"activeScene": "Scenes/Main.orva", "format": "ORVAProject", "scenes": ["Scenes/Main.orva"], )"
                   R"("version": 1})"));
    ok &= put(project / "two.json", text(R"({"format": "ORVAProject", "scenes": ["../x.orva", "Scenes/Level 2.orva", )"
                                         R"("Scenes/Main.orva"], "activeScene": "Scenes/Level 2.orva", "version": 1})"));
    return ok ? 0 : 1;
}
