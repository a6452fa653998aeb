#pragma once
// Readers that take a path get the fuzzer's bytes through a file in a folder of this process's
// own, in memory when /dev/shm exists so that runs stay fast.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace orva::fuzz {

inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::filesystem::path made = base / ("orva-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return folder;
}

inline std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    const std::filesystem::path file = scratchFolder() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  std::streamsize(size));
    return file.string();
}

inline void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace orva::fuzz
