// Writes the levels of the publishing benchmark (bench/web/player_bench.mjs) into FOLDER:
// FOLDER/plain, the web build as it was before compression (plain scene.glb, textures as they are),
// FOLDER/package, the build folder with compression, and the two packages that --package-web
// writes, FOLDER/level.zip and FOLDER/level.html. All hold the 1001 x 1001 vertex grid
// (2 M triangles) with one texture, the scene of bench_publish.cpp.
#include <cstdio>
#include <string>

#include "game/web_build.h"
#include "game/web_package.h"
#include "grid_mesh.h"
#include "io/image.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 1;
    }
    orva::Scene scene = orva::bench::makeGridScene(1000, 0.1f, false);
    scene.textures.push_back(orva::Texture{"Ground", orva::io::makeCheckerTexture(1024, 16), ""});
    scene.materials[size_t(scene.objects.front()->material)].baseColorTexture = 0;
    orva::SceneObject* spawn = scene.createObject(orva::ObjectType::SpawnPoint, "Start");
    spawn->transform.position = {50.0f, 1.0f, -50.0f};

    const std::string folder = argv[1];
    for (const bool compress : {false, true}) {
        orva::game::WebBuildOptions options;
        options.title = "Grid";
        options.compress = compress;
        std::string error;
        if (!orva::game::buildWebGame(scene, folder + (compress ? "/package" : "/plain"), options, nullptr, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    for (const char* name : {"/level.zip", "/level.html"}) {
        orva::game::WebBuildOptions options;
        options.title = "Grid";
        std::string error;
        if (!orva::game::packageWebGame(scene, folder + name, options, nullptr, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
