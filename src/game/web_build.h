#pragma once

#include "game/size_report.h"
#include "game/web_runtime_files.h"
#include "scene/scene.h"

#include <cstdint>
#include <string>
#include <vector>

// The web game build: a folder with the fixed player runtime (page, script, images, three.js), the
// visible part of the scene as scene.glb and a small game.json manifest with the title, the
// player's start point and the movement constants. Any static web server can serve the folder.
namespace orva::game {

struct WebBuildOptions {
    // Shown in the page (HTML-escaped) and in game.json (as is) unless the scene's game rules
    // name a title of their own.
    std::string title = "ORVA Game";
    // scene.glb for download: mesh data through meshopt with quantization (io/glb_compress.h),
    // images larger than maxTextureSize on a side halved until they fit, opaque images as JPEG at
    // jpegQuality. compress = false writes the plain GLB and leaves the images alone.
    bool compress = true;
    int maxTextureSize = 2048;
    int jpegQuality = 85;
};

// Where the player starts: world space, metres; angles in degrees.
struct PlayerSpawn {
    glm::vec3 position{0.0f, 0.0f, 5.0f}; // the player's feet
    float yawDeg = 0.0f;                  // 0 looks along -Z, 90 along -X
    float pitchDeg = 0.0f;                // positive looks up
    bool found = false;                   // a visible Spawn Point object was used
    std::string objectName;               // that object's name; empty when none was found
};

// One level of a game: a scene and the name players see (its scene file's name). The scene is
// not owned and must outlive the call it is passed to.
struct GameLevel {
    std::string name;
    const Scene* scene = nullptr;
};

struct WebBuildResult {
    std::string outputDir; // the build folder (UTF-8)
    std::string indexPath; // the build folder joined with "index.html"
    PlayerSpawn spawn;     // the start point written into game.json
    int filesWritten = 0;  // the runtime files, game.json and scene.glb after a full build
    SizeReport report;     // what the build costs a player
};

// The first visible Spawn Point in the scene's storage order, facing along its world -Z axis.
// Without one: standing on the level (findStandingPoint in default_spawn.h), looking towards -Z;
// with no face to stand on, in front of the visible meshes on the +Z side (centre x, top + 0.5,
// front + 3.0); with no visible mesh vertex either, (0, 0, 5).
PlayerSpawn findPlayerSpawn(const Scene& scene);

// The game's title: the scene's game rules' title, or options.title when that is empty.
std::string gameTitle(const Scene& scene, const WebBuildOptions& options);

// Writes the web game for `scene` into `folder` (UTF-8; created with its parents): the runtime
// files, scene.glb with every visible object (any type; game roles in the nodes' extras, invisible
// ones included, for the player hides those) and game.json with the title, the spawn, the player's
// movement from the scene's game rules, the rest of the rules under "rules" and "levelId" (16 hex
// digits that change with the level, its title and its rules, for the page's best times); beside each file a
// server sends compressed, its gzip copy (precompressed.h) when it saves enough. Files already there are
// replaced atomically one by one. Returns false with one sentence in `error` when the scene has
// no visible object or cannot be exported (nothing is written then), or when the folder cannot be
// created or a file cannot be written (files written before the failure stay). `result` is
// filled only on success.
bool buildWebGame(const Scene& scene, const std::string& folder, const WebBuildOptions& options,
                  WebBuildResult* result = nullptr, std::string* error = nullptr);

// The same for a game of several levels, in play order (see makeGameFiles); one level builds
// exactly as the scene alone. The size report counts the first level's scene.
bool buildWebGame(const std::vector<GameLevel>& levels, const std::string& folder, const WebBuildOptions& options,
                  WebBuildResult* result = nullptr, std::string* error = nullptr);

// The folders a build works in beside its target: ".<target>.building" (the new build being
// written) and ".<target>.old" (the earlier build while the new one moves into place). A build cut
// short by a crash may leave them; the next build into the same folder removes the first and puts
// the second back first. True for either name (a file name, no folder part).
bool isWebBuildWorkFolder(const std::string& name);

// The files of a web build, in memory: each runtime file (the page with its title filled in),
// then scene.glb and game.json, with their paths relative to the build folder. The same checks
// and messages as buildWebGame. `spawn` may be null.
struct WebBuildFile {
    std::string path;
    std::vector<uint8_t> bytes;
};
bool makeWebBuildFiles(const Scene& scene, const WebBuildOptions& options, std::vector<WebBuildFile>& files,
                       PlayerSpawn* spawn = nullptr, std::string* error = nullptr);

// The files of a game of `levels` (not empty). One level gives makeWebBuildFiles's files. Several
// give the runtime (titled by the first level's rules or options.title), "levels/<n>.glb" for the
// n-th level (from 1) with its images moved to "textures/" (shared_textures.h: an image used by
// several levels is stored once), and game.json whose "levels" lists each level's "name",
// "scene", "spawn", "player" and "rules"; its top-level values are the first level's, so the
// game also starts without reading the list. A level that cannot be built fails the whole game,
// its name in `error`. `spawn` receives the first level's start point.
bool makeGameFiles(const std::vector<GameLevel>& levels, const WebBuildOptions& options,
                   std::vector<WebBuildFile>& files, PlayerSpawn* spawn = nullptr, std::string* error = nullptr);

// The page's text for `title`: "&", "<", ">", '"' and "'" as entities, every other byte unchanged.
std::string escapeHtml(const std::string& text);

} // namespace orva::game
