#include "editor/game_settings.h"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include "document/document.h"
#include "document/game_edit.h"
#include "editor/fit_widgets.h"
#include "editor/property_rows.h"
#include "editor/ui_scale.h"
#include "editor/window_fit.h"

namespace orva {

namespace {

// Dialog buttons are eight characters wide, at any interface scale.
float buttonWidth() { return ui::em(8.0f); }

// A non-negative number with its unit; typed values are held to the range too.
void numberRow(const char* label, const char* id, float& value, float speed, float max, const char* format) {
    ui::propertyLabel(label);
    ImGui::DragFloat(id, &value, speed, 0.0f, max, format, ImGuiSliderFlags_AlwaysClamp);
}

} // namespace

void drawGameSettingsModal(Document& document, GameSettingsState& state) {
    if (state.openRequested) {
        state.openRequested = false;
        state.draft = document.state.scene.gameRules;
        ImGui::OpenPopup("Game Settings");
    }
    // 34 characters wide and as tall as its rows, at most the screen: the rows scroll above the
    // buttons when the screen is shorter.
    ui::fitNextWindowToScreen();
    ImGui::SetNextWindowSize(ImVec2(ui::atMostScreen(ImVec2(ui::em(34.0f), 0.0f)).x, 0.0f), ImGuiCond_Always);
    if (!ImGui::BeginPopupModal("Game Settings", nullptr, ImGuiWindowFlags_NoSavedSettings))
        return;
    ui::keepWindowOnScreen();
    GameRules& rules = state.draft;
    ui::beginModalBody();

    ui::groupHeader("Game");
    ui::propertyLabel("Title");
    ImGui::InputTextWithHint("##title", "the scene's name", &rules.title);
    ui::propertyLabel("Win Text");
    ImGui::InputText("##wintext", &rules.winText);
    ui::propertyLabel("Lives");
    ImGui::InputInt("##lives", &rules.lives);
    if (rules.lives < 0)
        rules.lives = 0;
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
    if (ImGui::SmallButton("Reset to Defaults"))
        rules = GameRules();
    ui::endModalBody();

    ImGui::Spacing();
    if (ImGui::Button("OK", ImVec2(buttonWidth(), 0.0f))) {
        setGameRules(document, rules);
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(buttonWidth(), 0.0f)) || ImGui::IsKeyPressed(ImGuiKey_Escape, false))
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

} // namespace orva
