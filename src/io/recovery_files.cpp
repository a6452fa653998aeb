/*
 * Writes, reads and lists auto-save recovery files, each one line of JSON followed by a scene
 * text. encodeRecoveryFile puts the header line in front of the scene text. readRecoveryInfo reads
 * only the start of a file to get its header, while loadRecoveryFile reads the whole file and
 * hands the rest to deserializeOrvaProject. Both readers accept a header only through parseHeader.
 * listRecoveryFiles runs readRecoveryInfo on each ".autosave" file in a folder and compares each
 * header's time with the scene file's modification time.
 */
#include "io/recovery_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "io/file_utils.h"

namespace orva::io {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The header is one short line; anything longer is not a recovery file.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
// parseHeader demands exactly this value, so changing it makes every file written before
// unreadable.
constexpr int kRecoveryFormat = 1;

// Works byte by byte, so a UTF-8 stem "Café" becomes "Caf__", since é is two bytes.
std::string sanitizedStem(const std::string& scenePath) {
    std::string stem = scenePath.empty() ? std::string("Untitled") : fileStem(scenePath);
    for (char& c : stem) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!keep)
            c = '_';
    }
    // Checked again because the stem of a non-empty path can itself be empty.
    return stem.empty() ? std::string("Untitled") : stem;
}

// Parsing with exceptions off turns a non-JSON line into a discarded value, which fails is_object.
// All keys are read into a local copy, so `info` changes only when every one is present and typed
// right.
bool parseHeader(std::string_view line, RecoveryInfo& info) {
    const json header = json::parse(line, nullptr, false);
    if (!header.is_object())
        return false;
    auto integer = [&](const char* key, auto& out) {
        auto it = header.find(key);
        if (it == header.end() || !it->is_number_integer())
            return false;
        // `out` may be an int, int64_t, int32_t or uint64_t; get converts to whichever it is.
        out = it->get<std::decay_t<decltype(out)>>();
        return true;
    };
    auto text = [&](const char* key, std::string& out) {
        auto it = header.find(key);
        if (it == header.end() || !it->is_string())
            return false;
        out = it->get<std::string>();
        return true;
    };
    int format = 0;
    RecoveryInfo read;
    if (!integer("orvaRecovery", format) || format != kRecoveryFormat || !text("scenePath", read.scenePath) ||
        !text("sceneName", read.sceneName) || !integer("savedUnixMs", read.savedUnixMs) || !integer("pid", read.pid) ||
        !integer("processStart", read.processStart))
        return false;
    info = std::move(read);
    return true;
}

// Modification time of `path` in milliseconds since 1970; -1 when it does not exist.
int64_t modifiedMs(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return -1;
    // Whole seconds plus the nanoseconds cut to milliseconds: tv_sec 10 with tv_nsec 250000000
    // gives 10250.
    return int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

std::string unreadable(const std::string& path, const std::string& why) {
    return "The auto-save " + fileName(path) + " could not be read: " + why;
}

} // namespace

std::string recoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored and the HOME fallback is tried instead.
    if (state && state[0] == '/')
        return std::string(state) + "/orva/recovery";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/orva/recovery";
    return {};
}

std::string recoveryFileName(const std::string& scenePath, int32_t pid) {
    std::string full = scenePath;
    if (!scenePath.empty()) {
        std::error_code ec;
        // Hashing the absolute, normalized path makes "a/../Main.orva" and "Main.orva" from the
        // same working folder give one name. When that fails, the path is hashed as given.
        const fs::path absolute = fs::absolute(pathFromUtf8(scenePath), ec).lexically_normal();
        if (!ec)
            full = pathToUtf8(absolute);
    }
    // 16 zero-padded hex digits plus the terminating byte.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(fnv1a64(reinterpret_cast<const uint8_t*>(full.data()), full.size())));
    return sanitizedStem(scenePath) + "_" + hash + "_" + std::to_string(pid) + kRecoveryExtension;
}

std::string encodeRecoveryFile(const RecoveryInfo& info, std::string sceneText) {
    json header = json::object();
    header["orvaRecovery"] = kRecoveryFormat;
    header["scenePath"] = info.scenePath;
    header["sceneName"] = info.sceneName;
    header["savedUnixMs"] = info.savedUnixMs;
    header["pid"] = info.pid;
    header["processStart"] = info.processStart;
    // Invalid UTF-8 in a path is replaced rather than thrown on: the scene text is what matters.
    std::string line = header.dump(-1, ' ', false, json::error_handler_t::replace);
    line += '\n';
    sceneText.insert(0, line);
    return sceneText;
}

bool readRecoveryInfo(const std::string& path, RecoveryInfo& info, std::string* error) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    if (!in) {
        setError(error, unreadable(path, "it cannot be opened."));
        return false;
    }
    std::string line;
    // At most kMaxHeaderBytes are read; gcount trims the buffer for shorter files. A newline
    // beyond that span fails the read.
    line.resize(kMaxHeaderBytes);
    in.read(line.data(), std::streamsize(line.size()));
    line.resize(size_t(in.gcount()));
    const size_t end = line.find('\n');
    if (end == std::string::npos || !parseHeader(std::string_view(line).substr(0, end), info)) {
        setError(error, unreadable(path, "it is damaged or cut short."));
        return false;
    }
    return true;
}

bool loadRecoveryFile(const std::string& path, RecoveryInfo& info, ProjectData& out, std::string* error,
                      std::vector<std::string>* warnings) {
    std::string text;
    std::string why;
    if (!readFile(path, text, &why)) {
        setError(error, unreadable(path, why));
        return false;
    }
    // min maps npos to text.size(), so a file without any newline ends up at the failure below.
    const size_t end = std::min(text.find('\n'), text.size());
    RecoveryInfo read;
    if (end == text.size() || end > kMaxHeaderBytes || !parseHeader(std::string_view(text).substr(0, end), read)) {
        setError(error, unreadable(path, "it is damaged or cut short."));
        return false;
    }
    // Textures are embedded: no folder to resolve texture paths against.
    text.erase(0, end + 1);
    ProjectData data;
    if (!deserializeOrvaProject(text, data, &why, warnings)) {
        setError(error, unreadable(path, why));
        return false;
    }
    info = std::move(read);
    out = std::move(data);
    return true;
}

std::vector<RecoveryEntry> listRecoveryFiles(const std::string& folder, std::vector<std::string>* problems) {
    std::vector<RecoveryEntry> entries;
    std::error_code ec;
    // With an error_code, a missing folder sets ec and the loop never runs. An error in
    // mid-listing ends it with the entries found so far.
    for (fs::directory_iterator it(pathFromUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
        // The comparison is byte for byte, so ".AUTOSAVE" is skipped.
        if (pathToUtf8(it->path().extension()) != kRecoveryExtension)
            continue;
        RecoveryEntry entry;
        entry.file = pathToUtf8(it->path());
        std::string error;
        if (!readRecoveryInfo(entry.file, entry.info, &error)) {
            if (problems)
                problems->push_back(error);
            continue;
        }
        const int64_t sceneMs = modifiedMs(entry.info.scenePath);
        // An empty or missing scene path gives -1 and counts as newer. Equal times do not: a scene
        // at 1000 ms and a copy at 1000 ms give false.
        entry.newerThanScene = sceneMs < 0 || sceneMs < entry.info.savedUnixMs;
        entries.push_back(std::move(entry));
    }
    // Newest first; equal times fall back to the file path, so repeated listings keep one order.
    std::sort(entries.begin(), entries.end(), [](const RecoveryEntry& a, const RecoveryEntry& b) {
        return a.info.savedUnixMs != b.info.savedUnixMs ? a.info.savedUnixMs > b.info.savedUnixMs : a.file < b.file;
    });
    return entries;
}

std::string localClockTime(int64_t unixMs) {
    // The integer division truncates, and localtime_r converts to the local zone. "HH:MM" fits the
    // 8-byte buffer.
    const std::time_t t = std::time_t(unixMs / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
    return buf;
}

int64_t unixTimeMs() {
    // The wall clock, the same base as the file times modifiedMs compares against.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace orva::io
