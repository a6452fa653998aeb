/*
 * Packs a web game into one file, a zip or a single HTML page, chosen by the target's extension.
 * packageWebGame checks the extension and the target's folder before any building, makes the
 * game's files in memory with makeGameFiles, turns them into zip bytes (makeZip) or a page
 * (makeSingleHtml), writes the result atomically, then fills a size report. makeZip builds the
 * archive inside a libzip memory source and can hand back each entry's deflated size, so the
 * report need not compress again. estimateSingleHtmlBytes guesses the single page's size without
 * building anything.
 */
#include "game/web_package.h"

#include "game/level_check.h"
#include "game/size_report.h"
#include "io/file_utils.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace orva::game {

namespace {

// Relative, "/"-separated, every part a plain name: nothing can land outside the unpacked folder.
bool safeEntryName(const std::string& path) {
    // The colon test also refuses drive letters such as "C:x".
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos)
        return false;
    size_t from = 0;
    // The test is <=, not <, so a trailing slash still yields a last, empty part: "a/" splits into
    // "a" and "" and fails, as does "a//b"; "a/b" ends with from = 4 past its size 3.
    while (from <= path.size()) {
        const size_t end = std::min(path.find('/', from), path.size());
        const std::string part = path.substr(from, end - from);
        if (part.empty() || part == "." || part == "..")
            return false;
        from = end + 1;
    }
    return true;
}

// Deflate is worth it only when it shrinks the file: the compressed scene still deflates to about
// a third, while PNG and JPEG images usually come out a few bytes larger. Files above a few
// megabytes are judged from slices (deflatedSize), so the test costs little beside the real work.
bool storedAsIs(const WebBuildFile& file) {
    if (file.bytes.empty())
        return true;
    // gzip's 18 bytes of header and trailer are not part of a zip entry.
    const size_t deflated = deflatedSize(file.bytes.data(), file.bytes.size());
    // The 18 is added to the raw size so only the deflate stream is weighed: a 1000-byte PNG whose
    // gzip is 1020 bytes has 1002 bytes of deflate, and 1020 >= 1018 stores it as is.
    return deflated >= file.bytes.size() + 18;
}

// zip_discard drops an archive without writing it, so any early return leaves no half-made zip.
struct ZipDeleter {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceDeleter {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// Always false, so callers can return its result directly.
bool zipFailure(std::string* error, const char* what) {
    if (error)
        *error = std::string("Could not make the zip: ") + what + ".";
    return false;
}

// The folder must exist and take files; as root the permission bits do not say so, so a probe
// file decides. The message names the folder and what is wrong with it.
bool checkFolder(const std::filesystem::path& target, std::string* error) {
    // A bare file name has no parent part; its folder is the current one.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        if (error)
            *error = io::fileError("save", io::pathToUtf8(target),
                                   "the folder " + io::pathToUtf8(folder) + " does not exist");
        return false;
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        // errno is copied at once, before the message building below can change it.
        const int err = errno;
        if (error)
            *error = io::fileError("save", io::pathToUtf8(target), err);
        return false;
    }
    return true;
}

} // namespace

bool packageKindForPath(const std::string& path, PackageKind& kind, std::string* error) {
    const std::string ext = io::lowerExtension(path);
    // Any other extension fails and leaves `kind` as it was.
    if (ext == ".zip") {
        kind = PackageKind::Zip;
        return true;
    }
    if (ext == ".html" || ext == ".htm") {
        kind = PackageKind::SingleHtml;
        return true;
    }
    if (error)
        *error = "Cannot package to " + path + ": the file name must end in .zip or .html.";
    return false;
}

bool makeZip(const std::vector<WebBuildFile>& files, std::vector<uint8_t>& out, std::string* error,
             std::vector<size_t>* deflatedSizes) {
    out.clear();
    zip_error_t zipError;
    zip_error_init(&zipError);
    // With no buffer and length 0, this is an empty memory source that the archive is written
    // into.
    std::unique_ptr<zip_source_t, SourceDeleter> memory(zip_source_buffer_create(nullptr, 0, 0, &zipError));
    zip_error_fini(&zipError);
    if (!memory)
        return zipFailure(error, "out of memory");
    zip_error_init(&zipError);
    // ZIP_TRUNCATE starts from an empty archive whatever the source holds.
    std::unique_ptr<zip_t, ZipDeleter> archive(zip_open_from_source(memory.get(), ZIP_TRUNCATE, &zipError));
    zip_error_fini(&zipError);
    if (!archive)
        return zipFailure(error, "the archive could not be opened");
    zip_source_keep(memory.get()); // the archive lets go of it on close; we read it afterwards

    for (const WebBuildFile& file : files) {
        if (!safeEntryName(file.path)) {
            if (error)
                *error = "Could not make the zip: " + file.path + " is not a relative path inside the game.";
            return false;
        }
        // Freeing flag 0: the entry points at file.bytes without owning them, so `files` must stay
        // alive until zip_close below, which it does for the whole call.
        zip_source_t* source = zip_source_buffer(archive.get(), file.bytes.data(), file.bytes.size(), 0);
        if (!source)
            return zipFailure(error, "out of memory");
        const zip_int64_t index = zip_file_add(archive.get(), file.path.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The add failed, so the archive never took the source and it is freed here.
            zip_source_free(source);
            if (error)
                *error = "Could not make the zip: " + file.path + " could not be added (" +
                         zip_strerror(archive.get()) + ").";
            return false;
        }
        // Entries are stored or deflated at level 6, chosen per file by storedAsIs.
        zip_set_file_compression(archive.get(), zip_uint64_t(index), storedAsIs(file) ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 6);
    }
    // zip_close writes the whole archive into `memory`; on failure the archive is still open and
    // its deleter discards it.
    if (zip_close(archive.get()) != 0)
        return zipFailure(error, zip_strerror(archive.get()));
    (void)archive.release(); // closed: nothing left to discard

    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size comes from the source's stat; the source must be opened before it can be read.
    if (zip_source_stat(memory.get(), &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        zip_source_open(memory.get()) != 0)
        return zipFailure(error, "the archive could not be read back");
    out.resize(size_t(stat.size));
    const zip_int64_t got = zip_source_read(memory.get(), out.data(), out.size());
    zip_source_close(memory.get());
    if (got != zip_int64_t(out.size()))
        return zipFailure(error, "the archive could not be read back");

    // Entry i is files[i], since each was added in order to an empty archive. Stored entries and a
    // failed reopen leave 0, and the zip still counts as made.
    if (deflatedSizes) {
        deflatedSizes->assign(files.size(), 0);
        zip_error_init(&zipError);
        zip_t* written = zip_open_from_source(memory.get(), ZIP_RDONLY, &zipError);
        zip_error_fini(&zipError);
        if (written) {
            // zip_discard below drops the archive's hold on `memory`; this extra reference keeps
            // the source for its own deleter.
            zip_source_keep(memory.get());
            for (size_t i = 0; i < files.size(); ++i) {
                zip_stat_t entry;
                zip_stat_init(&entry);
                if (zip_stat_index(written, zip_uint64_t(i), 0, &entry) == 0 && (entry.valid & ZIP_STAT_COMP_SIZE) &&
                    (entry.valid & ZIP_STAT_COMP_METHOD) && entry.comp_method == ZIP_CM_DEFLATE)
                    (*deflatedSizes)[i] = size_t(entry.comp_size);
            }
            zip_discard(written);
        }
    }
    return true;
}

// Counts the runtime files, 8 bytes per triangle and each base-colour image once, then the base64
// growth: an n-sided face gives n - 2 triangles, so a quad adds 16, and 300 bytes become 300 / 3 *
// 4 + 4 = 404.
size_t estimateSingleHtmlBytes(const Scene& scene) {
    size_t bytes = 0;
    size_t count = 0;
    const RuntimeFile* runtime = webRuntimeFiles(&count);
    for (size_t i = 0; i < count; ++i)
        bytes += runtime[i].size;
    std::vector<bool> textureCounted(scene.textures.size(), false);
    for (const auto& object : scene.objects) {
        if (!object->visible || object->type != ObjectType::Mesh || !object->mesh)
            continue;
        for (const Face& face : object->mesh->faces)
            bytes += face.indices.size() >= 3 ? 8 * (face.indices.size() - 2) : 0;
        // A mesh without a valid material has no image to count.
        if (object->material < 0 || size_t(object->material) >= scene.materials.size())
            continue;
        const int32_t t = scene.materials[size_t(object->material)].baseColorTexture;
        if (t >= 0 && size_t(t) < scene.textures.size() && !textureCounted[size_t(t)] && scene.textures[size_t(t)].data) {
            textureCounted[size_t(t)] = true;
            bytes += scene.textures[size_t(t)].data->bytes.size();
        }
    }
    return bytes / 3 * 4 + 4;
}

bool packageWebGame(const Scene& scene, const std::string& path, const WebBuildOptions& options,
                    WebPackageResult* result, std::string* error) {
    // A lone scene is a one-level game with an empty level name.
    return packageWebGame(std::vector<GameLevel>{GameLevel{"", &scene}}, path, options, result, error);
}

bool packageWebGame(const std::vector<GameLevel>& levels, const std::string& path, const WebBuildOptions& options,
                    WebPackageResult* result, std::string* error) {
    if (levels.empty()) {
        if (error)
            *error = "The game has no levels to build.";
        return false;
    }
    // The first level's scene is the one the size report describes.
    const Scene& scene = *levels.front().scene;
    PackageKind kind;
    // Extension and folder are checked before makeGameFiles, so a bad target fails before the
    // costly build.
    if (!packageKindForPath(path, kind, error))
        return false;
    const std::filesystem::path target = io::pathFromUtf8(path);
    if (!checkFolder(target, error))
        return false;

    std::vector<WebBuildFile> files;
    PlayerSpawn spawn;
    if (!makeGameFiles(levels, options, files, &spawn, error))
        return false;

    std::vector<uint8_t> bytes;
    std::vector<size_t> deflated; // the zip's own deflate sizes, reused by the size report
    if (kind == PackageKind::Zip) {
        if (!makeZip(files, bytes, error, &deflated))
            return false;
    } else {
        std::string page;
        if (!makeSingleHtml(files, page, error))
            return false;
        bytes.assign(page.begin(), page.end());
    }
    // writeFileAtomic writes beside the target and renames: a full disk or a refused write leaves
    // no partial package under the final name.
    std::string writeError;
    if (!io::writeFileAtomic(path, bytes.data(), bytes.size(), &writeError)) {
        if (error)
            *error = writeError + " (no partial package was left).";
        return false;
    }
    if (result) {
        result->path = path;
        result->kind = kind;
        result->spawn = spawn;
        // gzip adds a 10-byte header and an 8-byte trailer to the deflate stream.
        for (size_t& size : deflated)
            size = size > 0 ? size + 18 : 0;
        // A maximum of 0 tells the report that images were left at their own size.
        result->report = makeSizeReport(scene, files, options.compress ? options.maxTextureSize : 0, bytes.size(),
                                        kind == PackageKind::Zip, deflated.empty() ? nullptr : &deflated);
        // Level problems only add warnings; the package has already been written.
        for (std::string& line : checkGameLevels(levels))
            addWarningOnce(result->report, std::move(line));
    }
    return true;
}

} // namespace orva::game
