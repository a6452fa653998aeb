#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Gzip copies written beside the files of a web build at build time ("index.html.gz" beside
// "index.html"), so that the local server, or any static server set up for it, sends the page
// compressed without compressing anything while a player waits.
namespace orva::game {

// Appended to a file's name to name its gzip copy.
constexpr std::string_view kPrecompressedSuffix = ".gz";

// The zlib level of a copy of `size` bytes: the smallest zlib makes (9) for the page, the scripts
// and small scenes, where it costs little; zlib's default (6) for larger files. Measured on a
// 2 M-triangle level (bench_publish.cpp): its 11 MB compressed scene.glb takes 2.7 times as long
// at level 9 for 3 % less, and its 57 MB plain one 3.3 times as long for nothing.
constexpr size_t kPrecompressBestUpTo = size_t(1) << 20;
int precompressLevel(size_t size);

// A copy is kept only when it saves at least this share of the file: for data that is compressed
// already the browser would spend time inflating it for next to no smaller download.
constexpr double kPrecompressMinSaving = 0.05;

// The gzip copy of the file at `path` (relative to the build folder, "/"-separated) holding
// `bytes`: made for the types a server sends compressed (page, scripts, JSON, glTF, WebAssembly;
// not images) when it saves at least kPrecompressMinSaving of the bytes; nothing otherwise.
std::optional<std::string> precompressedCopy(std::string_view path, std::string_view bytes);

} // namespace orva::game
