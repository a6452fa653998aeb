/*
 * Measures what a web build costs a player and the GPU. makeSizeReport walks the build's files
 * once, taking each file's gzip size from `gzipSizes` when known and otherwise deflating it here,
 * then walks the scene's visible mesh objects for triangles, draw calls and texture memory. It
 * then adds warnings against the header's limits, naming the largest texture, densest object or
 * largest file as the cause. sizeReportText turns a finished report into the text table. The
 * helpers in the anonymous namespaces serve these two only.
 */
#include "game/size_report.h"

#include "game/web_build.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace orva::game {

namespace {

// Counts triangles as a fan: a face of k indices gives k - 2, so a quad gives 2, and faces under
// three indices add none.
size_t triangleCount(const Mesh& mesh) {
    size_t n = 0;
    for (const Face& face : mesh.faces)
        if (face.indices.size() >= 3)
            n += face.indices.size() - 2;
    return n;
}

// The size the game loads a texture at: halved until it fits, as the build does.
void loadedSize(int32_t& w, int32_t& h, int maxTextureSize) {
    // Halves both sides, rounding up, until neither exceeds the limit; a limit of 0 or less leaves
    // the size alone. 1000x600 at 256 becomes 500x300, then 250x150.
    while (maxTextureSize > 0 && (w > maxTextureSize || h > maxTextureSize)) {
        w = std::max(1, (w + 1) / 2);
        h = std::max(1, (h + 1) / 2);
    }
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// 500000 -> "500,000".
std::string countText(size_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    // Leaves room for at most one comma per three digits.
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left from it are a multiple of three. For
        // "500000", i = 3 leaves 3, giving "500,000"; i = 0 is excluded so six digits get no
        // leading comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace

namespace {

size_t deflateAll(const unsigned char* data, size_t size) {
    z_stream stream{};
    // Window bits 15 + 16 make zlib write a gzip wrapper, so its header and trailer count as a
    // server would send them. If setup fails, the raw size stands as the estimate.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return size;
    // The output is thrown away; only its length is added up, so one 64 KB buffer is reused.
    std::vector<unsigned char> sink(64 * 1024);
    size_t total = 0;
    stream.next_in = const_cast<Bytef*>(data);
    // zlib counts input in 32-bit units: feed it in slices.
    size_t left = size;
    int flush = Z_NO_FLUSH;
    do {
        // Each slice is at most 1 << 30 bytes, so avail_in fits zlib's 32-bit count. Only the last
        // slice gets Z_FINISH; an empty input is one finishing slice that still yields the gzip
        // wrapper.
        const size_t slice = std::min<size_t>(left, 1u << 30);
        stream.avail_in = uInt(slice);
        left -= slice;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status;
        // Drains the output while deflate fills the buffer to the brim. A partly filled buffer
        // means the slice is consumed; Z_STREAM_END means the stream is done.
        do {
            stream.next_out = sink.data();
            stream.avail_out = uInt(sink.size());
            status = deflate(&stream, flush);
            total += sink.size() - stream.avail_out;
        } while (stream.avail_out == 0 && status != Z_STREAM_END);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return total;
}

} // namespace

size_t deflatedSize(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Files at or under the threshold are deflated whole, so the figure is exact.
    if (size <= kDeflateSampleAbove)
        return deflateAll(bytes, size);
    // Large files: 16 slices of 128 KB spread over the file, scaled up. Deflate's window is 32 KB,
    // so a slice compresses much as it does inside the whole file.
    constexpr size_t kSlices = 16, kSlice = 128 * 1024;
    size_t sampled = 0;
    for (size_t i = 0; i < kSlices; ++i) {
        // Offsets run evenly from 0 to size - kSlice. Size exceeds kSlice here, so this never
        // underflows and the last slice ends inside the file.
        const size_t at = (size - kSlice) / (kSlices - 1) * i;
        sampled += deflateAll(bytes + at, kSlice);
    }
    // Scales by the ratio of file size to the 2 MB sampled: for an 8 MB file the sampled total is
    // multiplied by 4.
    return size_t(double(sampled) * double(size) / double(kSlices * kSlice));
}

std::string missingTextureText(const Texture& texture) {
    return "Texture " + quoted(texture.name) + " is missing" +
           (texture.path.empty() ? std::string() : " (" + texture.path + ")") +
           ": its materials show their color only; relink it in Properties.";
}

void addWarningOnce(SizeReport& report, std::string warning) {
    if (std::find(report.warnings.begin(), report.warnings.end(), warning) == report.warnings.end())
        report.warnings.push_back(std::move(warning));
}

// Thresholds are powers of 1024: 1,572,864 bytes gives "1.5 MB" and 2048 gives "2 KB".
std::string byteSizeText(size_t bytes) {
    char text[32];
    if (bytes >= 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
    else if (bytes >= 1024)
        std::snprintf(text, sizeof text, "%.0f KB", double(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%zu B", bytes);
    return text;
}

SizeReport makeSizeReport(const Scene& scene, const std::vector<WebBuildFile>& files, int maxTextureSize,
                          size_t packageBytes, bool zip, const std::vector<size_t>* gzipSizes) {
    SizeReport report;
    report.packageBytes = packageBytes;
    const WebBuildFile* largestFile = nullptr;
    for (size_t i = 0; i < files.size(); ++i) {
        const WebBuildFile& file = files[i];
        // A missing entry or a 0 means no gzip size is known, so the file is deflated here.
        const size_t known = gzipSizes && i < gzipSizes->size() ? (*gzipSizes)[i] : 0;
        SizeReportFile entry{file.path, file.bytes.size(),
                             known > 0 ? known : deflatedSize(file.bytes.data(), file.bytes.size())};
        report.totalRaw += entry.raw;
        report.totalCompressed += entry.compressed;
        report.files.push_back(std::move(entry));
        // Strict comparison keeps the first of equally large files.
        if (!largestFile || file.bytes.size() > largestFile->bytes.size())
            largestFile = &file;
    }
    // Everything is fetched before the game starts, so the download is the whole package, or the
    // whole build as a server with gzip sends it.
    report.download = packageBytes > 0 ? packageBytes : report.totalCompressed;

    // What the scene asks of the GPU, and who asks most.
    const SceneObject* mostTriangles = nullptr;
    size_t mostTriangleCount = 0;
    std::vector<const SceneObject*> drawn;
    std::set<int32_t> textures;
    for (const auto& object : scene.objects) {
        if (!object->visible || object->type != ObjectType::Mesh || !object->mesh)
            continue;
        const size_t n = triangleCount(*object->mesh);
        // A mesh without triangles is not drawn, so it adds no draw call.
        if (n == 0)
            continue;
        report.triangles += n;
        drawn.push_back(object.get());
        if (n > mostTriangleCount) {
            mostTriangleCount = n;
            mostTriangles = object.get();
        }
        // Only the base color texture counts, out-of-range indices are skipped, and the set counts
        // a texture shared by many objects once. Textures without image data are left to the
        // missing-texture warning.
        if (object->material >= 0 && size_t(object->material) < scene.materials.size()) {
            const int32_t t = scene.materials[size_t(object->material)].baseColorTexture;
            if (t >= 0 && size_t(t) < scene.textures.size() && scene.textures[size_t(t)].data)
                textures.insert(t);
        }
    }
    report.drawCalls = drawn.size();
    const Texture* largestTexture = nullptr;
    size_t largestTextureMemory = 0;
    for (int32_t t : textures) {
        const Texture& texture = scene.textures[size_t(t)];
        int32_t w = texture.data->width, h = texture.data->height;
        loadedSize(w, h, maxTextureSize);
        // 4 bytes per pixel, times 4/3 for the mip chain: 1024x1024 gives 4,194,304 * 4 / 3 =
        // 5,592,405 bytes.
        const size_t memory = size_t(w) * size_t(h) * 4 * 4 / 3; // RGBA8 and its mipmaps
        report.textureMemory += memory;
        if (memory > largestTextureMemory) {
            largestTextureMemory = memory;
            largestTexture = &texture;
        }
    }

    // The biggest contributor to the download: the largest texture's file or the densest mesh.
    auto downloadCause = [&]() -> std::string {
        const size_t textureBytes =
            largestTexture ? largestTexture->data->bytes.size() : 0; // before the build re-encodes it
        // Three vertices of 12 bytes each per triangle: 100,000 triangles estimate 3,600,000
        // bytes.
        const size_t meshBytes = mostTriangleCount * 3 * 12;         // a rough share of scene.glb
        // The texture wins ties, and wins outright when no object has triangles.
        if (largestTexture && textureBytes >= meshBytes)
            return "the largest part is texture " + quoted(largestTexture->name) + " (" +
                   byteSizeText(textureBytes) + ")";
        if (mostTriangles)
            return "the largest part is object " + quoted(mostTriangles->name) + " (" + countText(mostTriangleCount) +
                   " triangles)";
        // "?" appears only when the build has no files.
        return "the largest file is " + (largestFile ? largestFile->path : std::string("?"));
    };

    // Portal limits apply only to zips.
    if (zip && files.size() > kPortalMaxFiles)
        report.warnings.push_back("The zip holds " + countText(files.size()) + " files; game portals take at most " +
                                  countText(kPortalMaxFiles) + ".");
    // Only the largest file is tested, so at most one file-size warning appears.
    if (zip && largestFile && largestFile->bytes.size() > kPortalMaxFileBytes)
        report.warnings.push_back(largestFile->path + " is " + byteSizeText(largestFile->bytes.size()) +
                                  "; game portals take files up to " + byteSizeText(kPortalMaxFileBytes) + ": " +
                                  downloadCause() + ".");
    if (report.download > kInitialDownloadBytes)
        report.warnings.push_back("The game downloads " + byteSizeText(report.download) + " before it starts (over " +
                                  byteSizeText(kInitialDownloadBytes) + "): " + downloadCause() + ".");
    // mostTriangles is set whenever any triangle was counted; the check guards the dereference.
    if (report.triangles > kPhoneTriangles && mostTriangles)
        report.warnings.push_back(countText(report.triangles) + " triangles, more than phones draw smoothly (" +
                                  countText(kPhoneTriangles) + "): object " + quoted(mostTriangles->name) + " has " +
                                  countText(mostTriangleCount) + ".");
    // A texture whose file went missing keeps its link in the scene but has no image to ship:
    // its materials show their colour only in the game.
    std::set<int32_t> missing;
    for (const Material& material : scene.materials) {
        const int32_t t = material.baseColorTexture;
        // Walks every material, drawn or not. insert().second gives one warning per texture,
        // however many materials use it.
        if (t >= 0 && size_t(t) < scene.textures.size() && !scene.textures[size_t(t)].data && missing.insert(t).second)
            report.warnings.push_back(missingTextureText(scene.textures[size_t(t)]));
    }
    if (report.drawCalls > kPhoneDrawCalls) {
        std::string names;
        // Names the first three drawn objects in scene order.
        for (size_t i = 0; i < std::min<size_t>(3, drawn.size()); ++i)
            names += (i ? ", " : "") + quoted(drawn[i]->name);
        report.warnings.push_back(countText(report.drawCalls) + " draw calls, more than phones manage (" +
                                  countText(kPhoneDrawCalls) + "): one per mesh object (" + names +
                                  ", ...); join objects that share a material.");
    }
    return report;
}

std::string sizeReportText(const SizeReport& report) {
    std::string text;
    char line[512];
    // The path column is as wide as the longest path, and at least as wide as "file".
    size_t width = 4;
    for (const SizeReportFile& file : report.files)
        width = std::max(width, file.path.size());
    std::snprintf(line, sizeof line, "%-*s %10s %12s\n", int(width), "file", "raw", "compressed");
    text += line;
    for (const SizeReportFile& file : report.files) {
        std::snprintf(line, sizeof line, "%-*s %10s %12s\n", int(width), file.path.c_str(),
                      byteSizeText(file.raw).c_str(), byteSizeText(file.compressed).c_str());
        text += line;
    }
    std::snprintf(line, sizeof line, "%-*s %10s %12s\n", int(width), "total", byteSizeText(report.totalRaw).c_str(),
                  byteSizeText(report.totalCompressed).c_str());
    text += line;
    // The package line appears only for a zip or page; a build folder reports 0.
    if (report.packageBytes > 0)
        text += "Package: " + byteSizeText(report.packageBytes) + "\n";
    text += "Download: " + byteSizeText(report.download) + "\n";
    text += "Triangles: " + countText(report.triangles) + ", draw calls: " + countText(report.drawCalls) +
            ", texture memory: " + byteSizeText(report.textureMemory) + "\n";
    for (const std::string& warning : report.warnings)
        text += "Warning: " + warning + "\n";
    return text;
}

} // namespace orva::game
