#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Re-encodes a GLB file for download size: mesh data with EXT_meshopt_compression (vertex and index
// codecs of meshoptimizer) and KHR_mesh_quantization, images optionally shrunk and turned into
// JPEG. Everything else in the file (nodes, materials, extras, other extensions) passes through.
// The result needs a loader that knows both extensions (three.js with its meshopt decoder does).
namespace orva::io {

// Precision kept by compressGlb. Positions and UVs stay 32-bit floats with a kGlbPositionBits /
// kGlbUvBits bit mantissa and one exponent shared by the components of a vertex: a decoded value
// differs from the source by at most max(m, 1) * 2^-(bits - 1), m being the largest magnitude among
// that vertex's components (3.1e-5 for values up to 1: a UV, or a position within a metre of the
// origin; 3 cm at 1 km). Normals are 16-bit octahedral vectors with kGlbNormalBits bits per axis
// (well under 0.1 degrees of error).
constexpr int kGlbPositionBits = 16;
constexpr int kGlbUvBits = 16;
constexpr int kGlbNormalBits = 12;

struct GlbCompressOptions {
    bool geometry = true;   // meshopt + quantization of the mesh data
    int maxTextureSize = 0; // images larger on either side are halved until they fit; 0 keeps them
    int jpegQuality = 85;   // opaque images are stored as JPEG at this quality when that is smaller
};

// What compressGlb did, for the size report.
struct GlbCompressStats {
    size_t imagesShrunk = 0;    // images halved to fit maxTextureSize
    size_t imagesToJpeg = 0;    // opaque images re-encoded as JPEG
    size_t meshDataBefore = 0;  // bytes of vertex and index data before
    size_t meshDataAfter = 0;   // and after the codecs
};

// Fills `out` with the re-encoded file (replacing its content). `in` must be a GLB with its buffer
// in the binary chunk, as buildGlb writes it. Returns false with one sentence in `error` when `in`
// is not such a file or an image cannot be re-encoded; `out` then holds nothing useful.
bool compressGlb(const std::vector<uint8_t>& in, const GlbCompressOptions& options, std::vector<uint8_t>& out,
                 std::string* error = nullptr, GlbCompressStats* stats = nullptr);

} // namespace orva::io
