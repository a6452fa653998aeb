#pragma once

#include "io/import_options.h"

#include <string>

// The "Import Options" dialog shown before a model is imported: the file's unit, the scale, the up
// axis, "Merge all meshes into one object", "Apply transforms" and "Don't ask again". The editor
// fills it from the options remembered for the file's format and imports on "Import".
namespace orva {

struct ImportDialogState {
    bool requestOpen = false; // the dialog opens on the next draw
    std::string path;         // the model to import
    io::ImportOptions options;
    // The format key ("gltf") whose last used options these are; empty when they are the defaults.
    std::string rememberedFor;
    bool unitKnown = false; // the file states its unit...
    double unitMetres = 1.0; // ...as metres per file unit
    bool dontAsk = false;
};

enum class ImportDialogAnswer { None, Import, Cancel };

// Draws the dialog while it is open; the answer comes once, in the frame of the click.
ImportDialogAnswer drawImportDialog(ImportDialogState& state);

} // namespace orva
