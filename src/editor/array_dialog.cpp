/*
 * Draws the modal "Array" popup from an ArrayDialogState. A pending requestOpen opens it once, the
 * widgets edit the kept options in place, and OK runs the document's array command and reports the
 * result; OK, Cancel and Escape all close it.
 */
#include "editor/array_dialog.h"

#include <string>

#include <imgui.h>

#include "editor/fit_widgets.h"
#include "editor/status_line.h"
#include "editor/ui_scale.h"
#include "editor/window_fit.h"

namespace orva {

void drawArrayDialog(ArrayDialogState& state, Document& document, StatusLine& status) {
    if (state.requestOpen) {
        // The flag is cleared after opening, so the popup is not reopened every frame.
        ImGui::OpenPopup("Array");
        state.requestOpen = false;
    }
    ui::fitNextWindowToScreen();
    if (!ImGui::BeginPopupModal("Array", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    ui::keepWindowOnScreen();
    Document::ArrayOptions& o = state.options;
    // AlwaysClamp also keeps typed values within 1..100.
    ImGui::SliderInt("Copies", &o.count, 1, 100, "%d", ImGuiSliderFlags_AlwaysClamp);
    ImGui::DragFloat3("Offset", &o.offset.x, 0.05f, -1000.0f, 1000.0f, "%.2f m");
    ImGui::DragFloat3("Rotation step", &o.rotationStep.x, 1.0f, -360.0f, 360.0f, "%.1f\xC2\xB0");
    ImGui::Checkbox("Merge into one mesh", &o.merge);
    ImGui::TextDisabled("Stairs, fences, columns: each copy is one offset further than the last.");
    if (ImGui::Button("OK", ImVec2(ui::em(8.0f), 0.0f))) {
        std::string message;
        // On failure the document's message is shown as it stands.
        if (document.arraySelectedObjects(o, &message))
            status.set("Array: " + std::to_string(o.count) + (o.merge ? " merged copies" : " copies"));
        else
            status.set(message);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(ui::em(8.0f), 0.0f)) || ImGui::IsKeyPressed(ImGuiKey_Escape, false))
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

} // namespace orva
