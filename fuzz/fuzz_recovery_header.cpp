// Recovery files found in the recovery folder: any bytes either read or fail with one sentence,
// never crash; a header that was read writes back and reads to the same values, and a whole file
// whose header reads either loads or fails with a message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "io/recovery_files.h"

using orva::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = orva::fuzz::writeScratch("copy.autosave", data, size);
    orva::io::RecoveryInfo info;
    std::string error;
    if (!orva::io::readRecoveryInfo(path, info, &error)) {
        check(!error.empty());
        return 0;
    }

    const std::string written = orva::io::encodeRecoveryFile(info, "{}");
    const std::string again =
        orva::fuzz::writeScratch("again.autosave", reinterpret_cast<const uint8_t*>(written.data()), written.size());
    orva::io::RecoveryInfo back;
    check(orva::io::readRecoveryInfo(again, back, &error));
    check(back.scenePath == info.scenePath && back.sceneName == info.sceneName &&
          back.savedUnixMs == info.savedUnixMs && back.pid == info.pid && back.processStart == info.processStart);

    orva::io::ProjectData scene;
    error.clear();
    if (!orva::io::loadRecoveryFile(path, back, scene, &error))
        check(!error.empty());
    return 0;
}
