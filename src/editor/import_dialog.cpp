/*
 * Draws the "Import Options" modal from an ImportDialogState that the caller has filled, and edits
 * its options and dontAsk flag in place. A true requestOpen opens the popup once; it then stays up
 * across frames until Import, Cancel or Escape closes it. The caller gets the answer only in the
 * frame of the click and reads state.options and state.dontAsk at that moment.
 */
#include "editor/import_dialog.h"

#include "io/file_utils.h"

#include <algorithm>
#include <cstdio>

#include <imgui.h>

namespace orva {

ImportDialogAnswer drawImportDialog(ImportDialogState& state) {
    if (state.requestOpen) {
        ImGui::OpenPopup("Import Options");
        state.requestOpen = false;
    }
    // While the modal is closed this returns None every frame, so a caller can draw it each frame
    // without checking first.
    if (!ImGui::BeginPopupModal("Import Options", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return ImportDialogAnswer::None;
    io::ImportOptions& o = state.options;
    ImGui::Text("Importing %s", io::fileName(state.path).c_str());
    if (state.unitKnown)
        ImGui::Text("File units: %s", io::unitLabel(state.unitMetres).c_str());
    else
        ImGui::TextDisabled("The file does not state its unit: 1 file unit is taken as 1 metre.");

    ImGui::SetNextItemWidth(160.0f);
    // Clamped only in a frame where the field reports an edit, so a typed value outside the import
    // scale limits is pulled back into range as soon as it is entered.
    if (ImGui::InputFloat("Scale", &o.scale, 0.0f, 0.0f, "%g"))
        o.scale = std::clamp(o.scale, io::kMinImportScale, io::kMaxImportScale);
    char result[96];
    // Example: a file in centimetres (unitMetres 0.01) with scale 2 reads "1 file unit becomes
    // 0.02 m"; an unknown unit uses unitMetres as the probe left it.
    std::snprintf(result, sizeof result, "1 file unit becomes %g m", state.unitMetres * double(o.scale));
    ImGui::SameLine();
    ImGui::TextDisabled("%s", result);
    if (!state.rememberedFor.empty()) {
        ImGui::SameLine();
        ImGui::TextDisabled("(last used for .%s)", state.rememberedFor.c_str());
    }

    ImGui::TextUnformatted("Up axis");
    ImGui::SameLine();
    // Any upAxis other than 'z' shows as Y, so exactly one of the two buttons is lit.
    if (ImGui::RadioButton("Y", o.upAxis != 'z'))
        o.upAxis = 'y';
    ImGui::SameLine();
    if (ImGui::RadioButton("Z", o.upAxis == 'z'))
        o.upAxis = 'z';
    ImGui::Checkbox("Merge all meshes into one object", &o.mergeMeshes);
    ImGui::Checkbox("Apply transforms", &o.applyTransforms);
    ImGui::Separator();
    ImGui::Checkbox("Don't ask again", &state.dontAsk);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Later imports use these values; Preferences > Files asks again.");

    ImportDialogAnswer answer = ImportDialogAnswer::None;
    if (ImGui::Button("Import", ImVec2(120.0f, 0.0f))) {
        answer = ImportDialogAnswer::Import;
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    // Escape counts as Cancel; the `false` keeps a held key from repeating the press.
    if (ImGui::Button("Cancel", ImVec2(120.0f, 0.0f)) || ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
        answer = ImportDialogAnswer::Cancel;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
    return answer;
}

} // namespace orva
