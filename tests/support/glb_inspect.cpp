/*
 * Builds one shell command that runs the inspection script under node with every path as a
 * separately quoted argument, runs it, and parses its standard output as a JSON array of reports;
 * standard error only ends up in the failure text.
 */
#include "support/glb_inspect.h"

#include "support/shell.h"

namespace orva::test {

nlohmann::json inspectGlbFiles(const std::vector<std::string>& paths, std::string* error, bool geometry) {
    const std::string node = ORVA_NODE_EXECUTABLE;
    if (node.empty() || node.find("NOTFOUND") != std::string::npos) {
        *error = "node was not found when the build was configured (tools/setup.sh installs it)";
        return nlohmann::json::array();
    }
    std::string command = shellQuoted(node) + " " + shellQuoted(ORVA_INSPECT_GLB_SCRIPT);
    if (geometry)
        command += " --geometry";
    for (const std::string& path : paths)
        command += " " + shellQuoted(path);
    std::string output, log;
    const int status = runShell(command, &output, &log);

    // With exceptions off, output that is not JSON parses to a discarded value, which fails the
    // is_array check below instead of throwing.
    nlohmann::json reports = nlohmann::json::parse(output, nullptr, false);
    if (status != 0 || !reports.is_array() || reports.size() != paths.size()) {
        *error = "inspect_glb.mjs failed (status " + std::to_string(status) + "; run npm ci in the repository root " +
                 "if gltf-validator or three is missing):\n" + log;
        return nlohmann::json::array();
    }
    return reports;
}

} // namespace orva::test
