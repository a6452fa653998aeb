// Writes one of the ready-made levels as a scene file, so that browser tests can build it with the
// real program exactly as a user's saved project would be built.
// Usage: orva_write_template NAME FILE.orva   (NAME as the template list shows it)
#include "document/project_templates.h"
#include "io/scene_file.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: orva_write_template NAME FILE.orva\n", stderr);
        return 2;
    }
    size_t count = 0;
    const orva::ProjectTemplate* templates = orva::projectTemplates(&count);
    for (size_t i = 0; i < count; ++i) {
        if (std::strcmp(templates[i].name, argv[1]) != 0)
            continue;
        std::string error;
        if (!orva::io::saveOrvaProject(argv[2], templates[i].makeScene(), {}, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "No template is named \"%s\".\n", argv[1]);
    return 1;
}
