// The Inspector's "Game" section: the object's role in the web game and the role's fields. Picking
// a role, a choice or a tick box is one undo step ("Set Game Role"); each drag of a number and each
// stretch of typing in the message is one step of its own, as everywhere in the panel.

#include "editor/inspector.h"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "document/document.h"
#include "document/game_edit.h"
#include "editor/fit_widgets.h"
#include "editor/property_rows.h"
#include "editor/track_edit.h"

namespace orva {

namespace {

#define ORVA_DEGREE "\xC2\xB0"

using ui::propertyLabel;

// What the player does with each role, in one line under the combo.
const char* roleHelp(GameRoleType type) {
    switch (type) {
    case GameRoleType::Pickup:
        return "Collected when the player touches it; counts towards the total.";
    case GameRoleType::Goal:
        return "Touching it wins the level (when the pickups the rules ask for are collected).";
    case GameRoleType::Hazard:
        return "Touching it costs a life and respawns the player at the last checkpoint.";
    case GameRoleType::Checkpoint:
        return "Touching it makes it the respawn point, facing its yaw.";
    case GameRoleType::Message:
        return "Shows its text while the player is inside it.";
    case GameRoleType::Mover:
        return "Moves back and forth or spins; carries the player standing on it.";
    case GameRoleType::JumpPad:
        return "Launches the player upwards, as high as its height says.";
    default:
        return "Plain scenery.";
    }
}

size_t utf8Length(const std::string& text) {
    size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// Keeps the text being typed at kMaxMessageChars characters, inside the field's own buffer (a cut
// made to the string afterwards would be undone by the field on the next key).
int limitMessage(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit) {
        std::string text(data->Buf, size_t(data->BufTextLen));
        if (truncateUtf8(text, kMaxMessageChars))
            data->DeleteChars(int(text.size()), data->BufTextLen - int(text.size()));
    }
    return 0;
}

// A combo over `count` labels; true with `value` set when the user picked another one.
template <class Enum> bool choiceCombo(const char* id, Enum& value, const char* const* labels, int count) {
    bool picked = false;
    if (ImGui::BeginCombo(id, labels[int(value)])) {
        for (int i = 0; i < count; ++i) {
            if (ImGui::Selectable(labels[i], i == int(value)) && i != int(value)) {
                value = Enum(i);
                picked = true;
            }
        }
        ImGui::EndCombo();
    }
    return picked;
}

// The launch speeds a jump pad may have, metres per second.
constexpr float kMinJumpPadSpeed = 0.1f;
constexpr float kMaxJumpPadSpeed = 1000.0f;

constexpr const char* kMotionLabels[] = {"Slide", "Spin"};
constexpr const char* kStartLabels[] = {"Always", "When the player comes near", "When all pickups are collected"};

} // namespace

void Inspector::drawGame(SceneObject& object) {
    if (!ui::sectionHeader("Game"))
        return;
    const uint32_t id = object.id;
    // One-shot changes replace the whole role; `object` stays valid (objects are held by pointer).
    GameRole edited = object.game;
    auto apply = [&] { setGameRole(document, id, edited); };

    propertyLabel("Role");
    if (ImGui::BeginCombo("##gamerole", gameRoleName(object.game.type))) {
        for (int i = 0; i < kGameRoleTypeCount; ++i) {
            const GameRoleType type = GameRoleType(i);
            if (ImGui::Selectable(gameRoleName(type), type == object.game.type) && type != object.game.type) {
                // Fields of the old role stay for a change of mind; None drops everything.
                edited = type == GameRoleType::None ? GameRole() : object.game;
                edited.type = type;
                apply();
            }
        }
        ImGui::EndCombo();
    }
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("%s", roleHelp(object.game.type));
    ImGui::PopStyleColor();
    GameRole& role = object.game;
    if (role.type == GameRoleType::None)
        return;

    if (ImGui::Checkbox("Invisible in game", &edited.invisible))
        apply();
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Not drawn in the game; it still works as a trigger or a solid volume");

    switch (role.type) {
    case GameRoleType::Pickup:
        if (ImGui::Checkbox("Static", &edited.isStatic))
            apply();
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("No spin and bob in the game");
        break;
    case GameRoleType::Goal:
        propertyLabel("Next Level");
        ImGui::InputTextWithHint("##goallevel", "the next in the list", &role.level);
        ui::trackEdit(document, "Edit Goal Level");
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("The level this goal leads to, by its scene's name; empty: the next level");
        break;
    case GameRoleType::Message:
        ImGui::TextUnformatted("Text");
        ImGui::InputTextMultiline("##gametext", &role.text, ImVec2(-1.0f, 3.5f * ImGui::GetTextLineHeight()),
                                  ImGuiInputTextFlags_CallbackEdit, limitMessage);
        ui::trackEdit(document, "Edit Message");
        ImGui::TextDisabled("%zu / %zu characters", utf8Length(role.text), kMaxMessageChars);
        break;
    case GameRoleType::Mover:
        propertyLabel("Motion");
        if (choiceCombo("##motion", edited.motion, kMotionLabels, 2))
            apply();
        if (role.motion == MoverMotion::Slide) {
            propertyLabel("Offset");
            const char* format = ui::fittingFormat(&role.offset.x, 3, {"%.2f m", "%.2f", "%.1f"});
            ImGui::DragFloat3("##offset", &role.offset.x, 0.05f, -10000.0f, 10000.0f, format,
                              ImGuiSliderFlags_AlwaysClamp | ui::roundingFor(format, "%.2f m"));
            ui::trackEdit(document, "Edit Mover Offset");
            propertyLabel("Period");
            ImGui::DragFloat("##period", &role.period, 0.05f, 0.1f, 3600.0f, "%.2f s", ImGuiSliderFlags_AlwaysClamp);
            ui::trackEdit(document, "Edit Mover Period");
        } else {
            propertyLabel("Spin Speed");
            ImGui::DragFloat("##spinspeed", &role.spinSpeed, 1.0f, -3600.0f, 3600.0f, "%.1f" ORVA_DEGREE "/s",
                             ImGuiSliderFlags_AlwaysClamp);
            ui::trackEdit(document, "Edit Spin Speed");
        }
        propertyLabel("Starts");
        if (choiceCombo("##start", edited.start, kStartLabels, 3))
            apply();
        if (role.start == MoverStart::Near) {
            propertyLabel("Radius");
            ImGui::DragFloat("##radius", &role.radius, 0.05f, 0.0f, 10000.0f, "%.2f m", ImGuiSliderFlags_AlwaysClamp);
            ui::trackEdit(document, "Edit Mover Radius");
        }
        ImGui::TextDisabled("Offsets are in world axes.");
        break;
    case GameRoleType::JumpPad: {
        // A pad is set by how high it throws the player; the scene keeps the launch speed the game
        // uses. Under the level's gravity g the two follow from each other: h = v^2 / (2 g).
        const float gravity = document.state.scene.gameRules.gravity > 0.0f ? document.state.scene.gameRules.gravity
                                                                            : GameRules().gravity;
        const float minHeight = kMinJumpPadSpeed * kMinJumpPadSpeed / (2.0f * gravity);
        const float maxHeight = kMaxJumpPadSpeed * kMaxJumpPadSpeed / (2.0f * gravity);
        float height = role.speed * role.speed / (2.0f * gravity);
        propertyLabel("Height");
        if (ImGui::DragFloat("##jumpheight", &height, 0.05f, minHeight, maxHeight, "%.2f m",
                             ImGuiSliderFlags_AlwaysClamp))
            role.speed = std::clamp(std::sqrt(2.0f * gravity * height), kMinJumpPadSpeed, kMaxJumpPadSpeed);
        ui::trackEdit(document, "Edit Jump Pad Height");
        ImGui::TextDisabled("Launch speed %.2f m/s", role.speed);
        break;
    }
    default:
        break;
    }
}

} // namespace orva
