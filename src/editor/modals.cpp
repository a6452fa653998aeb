// The editor's modal windows, drawn after the panels each frame: "Unsaved Changes" (in front of
// actions that would discard changes), the in-app file browser (file_browser_flow.cpp), "Project
// Folder" (where a project is created or opened), "Game Settings" (game_settings.cpp) and
// "Error##modal" (failed commands; the StatusLine draws it).
//
// Index of this file:
// [SECTION] Order
// [SECTION] Unsaved changes
// [SECTION] Project folder

#include "editor/editor.h"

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

bool escapePressed() { return ImGui::IsKeyPressed(ImGuiKey_Escape, false); }

// The template list of "New Project from Template" with the chosen one's description.
void drawTemplateChoice(int& chosen) {
    size_t count = 0;
    const ProjectTemplate* templates = projectTemplates(&count);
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
// [SECTION] Order
//-----------------------------------------------------------------------------

void Editor::drawModals() {
    drawUnsavedChangesModal();
    drawFileBrowserModal();
    statusLine_.openPendingErrorModal();
    if (flow_.openProjectPrompt) {
        flow_.openProjectPrompt = false;
        ImGui::OpenPopup("Project Folder");
    }
    drawProjectFolderModal();
    drawGameSettingsModal(document_, gameSettings_);
    web_.drawLargePageModal([this] { showFileDialog(true, DialogTag::ExportSingleHtml); },
                            [this] { showFileDialog(true, DialogTag::ExportWebPackage); });
    drawSceneDialogs();
    drawImportOptionsDialog();
    drawRecoveryPrompt();
    statusLine_.drawErrorModal();
}

//-----------------------------------------------------------------------------
// [SECTION] Unsaved changes
//-----------------------------------------------------------------------------

void Editor::drawUnsavedChangesModal() {
    if (flow_.openUnsavedPrompt) {
        flow_.openUnsavedPrompt = false;
        ImGui::OpenPopup("Unsaved Changes");
    }
    ui::fitNextWindowToScreen();
    if (!ImGui::BeginPopupModal("Unsaved Changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    ui::keepWindowOnScreen();
    ImGui::Text("Save changes to \"%s\" before continuing?", document_.displayName().c_str());
    ImGui::TextDisabled("Your changes will be lost if you don't save them.");
    ImGui::Spacing();
    if (ImGui::Button("Save", ImVec2(buttonWidth(), 0.0f))) {
        ImGui::CloseCurrentPopup();
        // An untitled scene outside a project is saved through Save As; the action waits for it.
        if (document_.path.empty() && !project_.isOpen())
            commandSaveAs(flow_.pendingAction);
        else if (commandSave())
            continuePendingAction();
        else
            flow_.pendingAction = PendingAction::None;
    }
    ImGui::SameLine();
    if (ImGui::Button("Don't Save", ImVec2(buttonWidth(), 0.0f))) {
        ImGui::CloseCurrentPopup();
        continuePendingAction();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(buttonWidth(), 0.0f)) || escapePressed()) {
        ImGui::CloseCurrentPopup();
        flow_.pendingAction = PendingAction::None;
    }
    ImGui::EndPopup();
}

//-----------------------------------------------------------------------------
// [SECTION] Project folder
//-----------------------------------------------------------------------------

void Editor::drawProjectFolderModal() {
    ui::fitNextWindowToScreen();
    ImGui::SetNextWindowSize(ImVec2(ui::atMostScreen(ImVec2(ui::em(37.0f), 0.0f)).x, 0.0f), ImGuiCond_Appearing);
    if (!ImGui::BeginPopupModal("Project Folder", nullptr, ImGuiWindowFlags_NoSavedSettings))
        return;
    ui::keepWindowOnScreen();
    const bool fromTemplate = flow_.projectPrompt == ProjectPrompt::CreateFromTemplate;
    const bool create = flow_.projectPrompt == ProjectPrompt::Create || fromTemplate;
    if (fromTemplate)
        drawTemplateChoice(flow_.projectTemplate);
    ImGui::TextWrapped("%s", create ? "Enter the directory where the new ORVA project should be created:"
                                    : "Enter the ORVA project directory (or its project.json path):");
    if (ImGui::IsWindowAppearing())
        ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(-1.0f);
    const bool entered = ImGui::InputText("##project-folder", &flow_.typedPath, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::Spacing();
    if (create && !fromTemplate) {
        ImGui::Checkbox("Keep the current scene as the first scene", &flow_.keepSceneInNewProject);
        ImGui::Spacing();
    }
    if (ImGui::Button("Browse...")) {
        std::string folder;
        if (services_.fileDialogs && services_.fileDialogs->chooseDirectory(folder))
            flow_.typedPath = folder;
    }
    ImGui::SameLine();
    const bool confirmed = ImGui::Button(create ? "Create Project" : "Open Project", ImVec2(ui::em(9.5f), 0.0f)) || entered;
    ImGui::SameLine();
    const bool cancelled = !confirmed && (ImGui::Button("Cancel", ImVec2(buttonWidth(), 0.0f)) || escapePressed());
    if (confirmed) {
        ImGui::CloseCurrentPopup();
        flow_.projectPrompt = ProjectPrompt::None;
        if (!flow_.typedPath.empty()) {
            if (create)
                createProject(flow_.typedPath, fromTemplate ? flow_.projectTemplate : -1,
                              !fromTemplate && flow_.keepSceneInNewProject);
            else
                openProjectFolder(flow_.typedPath);
        }
    } else if (cancelled) {
        ImGui::CloseCurrentPopup();
        flow_.projectPrompt = ProjectPrompt::None;
    }
    ImGui::EndPopup();
}

} // namespace orva
