// A model import from the request to the adopted scene.
//
// Index of this file:
// [SECTION] Starting
// [SECTION] Progress and result

#include "editor/import_flow.h"

#include <cctype>
#include <vector>

#include <imgui.h>

#include "document/document.h"
#include "editor/status_line.h"
#include "io/file_utils.h"
#include "io/model_import.h"
#include "io/preferences.h"

namespace orva {

namespace {

// An import that takes less than this finishes before the frame ends and shows no progress.
constexpr double kImportProgressDelaySeconds = 0.5;

// Runs on the main thread once the job has finished. Moving the job out leaves flow.job null, and
// the job's destructor joins the worker when this function returns. A cancelled job reports only
// the cancel; a failed one reports its error and logs its warnings and reader messages; a
// successful one has the document adopt the worker's scene, hands over the prepared GPU data and
// writes a summary.
void finishImport(ImportFlow& flow, ImportParts& parts) {
    const std::unique_ptr<ImportJob> job = std::move(flow.job);
    const std::string& path = job->path();
    const io::ImportResult& result = job->result;
    // A cancelled import changes nothing, even when the importer finished just before it heard.
    if (job->cancelRequested()) {
        parts.status.set("Import cancelled.");
        return;
    }
    if (!job->succeeded) {
        parts.status.error("Import failed", job->error);
        for (const std::string& warning : result.warnings)
            parts.status.log(MessageKind::Warning, io::fileName(path) + ": " + warning);
        for (const std::string& message : result.readerMessages)
            parts.status.log(MessageKind::Info, io::fileName(path) + ": " + message);
        return;
    }
    // The scene moved in is the worker's copy of the document's scene, taken when the job started,
    // with the imported objects added.
    parts.document.adoptImport(std::move(job->scene), path, result);
    // Each mesh's data is moved out of the job into the callback; with no callback set the
    // prepared data is dropped along with the job.
    if (parts.preparedMesh)
        for (ImportJob::PreparedMesh& mesh : job->prepared)
            parts.preparedMesh(mesh.uid, mesh.revision, std::move(mesh.data));
    if (parts.imported)
        parts.imported();
    std::string text = "Imported " + io::fileName(path) + ": " + io::importSummary(result);
    // Missing textures are in the summary already.
    std::vector<std::string> warnings;
    for (const std::string& w : result.warnings)
        if (w.rfind("Texture not found: ", 0) != 0)
            warnings.push_back(w);
    // Example: three remaining warnings show the first one and " +2 more in View > Messages"; a
    // single one is shown alone.
    if (warnings.size() == 1)
        text += "  (" + warnings.front() + ")";
    else if (warnings.size() > 1)
        text += "  (" + warnings.front() + " +" + std::to_string(warnings.size() - 1) + " more in View > Messages)";
    // The kind is Warning whenever any warning came, including texture warnings that were left out
    // of the text.
    parts.status.set(text, result.warnings.empty() ? MessageKind::Info : MessageKind::Warning);
    // Every warning in full in the Messages window, and there only what the model reader logged
    // about its own work: it seldom means anything to the user.
    for (const std::string& warning : result.warnings)
        parts.status.log(MessageKind::Warning, io::fileName(path) + ": " + warning);
    for (const std::string& message : result.readerMessages)
        parts.status.log(MessageKind::Info, io::fileName(path) + ": " + message);
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Starting
//-----------------------------------------------------------------------------

void requestImport(ImportFlow& flow, const std::string& path, ImportParts& parts) {
    // One job at a time: a request while one runs is refused before the dialog state is touched,
    // so the running job and the dialog stay as they are.
    if (flow.job) {
        parts.status.set("An import is running: wait for it or cancel it");
        return;
    }
    // Options are looked up by the path's format key; with none stored the defaults are used and
    // rememberedFor stays empty.
    const std::string format = io::importOptionsKey(path);
    const auto remembered = parts.prefs.importOptions.find(format);
    const io::ImportOptions options =
        remembered != parts.prefs.importOptions.end() ? remembered->second : io::ImportOptions();
    if (!parts.prefs.askImportOptions) {
        startImport(flow, path, options, parts);
        return;
    }
    ImportDialogState& dialog = flow.dialog;
    dialog.path = path;
    dialog.options = options;
    dialog.rememberedFor = remembered != parts.prefs.importOptions.end() ? format : std::string();
    // The probe writes unitMetres, and its result picks which unit line the dialog shows.
    dialog.unitKnown = io::probeFileUnit(path, dialog.unitMetres);
    // Cleared for every new dialog, so a tick left on a cancelled dialog does not carry over to
    // the next import.
    dialog.dontAsk = false;
    dialog.requestOpen = true;
}

void startImport(ImportFlow& flow, const std::string& path, const io::ImportOptions& options, ImportParts& parts) {
    if (flow.job) {
        parts.status.set("An import is running: wait for it or cancel it");
        return;
    }
    // The job takes a copy of the document's scene as it is at this moment and starts its worker
    // at once.
    flow.job = std::make_unique<ImportJob>(parts.document.state.scene, path, options);
    // Blocks the main thread for at most half a second; a job done by then is finished here and no
    // progress modal ever opens, otherwise drawImportProgress picks it up in later frames.
    if (flow.job->waitFor(kImportProgressDelaySeconds))
        finishImport(flow, parts);
}

void drawImportOptions(ImportFlow& flow, ImportParts& parts) {
    ImportDialogState& dialog = flow.dialog;
    if (drawImportDialog(dialog) != ImportDialogAnswer::Import)
        return;
    // The choice is remembered for the format even when the import then fails.
    parts.prefs.importOptions[io::importOptionsKey(dialog.path)] = dialog.options;
    // The tick only switches asking off; this path never switches it back on.
    if (dialog.dontAsk)
        parts.prefs.askImportOptions = false;
    // Saved before the import starts, so an import that then fails still leaves the chosen options
    // stored.
    if (parts.savePreferences)
        parts.savePreferences();
    startImport(flow, dialog.path, dialog.options, parts);
}

//-----------------------------------------------------------------------------
// [SECTION] Progress and result
//-----------------------------------------------------------------------------

void drawImportProgress(ImportFlow& flow, ImportParts& parts) {
    ImportJob* job = flow.job.get();
    if (!job)
        return;
    // The modal, if it was open, is closed in this same frame before finishing, so no "Importing"
    // window stays up once flow.job is gone.
    if (job->finished()) {
        if (ImGui::IsPopupOpen("Importing") && ImGui::BeginPopupModal("Importing")) {
            ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
        finishImport(flow, parts);
        return;
    }
    // Opened whenever it is not open, so the modal comes back each frame for as long as the job
    // runs.
    if (!ImGui::IsPopupOpen("Importing"))
        ImGui::OpenPopup("Importing");
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal("Importing", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    ImGui::TextUnformatted(io::fileName(job->path()).c_str());
    // Only the first byte is upper-cased; an empty phase name is left as is.
    std::string phase = job->preparingDisplay() ? std::string("preparing for display") : io::importPhaseName(job->phase());
    if (!phase.empty())
        phase[0] = char(std::toupper(static_cast<unsigned char>(phase[0])));
    const float fraction = job->fraction();
    const float width = ImGui::GetFontSize() * 20.0f;
    // An unknown fraction shows ImGui's moving bar.
    ImGui::ProgressBar(fraction >= 0.0f ? fraction : -float(ImGui::GetTime()), ImVec2(width, 0.0f),
                       job->cancelRequested() ? "Cancelling..." : phase.c_str());
    // Once cancel is asked the button greys out; the job keeps running until the worker stops, and
    // the finished() branch above then reports "Import cancelled.".
    ImGui::BeginDisabled(job->cancelRequested());
    if (ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGuiKey_Escape, false))
        job->cancel();
    ImGui::EndDisabled();
    ImGui::EndPopup();
}

} // namespace orva
