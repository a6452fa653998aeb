#pragma once

#include "scene/scene.h"

#include <cstdint>
#include <string>
#include <vector>

// What a web build or package costs a player: each file raw and compressed, the download, and what
// the scene asks of the GPU, with warnings against the limits that game portals and phones set.
namespace orva::game {

struct WebBuildFile;

// The limits the warnings check.
constexpr size_t kPortalMaxFiles = 1000;                             // files in an uploaded zip
constexpr size_t kPortalMaxFileBytes = size_t(200) * 1024 * 1024;   // one file in an uploaded zip
constexpr size_t kInitialDownloadBytes = size_t(20) * 1024 * 1024;  // before the game can start
constexpr size_t kPhoneTriangles = 500000;
constexpr size_t kPhoneDrawCalls = 500;

struct SizeReportFile {
    std::string path;      // relative to the build folder
    size_t raw = 0;        // bytes on disk
    size_t compressed = 0; // bytes sent by a server with gzip: the build's .gz copy, else deflate at level 6
                           // (estimated for large files)
};

struct SizeReport {
    std::vector<SizeReportFile> files; // in build order
    size_t totalRaw = 0;
    size_t totalCompressed = 0;
    size_t packageBytes = 0;           // the zip or .html written; 0 for a build folder
    size_t download = 0;               // what a player downloads before playing
    size_t triangles = 0;              // of every visible mesh object
    size_t drawCalls = 0;              // one per visible mesh object with faces
    size_t textureMemory = 0;          // RGBA8 with mipmaps, at the size the game loads
    std::vector<std::string> warnings; // one sentence each, naming the object or texture at cause
};

// The report for the files of a build of `scene`; `packageBytes` is the size of the zip or page
// the files went into, 0 for a build folder. `maxTextureSize` is the build's texture limit (0: none).
// `zip` applies the portal limits on file count and file size. `gzipSizes`, when given, holds per
// file the size of a gzip stream of it already made (the build's .gz copy, or the zip's deflated
// entry plus gzip's 18 bytes of header and trailer; 0: none), which saves deflating it again.
SizeReport makeSizeReport(const Scene& scene, const std::vector<WebBuildFile>& files, int maxTextureSize,
                          size_t packageBytes, bool zip, const std::vector<size_t>* gzipSizes = nullptr);

// The bytes deflate (level 6, as a server's gzip) turns `size` bytes at `data` into. Files over
// kDeflateSampleAbove are estimated from slices spread over them (within a few percent), so the
// report stays cheap beside the build.
constexpr size_t kDeflateSampleAbove = size_t(4) * 1024 * 1024;
size_t deflatedSize(const void* data, size_t size);

// Lines for the terminal and the Tools panel: a table of files, the totals, then the warnings.
std::string sizeReportText(const SizeReport& report);

// "1.2 MB", "340 KB", "12 B".
std::string byteSizeText(size_t bytes);

// The sentence every build and the level check give for a texture whose image is gone: its name,
// its path when it has one, and what to do.
std::string missingTextureText(const Texture& texture);

// Appends `warning` unless the report already says it: the level check and the report find some
// problems (a missing texture) both, and the user reads each once.
void addWarningOnce(SizeReport& report, std::string warning);

} // namespace orva::game
