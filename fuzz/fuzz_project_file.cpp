// A project folder's manifest: any bytes either open as a project or fail with one sentence,
// never crash; what was opened saves and opens again to the same scene list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "io/project.h"

using orva::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two scene files exist, so that entries naming them are kept and others skipped.
    static const bool scenesMade = [] {
        const uint8_t empty[] = {'{', '}'};
        orva::fuzz::writeScratch("project/Scenes/Main.orva", empty, sizeof empty);
        orva::fuzz::writeScratch("project/Scenes/Level 2.orva", empty, sizeof empty);
        return true;
    }();
    (void)scenesMade;
    const std::string manifest = orva::fuzz::writeScratch("project/project.json", data, size);

    orva::io::Project project;
    std::string error;
    if (!project.open(manifest, &error)) {
        check(!error.empty() && !project.isOpen());
        return 0;
    }
    check(!project.scenes.empty());
    if (!project.save(&error)) {
        check(!error.empty());
        return 0;
    }
    orva::io::Project back;
    check(back.open(manifest, &error));
    check(back.scenes == project.scenes && back.activeScene == project.activeScene);
    return 0;
}
