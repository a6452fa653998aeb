/*
 * Draws the modal that edits the scene's game rules and, when a project is open, its ordered level
 * list. An open request copies the document's rules and the project's levels into the drafts held
 * in GameSettingsState, and from then on every widget edits only those drafts. "OK" passes the
 * rules to setGameRules and, only when the list differs from the project's, passes the list to the
 * setLevels callback. "Cancel" and Escape just close the popup, and the next open request
 * overwrites the drafts.
 */
#include "editor/game_settings.h"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include "document/document.h"
#include "document/game_edit.h"
#include "editor/fit_widgets.h"
#include "editor/property_rows.h"
#include "editor/ui_scale.h"
#include "editor/window_fit.h"
#include "io/project.h"

#include <algorithm>

namespace orva {

namespace {

// Dialog buttons are eight characters wide, at any interface scale.
float buttonWidth() { return ui::em(8.0f); }

// A non-negative number with its unit; typed values are held to the range too.
void numberRow(const char* label, const char* id, float& value, float speed, float max, const char* format) {
    ui::propertyLabel(label);
    // AlwaysClamp holds typed entries to [0, max] as well as dragged ones, so no negative time or
    // speed is ever stored.
    ImGui::DragFloat(id, &value, speed, 0.0f, max, format, ImGuiSliderFlags_AlwaysClamp);
}

// The project's level list: each level with buttons to move it up, down or out, then a combo
// that adds any scene of the project not yet listed.
void levelsSection(const io::Project& project, std::vector<std::string>& levels) {
    ui::groupHeader("Levels");
    if (levels.empty())
        ImGui::TextDisabled("No levels: the game is the open scene alone.");
    else
        ImGui::TextDisabled("The game starts at the first level.");
    // Clicks are only noted inside the loop and applied after it, so the vector is never reordered
    // or shrunk while the loop still indexes it.
    int moveFrom = -1, moveTo = -1, removeAt = -1;
    for (int i = 0; i < int(levels.size()); ++i) {
        // Each row has buttons with the same labels, so the row index keeps their IDs apart.
        ImGui::PushID(i);
        // The right edge is taken before the text is drawn, because the buttons are aligned
        // against it.
        const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
        ImGui::Text("%d. %s", i + 1, io::Project::levelName(levels[size_t(i)]).c_str());
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", levels[size_t(i)].c_str());
        // The buttons start 12 em before the right edge, or right after the name when the name
        // reaches past that point, so they never overlap it.
        ImGui::SameLine(std::max(ImGui::GetCursorPosX(), right - ui::em(12.0f)));
        // The first level cannot move up. The last one cannot move down (below), so moveTo always
        // stays inside the list.
        ImGui::BeginDisabled(i == 0);
        if (ImGui::SmallButton("Up")) {
            moveFrom = i;
            moveTo = i - 1;
        }
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::BeginDisabled(i + 1 == int(levels.size()));
        if (ImGui::SmallButton("Down")) {
            moveFrom = i;
            moveTo = i + 1;
        }
        ImGui::EndDisabled();
        ImGui::SameLine();
        if (ImGui::SmallButton("Remove"))
            removeAt = i;
        ImGui::PopID();
    }
    if (moveFrom >= 0)
        std::swap(levels[size_t(moveFrom)], levels[size_t(moveTo)]);
    if (removeAt >= 0)
        levels.erase(levels.begin() + removeAt);

    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::BeginCombo("##addlevel", "Add Level...")) {
        for (const std::string& scene : project.scenes) {
            // Scenes already in the list are skipped, so each scene appears in it at most once.
            if (std::find(levels.begin(), levels.end(), scene) != levels.end())
                continue;
            ImGui::PushID(scene.c_str()); // two folders may hold scenes of one name
            if (ImGui::Selectable(io::Project::levelName(scene).c_str()))
                levels.push_back(scene);
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
}

} // namespace

void drawGameSettingsModal(Document& document, const io::Project& project, GameSettingsState& state,
                           const std::function<void(std::vector<std::string>)>& setLevels) {
    // The request is used up at once. Copying the drafts on every frame would throw away the edits
    // made in the open modal.
    if (state.openRequested) {
        state.openRequested = false;
        state.draft = document.state.scene.gameRules;
        state.levelsDraft = project.levels;
        ImGui::OpenPopup("Game Settings");
    }
    // 34 characters wide and as tall as its rows, at most the screen: the rows scroll above the
    // buttons when the screen is shorter.
    ui::fitNextWindowToScreen();
    // Height 0 lets the window fit its rows. ImGuiCond_Always applies the width again on every
    // frame, so the window follows scale and screen changes.
    ImGui::SetNextWindowSize(ImVec2(ui::atMostScreen(ImVec2(ui::em(34.0f), 0.0f)).x, 0.0f), ImGuiCond_Always);
    // When the popup is not open, nothing else is drawn, and EndPopup is reached only after this
    // call has succeeded.
    if (!ImGui::BeginPopupModal("Game Settings", nullptr, ImGuiWindowFlags_NoSavedSettings))
        return;
    ui::keepWindowOnScreen();
    // `rules` refers to the draft, so nothing below touches the document until "OK".
    GameRules& rules = state.draft;
    ui::beginModalBody();

    ui::groupHeader("Game");
    ui::propertyLabel("Title");
    ImGui::InputTextWithHint("##title", "the scene's name", &rules.title);
    ui::propertyLabel("Win Text");
    ImGui::InputText("##wintext", &rules.winText);
    ui::propertyLabel("Lives");
    ImGui::InputInt("##lives", &rules.lives);
    // InputInt has no lower bound, so a typed negative count is raised to 0, which means
    // unlimited.
    if (rules.lives < 0)
        rules.lives = 0;
    // The format follows the current value, so a limit of 0 shows "None" instead of a number.
    numberRow("Time Limit", "##timelimit", rules.timeLimit, 1.0f, 86400.0f,
              rules.timeLimit <= 0.0f ? "None" : "%.0f s");
    ImGui::TextDisabled("Lives 0: unlimited.");
    ImGui::Checkbox("Collect all pickups to finish", &rules.collectAll);

    ui::groupHeader("Player");
    numberRow("Walk Speed", "##walk", rules.walkSpeed, 0.05f, 100.0f, "%.2f m/s");
    numberRow("Run Speed", "##run", rules.runSpeed, 0.05f, 100.0f, "%.2f m/s");
    numberRow("Jump Speed", "##jump", rules.jumpSpeed, 0.05f, 100.0f, "%.2f m/s");
    numberRow("Gravity", "##gravity", rules.gravity, 0.1f, 1000.0f, "%.2f m/s\xC2\xB2");
    numberRow("Eye Height", "##eye", rules.eyeHeight, 0.01f, 10.0f, "%.2f m");
    // This resets only the draft. The document keeps its rules unless "OK" is pressed.
    if (ImGui::SmallButton("Reset to Defaults"))
        rules = GameRules();
    // Without a project the level list is neither shown nor applied: "OK" checks isOpen again.
    if (project.isOpen())
        levelsSection(project, state.levelsDraft);
    ui::endModalBody();

    ImGui::Spacing();
    if (ImGui::Button("OK", ImVec2(buttonWidth(), 0.0f))) {
        setGameRules(document, rules);
        // Comparing the lists first means an unchanged list never reaches setLevels, and an empty
        // callback is skipped.
        if (project.isOpen() && state.levelsDraft != project.levels && setLevels)
            setLevels(state.levelsDraft);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    // Escape is read without key repeat. Like Cancel, it closes the modal without applying either
    // draft.
    if (ImGui::Button("Cancel", ImVec2(buttonWidth(), 0.0f)) || ImGui::IsKeyPressed(ImGuiKey_Escape, false))
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

} // namespace orva
