#include "game/web_build.h"

#include "game/default_spawn.h"
#include "game/level_check.h"
#include "game/precompressed.h"
#include "game/shared_textures.h"
#include "io/export_options.h"
#include "io/file_utils.h"
#include "io/glb_compress.h"
#include "io/glb_export.h"
#include "version.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

namespace orva::game {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr std::string_view kTitlePlaceholder = "{{TITLE}}";

// Replaces every placeholder, left to right, scanning on after each inserted title so that a
// title holding the placeholder text itself is not expanded again.
std::string pageWithTitle(std::string_view page, const std::string& title) {
    const std::string escaped = escapeHtml(title);
    std::string out;
    out.reserve(page.size() + 2 * escaped.size());
    size_t from = 0;
    for (size_t at = page.find(kTitlePlaceholder); at != std::string_view::npos;
         at = page.find(kTitlePlaceholder, from)) {
        out.append(page.substr(from, at - from));
        out += escaped;
        from = at + kTitlePlaceholder.size();
    }
    out.append(page.substr(from));
    return out;
}

// The shortest decimal that reads back as `value`, as a double: a rule typed as 1.6 reaches the
// player as 1.6, not as 1.600000023841858.
double decimal(float value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    double out = double(value);
    if (ec == std::errc())
        std::from_chars(text, end, out);
    return out;
}

// The spawn's single-precision values go into game.json widened to double, as they are.
nlohmann::json gameJson(const std::string& title, const PlayerSpawn& spawn, const GameRules& rules) {
    nlohmann::json game;
    game["generator"] = std::string(kAppName) + " " + kAppVersion;
    // With the default rules these are the player script's own defaults.
    game["player"] = {
        {"eyeHeight", decimal(rules.eyeHeight)},
        {"gravity", decimal(rules.gravity)},
        {"height", 1.7},
        {"jumpSpeed", decimal(rules.jumpSpeed)},
        {"radius", 0.3},
        {"runSpeed", decimal(rules.runSpeed)},
        {"stepHeight", 0.35},
        {"walkSpeed", decimal(rules.walkSpeed)},
    };
    game["rules"] = {
        {"collectAll", rules.collectAll},
        {"lives", rules.lives},
        {"timeLimit", decimal(rules.timeLimit)},
        {"winText", rules.winText},
    };
    game["scene"] = "scene.glb";
    game["spawn"] = {
        {"pitchDeg", double(spawn.pitchDeg)},
        {"position", {double(spawn.position.x), double(spawn.position.y), double(spawn.position.z)}},
        {"yawDeg", double(spawn.yawDeg)},
    };
    game["title"] = title;
    return game;
}

} // namespace

std::string gameTitle(const Scene& scene, const WebBuildOptions& options) {
    return scene.gameRules.title.empty() ? options.title : scene.gameRules.title;
}

std::string escapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

PlayerSpawn findPlayerSpawn(const Scene& scene) {
    PlayerSpawn spawn;
    for (const auto& object : scene.objects) {
        if (object->type != ObjectType::SpawnPoint || !object->visible)
            continue;
        const glm::mat4 world = scene.worldMatrix(object->id);
        spawn.position = glm::vec3(world[3]);
        const glm::vec3 back(world[2]);
        const float length = glm::length(back);
        if (length > 1e-8f) {
            const glm::vec3 forward = -back / length;
            spawn.yawDeg = std::atan2(-forward.x, -forward.z) * kDegreesPerRadian;
            spawn.pitchDeg = std::asin(std::clamp(forward.y, -1.0f, 1.0f)) * kDegreesPerRadian;
        }
        spawn.found = true;
        spawn.objectName = object->name;
        return spawn;
    }

    // No spawn point: standing on the level, looking towards -Z. A level with nothing to stand on
    // (only walls, only pickups) starts in front of everything visible, on the +Z side.
    if (findStandingPoint(scene, &spawn.position))
        return spawn;
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    bool any = false;
    for (const auto& object : scene.objects) {
        if (object->type != ObjectType::Mesh || !object->visible || !object->mesh)
            continue;
        const glm::mat4 world = scene.worldMatrix(object->id);
        for (const Vertex& v : object->mesh->vertices) {
            const glm::vec3 p(world * glm::vec4(v.position, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            any = true;
        }
    }
    if (any)
        spawn.position = glm::vec3((lo.x + hi.x) * 0.5f, hi.y + 0.5f, hi.z + 3.0f);
    return spawn;
}

namespace {

// The build folder without a trailing separator, so that its name and its parent are known.
std::filesystem::path buildTarget(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path target = std::filesystem::absolute(io::pathFromUtf8(folder), ec).lexically_normal();
    if (ec)
        target = io::pathFromUtf8(folder).lexically_normal();
    if (target.filename().empty() && target.has_parent_path() && target != target.root_path())
        target = target.parent_path();
    return target;
}

// ".<name>.building" beside the target.
std::filesystem::path stagingFolder(const std::filesystem::path& target) {
    return target.parent_path() / io::pathFromUtf8("." + io::pathToUtf8(target.filename()) + ".building");
}

// ".<name>.old" beside the target: the earlier build while the new one moves into place.
std::filesystem::path replacedFolder(const std::filesystem::path& target) {
    return target.parent_path() / io::pathFromUtf8("." + io::pathToUtf8(target.filename()) + ".old");
}

// Puts the finished build `staged` in the place of `target`. Entries of an earlier target that the
// build does not write (the user's own files) move into the new folder, so nothing is lost; only
// the gzip copy of a file the build wrote stays behind, as it belongs to the earlier version of
// that file (this build did not find it worth compressing).
bool swapIntoPlace(const std::filesystem::path& staged, const std::filesystem::path& target, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(target, ec)) {
        fs::rename(staged, target, ec);
        if (ec && error)
            *error = io::fileError("move the build into", io::pathToUtf8(target), ec);
        return !ec;
    }
    // A file of the user's where the build puts a folder (or the other way round) stops the build
    // rather than being replaced.
    for (fs::directory_iterator it(staged, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path existing = target / it->path().filename();
        std::error_code statEc;
        if (fs::exists(existing, statEc) && fs::is_directory(existing, statEc) != it->is_directory(statEc)) {
            if (error)
                *error = io::fileError("write", io::pathToUtf8(existing), "something else of that name is in the way");
            return false;
        }
    }
    const fs::path old = replacedFolder(target);
    fs::remove_all(old, ec);
    fs::rename(target, old, ec);
    if (ec) {
        if (error)
            *error = io::fileError("replace the earlier build in", io::pathToUtf8(target), ec);
        return false;
    }
    fs::rename(staged, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::rename(old, target, ignored); // the earlier build comes back
        if (error)
            *error = io::fileError("move the build into", io::pathToUtf8(target), ec);
        return false;
    }
    std::set<fs::path> built;
    for (fs::directory_iterator it(target, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        built.insert(it->path().filename());
    for (fs::directory_iterator it(old, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path name = it->path().filename();
        if (built.count(name) || (name.extension() == kPrecompressedSuffix && built.count(name.stem())))
            continue;
        std::error_code moveEc;
        fs::rename(it->path(), target / name, moveEc);
    }
    fs::remove_all(old, ec);
    return true;
}


// The scene as the game downloads it; the plain export unless the options ask for compression.
bool sceneGlb(const Scene& scene, const WebBuildOptions& options, std::vector<uint8_t>& glb, std::string* error) {
    io::ExportOptions exportOptions;
    exportOptions.selectedOnly = true;
    for (const auto& object : scene.objects)
        if (object->visible)
            exportOptions.selectedIds.push_back(object->id);
    if (exportOptions.selectedIds.empty()) {
        if (error)
            *error = "The scene has no visible objects to build.";
        return false;
    }
    if (!io::buildGlb(scene, exportOptions, glb, error))
        return false;
    if (!options.compress)
        return true;
    io::GlbCompressOptions compression;
    compression.maxTextureSize = options.maxTextureSize;
    compression.jpegQuality = options.jpegQuality;
    std::vector<uint8_t> compressed;
    if (!io::compressGlb(glb, compression, compressed, error))
        return false;
    glb = std::move(compressed);
    return true;
}

// FNV-1a, 64 bits: enough to tell one level from another, not a defence against anyone.
uint64_t fnv1a(const void* data, size_t size, uint64_t hash = 0xcbf29ce484222325ull) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

// game.json for the level in `glb`, with "levelId": 16 hex digits of the level's bytes and the
// rest of the manifest. The page keeps best times under the title and this id, so two games that
// share a title keep their records apart while a rebuild of the same level keeps them.
std::string gameJsonText(const std::string& title, const PlayerSpawn& spawn, const GameRules& rules,
                         const std::vector<uint8_t>& glb) {
    nlohmann::json game = gameJson(title, spawn, rules);
    nlohmann::json level = game;
    level.erase("generator"); // a new version of the program does not make the level another
    // A title that is not valid UTF-8 (a file name from a foreign encoding) gets U+FFFD in place
    // of the bad bytes instead of failing the build.
    const std::string manifest = level.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const uint64_t hash = fnv1a(manifest.data(), manifest.size(), fnv1a(glb.data(), glb.size()));
    char id[17];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(hash));
    game["levelId"] = id;
    return game.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

bool isWebBuildWorkFolder(const std::string& name) {
    auto endsWith = [&](std::string_view tail) {
        return name.size() > tail.size() + 1 && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return name.size() > 1 && name[0] == '.' && (endsWith(".building") || endsWith(".old"));
}

namespace {

// The runtime's files, the page titled `title`, in place of whatever `files` held.
void runtimeFiles(const std::string& title, std::vector<WebBuildFile>& files, size_t extra) {
    files.clear();
    size_t count = 0;
    const RuntimeFile* runtime = webRuntimeFiles(&count);
    files.reserve(count + extra);
    for (size_t i = 0; i < count; ++i) {
        WebBuildFile file{runtime[i].path, {}};
        if (file.path == "index.html") {
            const std::string page =
                pageWithTitle(std::string_view(reinterpret_cast<const char*>(runtime[i].data), runtime[i].size), title);
            file.bytes.assign(page.begin(), page.end());
        } else {
            file.bytes.assign(runtime[i].data, runtime[i].data + runtime[i].size);
        }
        files.push_back(std::move(file));
    }
}

} // namespace

bool makeWebBuildFiles(const Scene& scene, const WebBuildOptions& options, std::vector<WebBuildFile>& files,
                       PlayerSpawn* spawnOut, std::string* error) {
    std::vector<uint8_t> glb;
    if (!sceneGlb(scene, options, glb, error))
        return false;
    runtimeFiles(gameTitle(scene, options), files, 2);
    const PlayerSpawn spawn = findPlayerSpawn(scene);
    const std::string json = gameJsonText(gameTitle(scene, options), spawn, scene.gameRules, glb);
    files.push_back(WebBuildFile{"scene.glb", std::move(glb)});
    files.push_back(WebBuildFile{"game.json", std::vector<uint8_t>(json.begin(), json.end())});
    if (spawnOut)
        *spawnOut = spawn;
    return true;
}

bool makeGameFiles(const std::vector<GameLevel>& levels, const WebBuildOptions& options,
                   std::vector<WebBuildFile>& files, PlayerSpawn* spawnOut, std::string* error) {
    if (levels.empty()) {
        if (error)
            *error = "The game has no levels to build.";
        return false;
    }
    if (levels.size() == 1)
        return makeWebBuildFiles(*levels.front().scene, options, files, spawnOut, error);

    const std::string title = gameTitle(*levels.front().scene, options);
    std::vector<WebBuildFile> levelFiles;
    std::vector<WebBuildFile> textures;
    nlohmann::json list = nlohmann::json::array();
    PlayerSpawn firstSpawn;
    for (size_t i = 0; i < levels.size(); ++i) {
        const GameLevel& level = levels[i];
        std::vector<uint8_t> glb;
        std::string reason;
        if (!sceneGlb(*level.scene, options, glb, &reason) || !moveGlbImagesOut(glb, "../", textures, &reason)) {
            if (error)
                *error = "Level \"" + level.name + "\": " + reason;
            return false;
        }
        const std::string path = "levels/" + std::to_string(i + 1) + ".glb";
        const PlayerSpawn spawn = findPlayerSpawn(*level.scene);
        if (i == 0)
            firstSpawn = spawn;
        nlohmann::json entry = gameJson(title, spawn, level.scene->gameRules);
        entry.erase("generator");
        entry.erase("title");
        entry["name"] = level.name;
        entry["scene"] = path;
        list.push_back(std::move(entry));
        levelFiles.push_back(WebBuildFile{path, std::move(glb)});
    }
    nlohmann::json game = list.front();
    game.erase("name");
    game["title"] = title;
    game["levels"] = std::move(list);
    // The game's id for the browser's records: its levels, their images and settings, not the
    // program's version.
    uint64_t hash = fnv1a(nullptr, 0);
    for (const WebBuildFile& file : levelFiles)
        hash = fnv1a(file.bytes.data(), file.bytes.size(), hash);
    for (const WebBuildFile& file : textures)
        hash = fnv1a(file.bytes.data(), file.bytes.size(), hash);
    const std::string manifest = game.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    char id[17];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(fnv1a(manifest.data(), manifest.size(), hash)));
    game["levelId"] = id;
    game["generator"] = std::string(kAppName) + " " + kAppVersion;
    const std::string json = game.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);

    runtimeFiles(title, files, levelFiles.size() + textures.size() + 1);
    for (WebBuildFile& file : levelFiles)
        files.push_back(std::move(file));
    for (WebBuildFile& file : textures)
        files.push_back(std::move(file));
    files.push_back(WebBuildFile{"game.json", std::vector<uint8_t>(json.begin(), json.end())});
    if (spawnOut)
        *spawnOut = firstSpawn;
    return true;
}

bool buildWebGame(const Scene& scene, const std::string& folder, const WebBuildOptions& options, WebBuildResult* result,
                  std::string* error) {
    return buildWebGame(std::vector<GameLevel>{GameLevel{"", &scene}}, folder, options, result, error);
}

bool buildWebGame(const std::vector<GameLevel>& levels, const std::string& folder, const WebBuildOptions& options,
                  WebBuildResult* result, std::string* error) {
    // The scenes are checked and exported before anything touches the disk, so a refused build
    // leaves an earlier build in the folder as it was.
    std::vector<WebBuildFile> files;
    PlayerSpawn spawn;
    if (!makeGameFiles(levels, options, files, &spawn, error))
        return false;
    const Scene& scene = *levels.front().scene;
    // The files go to a temporary folder beside the target, which replaces the target only once
    // everything is written: a build that fails part-way (a full disk) leaves the previous one.
    const std::filesystem::path target = buildTarget(folder);
    const std::filesystem::path root = stagingFolder(target);
    std::error_code ec;
    std::filesystem::remove_all(root, ec); // what a crashed build left
    // A build that crashed between its two renames left the earlier build (with any files of the
    // user's in it) aside and no target: it comes back before anything else happens.
    const std::filesystem::path replaced = replacedFolder(target);
    if (!std::filesystem::exists(target, ec) && std::filesystem::is_directory(replaced, ec))
        std::filesystem::rename(replaced, target, ec);
    if (std::filesystem::exists(target, ec) && !std::filesystem::is_directory(target, ec)) {
        if (error)
            *error = io::fileError("create the build folder", folder, std::make_error_code(std::errc::not_a_directory));
        return false;
    }
    std::filesystem::create_directories(root, ec);
    if (ec || !std::filesystem::is_directory(root, ec)) {
        if (error)
            *error = io::fileError("create the build folder", folder,
                                   ec ? ec : std::make_error_code(std::errc::not_a_directory));
        std::filesystem::remove_all(root, ec);
        return false;
    }
    bool staged = false;
    struct Cleanup {
        const std::filesystem::path& root;
        const bool& staged;
        ~Cleanup() {
            std::error_code ignored;
            if (!staged)
                std::filesystem::remove_all(root, ignored);
        }
    } cleanup{root, staged};

    // Each file, then its gzip copy when it has one: written after the file, the copy is never
    // older than it, which tells the server the copy is current.
    int written = 0;
    std::vector<size_t> gzipSizes(files.size(), 0);
    for (size_t i = 0; i < files.size(); ++i) {
        const WebBuildFile& file = files[i];
        const std::filesystem::path path = root / io::pathFromUtf8(file.path);
        std::error_code ignored; // a missing parent shows up as the write's own error
        std::filesystem::create_directories(path.parent_path(), ignored);
        if (!io::writeFileAtomic(io::pathToUtf8(path), file.bytes.data(), file.bytes.size(), error))
            return false;
        ++written;
        const std::optional<std::string> gzip = precompressedCopy(
            file.path, std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
        if (gzip) {
            if (!io::writeFileAtomic(io::pathToUtf8(path) + std::string(kPrecompressedSuffix), gzip->data(),
                                     gzip->size(), error))
                return false;
            gzipSizes[i] = gzip->size();
        }
    }
    if (!swapIntoPlace(root, target, error))
        return false;
    staged = true;

    if (result) {
        result->outputDir = folder;
        result->indexPath = io::pathToUtf8(target / "index.html");
        result->spawn = spawn;
        result->filesWritten = written;
        result->report =
            makeSizeReport(scene, files, options.compress ? options.maxTextureSize : 0, 0, false, &gzipSizes);
        for (std::string& line : checkGameLevels(levels))
            addWarningOnce(result->report, std::move(line));
    }
    return true;
}

} // namespace orva::game
