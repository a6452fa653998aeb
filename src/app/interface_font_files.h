#pragma once

#include <cstddef>

namespace orva {

// One font compiled into the executable (the table is generated at build time from Debian's font
// packages by cmake/embed_files.cmake; src/CMakeLists.txt names the files).
struct InterfaceFontFile {
    const char* name;          // e.g. "ui.otf"
    const unsigned char* data; // the font file's bytes, exactly as installed
    size_t size;               // byte count
};

// The table, in the order ui.otf, icons.ttf; `count` receives its length.
const InterfaceFontFile* interfaceFontFiles(size_t* count);

} // namespace orva
