// The file flow's modal windows: "Unsaved Changes" (in front of actions that would discard
// changes) and "Project Folder" (where a project is created or opened). The editor draws them
// among its other modals (Editor::drawModals) and acts on their answers.
//
// Index of this file:
// [SECTION] Unsaved changes
// [SECTION] Project folder

#include "editor/file_flow.h"

#include "editor/app_services.h"

#include "document/project_templates.h"
#include "editor/ui_scale.h"
#include "editor/fit_widgets.h"
#include "editor/window_fit.h"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

namespace orva {

namespace {

// Dialog buttons are eight characters wide, at any interface scale.
float buttonWidth() { return ui::em(8.0f); }

// No key repeat, so holding Escape counts as one press.
bool escapePressed() { return ImGui::IsKeyPressed(ImGuiKey_Escape, false); }

// The template list of "New Project from Template" with the chosen one's description.
void drawTemplateChoice(int& chosen) {
    size_t count = 0;
    const ProjectTemplate* templates = projectTemplates(&count);
    // An out-of-range choice is reset before indexing; for example 5 with three templates becomes
    // 0.
    if (chosen < 0 || size_t(chosen) >= count)
        chosen = 0;
    ImGui::TextUnformatted("Template");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::BeginCombo("##template", templates[chosen].name)) {
        for (int i = 0; i < int(count); ++i)
            if (ImGui::Selectable(templates[i].name, i == chosen))
                chosen = i;
        ImGui::EndCombo();
    }
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("%s", templates[chosen].description);
    ImGui::PopStyleColor();
    ImGui::Spacing();
}

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Unsaved changes
//-----------------------------------------------------------------------------

UnsavedChangesAnswer drawUnsavedChangesModal(FileFlowState& flow, const std::string& documentName) {
    // The flag is a one-shot request: OpenPopup is called once from this window's ID stack, and
    // clearing it keeps the popup from reopening after an answer.
    if (flow.openUnsavedPrompt) {
        flow.openUnsavedPrompt = false;
        ImGui::OpenPopup("Unsaved Changes");
    }
    ui::fitNextWindowToScreen();
    // Every frame the popup is not open yields None.
    if (!ImGui::BeginPopupModal("Unsaved Changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return UnsavedChangesAnswer::None;
    ui::keepWindowOnScreen();
    ImGui::Text("Save changes to \"%s\" before continuing?", documentName.c_str());
    ImGui::TextDisabled("Your changes will be lost if you don't save them.");
    ImGui::Spacing();
    UnsavedChangesAnswer answer = UnsavedChangesAnswer::None;
    if (ImGui::Button("Save", ImVec2(buttonWidth(), 0.0f)))
        answer = UnsavedChangesAnswer::Save;
    ImGui::SameLine();
    if (ImGui::Button("Don't Save", ImVec2(buttonWidth(), 0.0f)))
        answer = UnsavedChangesAnswer::DontSave;
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(buttonWidth(), 0.0f)) || escapePressed())
        answer = UnsavedChangesAnswer::Cancel;
    // Any answer closes the popup, so each non-None answer is returned for exactly one frame.
    if (answer != UnsavedChangesAnswer::None)
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return answer;
}

//-----------------------------------------------------------------------------
// [SECTION] Project folder
//-----------------------------------------------------------------------------

ProjectFolderAnswer drawProjectFolderModal(FileFlowState& flow, FileDialogs* dialogs) {
    if (flow.openProjectPrompt) {
        flow.openProjectPrompt = false;
        ImGui::OpenPopup("Project Folder");
    }
    ui::fitNextWindowToScreen();
    // The width is set to 37 em, capped at the screen, only when the popup appears; height 0 lets
    // it fit its content.
    ImGui::SetNextWindowSize(ImVec2(ui::atMostScreen(ImVec2(ui::em(37.0f), 0.0f)).x, 0.0f), ImGuiCond_Appearing);
    if (!ImGui::BeginPopupModal("Project Folder", nullptr, ImGuiWindowFlags_NoSavedSettings))
        return ProjectFolderAnswer::None;
    ui::keepWindowOnScreen();
    const bool fromTemplate = flow.projectPrompt == ProjectPrompt::CreateFromTemplate;
    // Create covers both creation prompts, but the keep-scene checkbox below appears only for the
    // plain one.
    const bool create = flow.projectPrompt == ProjectPrompt::Create || fromTemplate;
    if (fromTemplate)
        drawTemplateChoice(flow.projectTemplate);
    ImGui::TextWrapped("%s", create ? "Enter the directory where the new ORVA project should be created:"
                                    : "Enter the ORVA project directory (or its project.json path):");
    // Focus is forced only on the first frame, so later clicks elsewhere are not pulled back to
    // the field.
    if (ImGui::IsWindowAppearing())
        ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(-1.0f);
    const bool entered = ImGui::InputText("##project-folder", &flow.typedPath, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::Spacing();
    if (create && !fromTemplate) {
        ImGui::Checkbox("Keep the current scene as the first scene", &flow.keepSceneInNewProject);
        ImGui::Spacing();
    }
    if (ImGui::Button("Browse...")) {
        std::string folder;
        // A cancelled directory dialog leaves the typed path as it was; without dialogs, Browse
        // does nothing.
        if (dialogs && dialogs->chooseDirectory(folder))
            flow.typedPath = folder;
    }
    ImGui::SameLine();
    // Enter in the path field confirms like the button.
    const bool confirmed = ImGui::Button(create ? "Create Project" : "Open Project", ImVec2(ui::em(9.5f), 0.0f)) || entered;
    ImGui::SameLine();
    // When confirmed, the short-circuit skips the Cancel button and Escape, so a confirmation in
    // the same frame wins.
    const bool cancelled = !confirmed && (ImGui::Button("Cancel", ImVec2(buttonWidth(), 0.0f)) || escapePressed());
    ProjectFolderAnswer answer = ProjectFolderAnswer::None;
    if (confirmed || cancelled) {
        ImGui::CloseCurrentPopup();
        // Confirming with an empty path closes the popup like Cancel, returning None.
        flow.projectPrompt = ProjectPrompt::None;
        if (confirmed && !flow.typedPath.empty())
            answer = create ? ProjectFolderAnswer::Create : ProjectFolderAnswer::Open;
    }
    ImGui::EndPopup();
    return answer;
}

} // namespace orva
