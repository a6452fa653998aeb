#pragma once

#include "game/size_report.h"
#include "game/web_build.h"

#include <cstdint>
#include <string>
#include <vector>

// Web packages: the whole web game in one file to hand on. A zip holds the build folder's files
// with index.html at its root (the shape game portals take as an HTML5 upload); a single .html
// holds everything inline and plays when opened straight from disk, with no server and no network.
namespace orva::game {

enum class PackageKind { Zip, SingleHtml };

// A single page above this size is slow to open and to hand on; the export dialog says so.
constexpr size_t kSingleHtmlLargeBytes = size_t(50) * 1024 * 1024;

// The package kind for an output path by its extension (".zip", ".html" or ".htm", any case).
// False with one sentence in `error` for any other name.
bool packageKindForPath(const std::string& path, PackageKind& kind, std::string* error = nullptr);

// A zip of `files` (their paths relative, "/"-separated; no absolute path, ".." or empty part is
// accepted). Every file that deflate shrinks is deflated (level 6); the rest are stored.
// `deflatedSizes`, when given, receives per file the size of its deflated data, 0 when stored.
bool makeZip(const std::vector<WebBuildFile>& files, std::vector<uint8_t>& out, std::string* error = nullptr,
             std::vector<size_t>* deflatedSizes = nullptr);

// One self-contained page from the files of a web build (see single_html.cpp).
bool makeSingleHtml(const std::vector<WebBuildFile>& files, std::string& out, std::string* error = nullptr);

// A quick guess of the single page's size for the export dialog, without building it: the runtime,
// the image files of the visible objects' textures and about 8 bytes per visible triangle of
// compressed mesh data, all in Base64.
size_t estimateSingleHtmlBytes(const Scene& scene);

struct WebPackageResult {
    std::string path;       // the file written (UTF-8)
    PackageKind kind = PackageKind::Zip;
    PlayerSpawn spawn;      // the start point written into game.json
    SizeReport report;      // what the package holds and what a player downloads
};

// Builds the web game of `scene` (as buildWebGame, with `options`) and writes it as one zip or one
// .html file, chosen by `path`'s extension. The file is written to a temporary name beside it and
// renamed, so a failure leaves no partial file under `path` (an earlier file there stays as it
// was). Returns false with one sentence in `error` for an unknown extension, a missing folder, a
// refused or failed write, or any error of the build itself. `result` is filled only on success.
bool packageWebGame(const Scene& scene, const std::string& path, const WebBuildOptions& options,
                    WebPackageResult* result = nullptr, std::string* error = nullptr);

// The same for a game of several levels (makeGameFiles); the size report counts the first level.
bool packageWebGame(const std::vector<GameLevel>& levels, const std::string& path, const WebBuildOptions& options,
                    WebPackageResult* result = nullptr, std::string* error = nullptr);

} // namespace orva::game
