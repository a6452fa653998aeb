// The Inspector's "Game" section: the object's role in the web game and the role's fields, and the
// action list of triggers and switches. Picking a role, a choice or a tick box, and adding, removing
// or moving an action, is one undo step ("Set Game Role"); each drag of a number and each stretch of
// typing is one step of its own, as everywhere in the panel.
//
// [SECTION] Helpers
// [SECTION] Action list
// [SECTION] Game section

#include "editor/inspector.h"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/game_edit.h"
#include "editor/fit_widgets.h"
#include "editor/property_rows.h"
#include "editor/track_edit.h"

namespace orva {

namespace {

// [SECTION] Helpers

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
    case GameRoleType::Key:
        return "Picked up on touch; opens the doors that need a key of its name.";
    case GameRoleType::Door:
        return "Solid; opens on touch when the player holds its key, or when an action opens it.";
    case GameRoleType::Trigger:
        return "Runs its actions when the player enters or leaves it.";
    case GameRoleType::Switch:
        return "Touched or used with E within reach: on runs its actions, off undoes doors, movers and "
               "show/hide. A pressure plate is on while the player stands on it.";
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
constexpr const char* kDoorMotionLabels[] = {"Slide", "Swing"};
constexpr const char* kFiresLabels[] = {"On enter", "On exit", "On enter and exit"};
constexpr const char* kSwitchModeLabels[] = {"Toggle", "Pressure plate"};

// [SECTION] Action list

// The action kinds by their interface names; true with `kind` set when the user picked another.
bool actionKindCombo(const char* id, GameActionKind& kind) {
    bool picked = false;
    if (ImGui::BeginCombo(id, gameActionName(kind))) {
        for (int i = 0; i < kGameActionKindCount; ++i) {
            const GameActionKind k = GameActionKind(i);
            if (ImGui::Selectable(gameActionName(k), k == kind) && k != kind) {
                kind = k;
                picked = true;
            }
        }
        ImGui::EndCombo();
    }
    return picked;
}

constexpr const char* kMissingObject = "(missing object)";

// A combo of the scene's object names; true with `target` set when the user picked one. A name no
// object has any more shows as "(missing object)" and stays until another is picked.
bool targetCombo(const Scene& scene, std::string& target) {
    bool missing = !target.empty();
    for (const auto& object : scene.objects)
        missing = missing && object->name != target;
    const std::string preview = target.empty() ? std::string("(none)") : missing ? kMissingObject + (" " + target) : target;
    if (missing)
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.55f, 0.4f, 1.0f));
    const bool open = ImGui::BeginCombo("##target", preview.c_str());
    if (missing) {
        ImGui::PopStyleColor();
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("No object is called \"%s\" any more", target.c_str());
    }
    if (!open)
        return false;
    bool picked = false;
    for (const auto& object : scene.objects) {
        // The object itself stays listed: a switch may hide itself.
        const bool selected = object->name == target;
        ImGui::PushID(int(object->id));
        if (ImGui::Selectable(object->name.c_str(), selected) && !selected) {
            target = object->name;
            picked = true;
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
    return picked;
}

} // namespace

// The trigger's or switch's actions: one block each with its kind, the values the kind uses and
// its delay, and buttons to move it up or down or remove it.
void Inspector::drawGameActions(SceneObject& object) {
    const uint32_t id = object.id;
    GameRole& role = object.game;
    ImGui::SeparatorText("Actions");
    if (role.actions.empty())
        ImGui::TextDisabled("No actions.");
    // One-shot changes are noted while drawing and made after it, as one replacement of the role.
    enum class Change { None, Kind, Target, Up, Down, Remove };
    Change change = Change::None;
    size_t changed = 0;
    GameActionKind kind = GameActionKind::OpenDoor;
    std::string target;
    for (size_t i = 0; i < role.actions.size() && change == Change::None; ++i) {
        ImGui::PushID(int(i));
        GameAction& action = role.actions[i];
        changed = i;
        ImGui::Text("%zu.", i + 1);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 3.0f * ImGui::GetFrameHeightWithSpacing());
        kind = action.kind;
        if (actionKindCombo("##kind", kind))
            change = Change::Kind;
        ImGui::SameLine();
        ImGui::BeginDisabled(i == 0);
        if (ImGui::ArrowButton("##up", ImGuiDir_Up))
            change = Change::Up;
        ImGui::EndDisabled();
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            ImGui::SetTooltip("Move up");
        ImGui::SameLine();
        ImGui::BeginDisabled(i + 1 == role.actions.size());
        if (ImGui::ArrowButton("##down", ImGuiDir_Down))
            change = Change::Down;
        ImGui::EndDisabled();
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            ImGui::SetTooltip("Move down");
        ImGui::SameLine();
        if (ImGui::Button("X##remove", ImVec2(ImGui::GetFrameHeight(), 0.0f)))
            change = Change::Remove;
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("Remove the action");

        if (gameActionUsesTarget(action.kind)) {
            propertyLabel("Target");
            target = action.target;
            if (targetCombo(document.state.scene, target) && change == Change::None)
                change = Change::Target;
        }
        if (gameActionUsesText(action.kind)) {
            propertyLabel(action.kind == GameActionKind::PlaySound ? "Sound" : "Text");
            ImGui::InputText("##text", &action.text, ImGuiInputTextFlags_CallbackEdit, limitMessage);
            ui::trackEdit(document, "Edit Action Text");
            if (action.kind == GameActionKind::PlaySound && ImGui::IsItemHovered())
                ImGui::SetTooltip("The sound's name or path in the project; empty plays the default sound");
        }
        if (gameActionUsesAmount(action.kind)) {
            const bool seconds = action.kind == GameActionKind::AddTime;
            propertyLabel(seconds ? "Seconds" : "Lives");
            if (seconds)
                ImGui::DragFloat("##amount", &action.amount, 0.5f, 0.0f, 36000.0f, "%.1f s", ImGuiSliderFlags_AlwaysClamp);
            else
                ImGui::DragFloat("##amount", &action.amount, 0.1f, 1.0f, 99.0f, "%.0f", ImGuiSliderFlags_AlwaysClamp);
            ui::trackEdit(document, "Edit Action Amount");
        }
        if (action.kind == GameActionKind::GoToLevel) {
            propertyLabel("Level");
            ImGui::DragInt("##level", &action.level, 0.1f, 0, 999, "%d", ImGuiSliderFlags_AlwaysClamp);
            ui::trackEdit(document, "Edit Action Level");
        }
        propertyLabel("Delay");
        ImGui::DragFloat("##delay", &action.delay, 0.05f, 0.0f, 3600.0f, "%.2f s", ImGuiSliderFlags_AlwaysClamp);
        ui::trackEdit(document, "Edit Action Delay");
        ImGui::PopID();
    }

    const bool full = role.actions.size() >= kMaxGameActions;
    ImGui::BeginDisabled(full);
    const bool add = ImGui::Button("Add Action");
    ImGui::EndDisabled();
    if (change == Change::None && !add)
        return;

    GameRole edited = role;
    std::vector<GameAction>& actions = edited.actions;
    switch (change) {
    case Change::Kind:
        actions[changed].kind = kind;
        break;
    case Change::Target:
        actions[changed].target = target;
        break;
    case Change::Up:
        std::swap(actions[changed], actions[changed - 1]);
        break;
    case Change::Down:
        std::swap(actions[changed], actions[changed + 1]);
        break;
    case Change::Remove:
        actions.erase(actions.begin() + std::ptrdiff_t(changed));
        break;
    case Change::None:
        // A new action starts as a copy of the last one without its delay: lists are mostly runs
        // of similar actions.
        actions.push_back(actions.empty() ? GameAction() : actions.back());
        actions.back().delay = 0.0f;
        break;
    }
    setGameRole(document, id, std::move(edited));
}

// [SECTION] Game section

void Inspector::drawGame(SceneObject& object) {
    if (!ui::sectionHeader("Game"))
        return;
    const uint32_t id = object.id;
    // One-shot changes replace the whole role; `object` stays valid (objects are held by pointer).
    GameRole edited = object.game;
    auto apply = [&] { setGameRole(document, id, edited); };

    propertyLabel("Role");
    // Tall enough to list every role without scrolling.
    if (ImGui::BeginCombo("##gamerole", gameRoleName(object.game.type), ImGuiComboFlags_HeightLarge)) {
        for (int i = 0; i < kGameRoleTypeCount; ++i) {
            const GameRoleType type = GameRoleType(i);
            if (ImGui::Selectable(gameRoleName(type), type == object.game.type) && type != object.game.type) {
                // Fields of the old role stay for a change of mind; None drops everything.
                edited = type == GameRoleType::None ? GameRole() : object.game;
                edited.type = type;
                // A trigger is a volume the player should not see.
                if (type == GameRoleType::Trigger)
                    edited.invisible = true;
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
    case GameRoleType::Key:
        propertyLabel("Key Name");
        ImGui::InputText("##keyname", &role.keyName);
        ui::trackEdit(document, "Edit Key Name");
        break;
    case GameRoleType::Door:
        propertyLabel("Needs Key");
        ImGui::InputText("##keyname", &role.keyName);
        ui::trackEdit(document, "Edit Door Key");
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("The name of the key that opens it; empty: only actions open it");
        if (ImGui::Checkbox("Uses up the key", &edited.consumeKey))
            apply();
        propertyLabel("Opens By");
        if (choiceCombo("##doormotion", edited.doorMotion, kDoorMotionLabels, 2))
            apply();
        if (role.doorMotion == DoorMotion::Slide) {
            propertyLabel("Offset");
            const char* format = ui::fittingFormat(&role.offset.x, 3, {"%.2f m", "%.2f", "%.1f"});
            ImGui::DragFloat3("##dooroffset", &role.offset.x, 0.05f, -10000.0f, 10000.0f, format,
                              ImGuiSliderFlags_AlwaysClamp | ui::roundingFor(format, "%.2f m"));
            ui::trackEdit(document, "Edit Door Offset");
        } else {
            propertyLabel("Angle");
            ImGui::DragFloat("##swing", &role.swingAngle, 1.0f, -360.0f, 360.0f, "%.1f" ORVA_DEGREE,
                             ImGuiSliderFlags_AlwaysClamp);
            ui::trackEdit(document, "Edit Door Angle");
        }
        propertyLabel("Duration");
        ImGui::DragFloat("##duration", &role.duration, 0.02f, 0.05f, 600.0f, "%.2f s", ImGuiSliderFlags_AlwaysClamp);
        ui::trackEdit(document, "Edit Door Duration");
        break;
    case GameRoleType::Trigger:
        propertyLabel("Fires");
        if (choiceCombo("##fires", edited.fires, kFiresLabels, 3))
            apply();
        if (ImGui::Checkbox("Only once", &edited.once))
            apply();
        drawGameActions(object);
        break;
    case GameRoleType::Switch:
        propertyLabel("Kind");
        if (choiceCombo("##switchmode", edited.switchMode, kSwitchModeLabels, 2))
            apply();
        if (role.switchMode == SwitchMode::Toggle) {
            propertyLabel("Reach");
            ImGui::DragFloat("##reach", &role.reach, 0.05f, 0.0f, 100.0f, "%.2f m", ImGuiSliderFlags_AlwaysClamp);
            ui::trackEdit(document, "Edit Switch Reach");
        }
        drawGameActions(object);
        break;
    default:
        break;
    }
}

} // namespace orva
