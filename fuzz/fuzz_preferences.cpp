// The preferences file, key bindings included: any bytes give preferences (the defaults where a
// value is wrong) and at most one warning, never a crash; what was read saves and reads back to
// the same values without a warning.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "io/preferences.h"

using orva::fuzz::check;

namespace {

bool same(const orva::io::Preferences& a, const orva::io::Preferences& b) {
    return a.undoMemoryLimitMiB == b.undoMemoryLimitMiB && a.autosaveSeconds == b.autosaveSeconds &&
           a.backupCount == b.backupCount && a.useBuiltInFileBrowser == b.useBuiltInFileBrowser &&
           a.recentFiles == b.recentFiles && a.interfaceScalePercent == b.interfaceScalePercent &&
           a.importOptions == b.importOptions && a.askImportOptions == b.askImportOptions &&
           a.keyBindings == b.keyBindings && a.windowX == b.windowX && a.windowY == b.windowY &&
           a.windowWidth == b.windowWidth && a.windowHeight == b.windowHeight &&
           a.windowMaximized == b.windowMaximized;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = orva::fuzz::writeScratch("preferences.json", data, size);
    std::string warning;
    const orva::io::Preferences prefs = orva::io::loadPreferences(path, &warning);

    const std::string again = (orva::fuzz::scratchFolder() / "again.json").string();
    std::string error;
    if (!orva::io::savePreferences(again, prefs, &error)) {
        // Only text that is not UTF-8 (a recent file's path, a key) cannot be written as JSON.
        check(!error.empty());
        return 0;
    }
    std::string secondWarning;
    check(same(orva::io::loadPreferences(again, &secondWarning), prefs));
    check(secondWarning.empty());
    return 0;
}
