#pragma once

#include <functional>
#include <memory>
#include <string>

#include "editor/import_dialog.h"
#include "editor/import_job.h"

// A model import from the request to the adopted scene: the "Import Options" dialog (unless the
// preferences say not to ask), the job on its worker with the "Importing" progress modal, and the
// report of the result.
namespace orva {

class Document;
class StatusLine;
namespace io {
struct Preferences;
}

struct ImportFlow {
    ImportDialogState dialog;
    std::unique_ptr<ImportJob> job; // the import running, null when none
};

// What an import reads and changes.
struct ImportParts {
    Document& document;    // adopts the imported scene
    StatusLine& status;    // the outcome, and every warning in the Messages window
    io::Preferences& prefs; // whether to ask, and the options remembered per format
    std::function<void()> savePreferences; // after the dialog changed `prefs`
    std::function<void()> imported;        // after the document adopted an import (may be empty)
    // Takes what the first draw of an imported mesh sends to the GPU, prepared by the import's
    // worker (may be empty: the renderer then prepares it in the frame).
    std::function<void(uint64_t uid, uint64_t revision, std::shared_ptr<const GpuMeshData> data)> preparedMesh;
};

// Asks for the import options of `path` first, unless `parts.prefs` say not to; then imports with
// the options remembered for the file's format. Refused on the status line while an import runs.
void requestImport(ImportFlow& flow, const std::string& path, ImportParts& parts);
// Imports `path` with `options` now (one undo step). A quick import finishes before this returns;
// a slow one goes on while frames are drawn and its progress modal is up. Refused on the status
// line while an import runs.
void startImport(ImportFlow& flow, const std::string& path, const io::ImportOptions& options, ImportParts& parts);
// The "Import Options" dialog; "Import" remembers the options for the format and starts the import.
// Call among the modals.
void drawImportOptions(ImportFlow& flow, ImportParts& parts);
// The "Importing" modal with its progress and Cancel while the job runs; the frame after the job
// finished, the result is adopted (or the failure reported) and the modal closes.
void drawImportProgress(ImportFlow& flow, ImportParts& parts);

} // namespace orva
