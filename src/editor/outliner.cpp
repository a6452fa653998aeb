#include "editor/outliner.h"

#include <imgui_stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "document/document.h"
#include "editor/fit_widgets.h"
#include "editor/icons.h"
#include "editor/track_edit.h"
#include "editor/ui_scale.h"

namespace orva {

// [SECTION] Helpers
namespace {

// The small type icon in front of a row's name, in a cell of font size x text line height, in the
// type's colour.
void drawTypeIcon(ObjectType type) {
    const float fontSize = ImGui::GetFontSize();
    const float lineHeight = ImGui::GetTextLineHeight();
    const ImVec2 cell = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(fontSize, lineHeight));
    const char* icon = ORVA_ICON_MESH;
    ImU32 color = IM_COL32(240, 150, 60, 255);
    switch (type) {
    case ObjectType::Mesh:
        break;
    case ObjectType::Camera:
        icon = ORVA_ICON_CAMERA;
        color = IM_COL32(120, 190, 240, 255);
        break;
    case ObjectType::Light:
        icon = ORVA_ICON_LIGHT;
        color = IM_COL32(250, 220, 90, 255);
        break;
    case ObjectType::SpawnPoint:
        icon = ORVA_ICON_SPAWN_POINT;
        color = IM_COL32(90, 220, 120, 255);
        break;
    case ObjectType::Group:
        icon = ORVA_ICON_GROUP;
        color = IM_COL32(200, 200, 210, 255);
        break;
    }
    const ImVec2 size = ImGui::CalcTextSize(icon);
    ImGui::GetWindowDrawList()->AddText(ImVec2(cell.x + 0.5f * (fontSize - size.x), cell.y + 0.5f * (lineHeight - size.y)),
                                        color, icon);
}

// An eye (shown) or a struck-out eye (hidden) in a square of frame height; true when clicked. The
// item keeps the id "##visible" whatever it shows.
bool drawVisibilityToggle(bool visible) {
    const float side = ImGui::GetFrameHeight();
    const bool clicked = ImGui::InvisibleButton("##visible", ImVec2(side, side));
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 min = ImGui::GetItemRectMin();
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (hovered || ImGui::IsItemActive())
        list->AddRectFilled(min, ImGui::GetItemRectMax(),
                            ImGui::GetColorU32(ImGui::IsItemActive() ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered),
                            ImGui::GetStyle().FrameRounding);
    const char* icon = visible ? ORVA_ICON_VISIBLE : ORVA_ICON_HIDDEN;
    const ImVec2 size = ImGui::CalcTextSize(icon);
    list->AddText(ImVec2(min.x + 0.5f * (side - size.x), min.y + 0.5f * (side - size.y)),
                  ImGui::GetColorU32(visible ? ImGuiCol_Text : ImGuiCol_TextDisabled), icon);
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
        ImGui::SetTooltip(visible ? "Visible in viewport (click to hide)" : "Hidden in viewport (click to show)");
    return clicked;
}

// After the name of an object that has a game role: the role's name in a muted gold, so that the
// level's working parts stand out from the scenery. Shortened to `width`, or left out when not
// even "..." fits.
void drawGameRoleTag(GameRoleType type, float width) {
    if (type == GameRoleType::None)
        return;
    const std::string tag = ui::elideEnd("[" + std::string(gameRoleName(type)) + "]", width);
    if (tag.empty())
        return;
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(ImVec4(0.9f, 0.75f, 0.35f, 1.0f), "%s", tag.c_str());
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Game role: %s", gameRoleName(type));
}

} // namespace

// [SECTION] Panel

void Outliner::draw(bool* open, ImGuiWindowFlags extraFlags) {
    ui::endStaleEdit(document);
    if (!ImGui::Begin("Outliner", open, extraFlags)) {
        ImGui::End();
        return;
    }

    const ImGuiTreeNodeFlags rootFlags = ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_OpenOnArrow |
                                         ImGuiTreeNodeFlags_FramePadding | ImGuiTreeNodeFlags_SpanAvailWidth;
    const bool rootOpen = ImGui::TreeNodeEx("##scene_root", rootFlags, "Scene");
    handleDropTarget(kInvalidObject);
    if (rootOpen) {
        // childrenOf returns a copy: rows may re-parent objects while the walk goes on.
        for (uint32_t id : document.state.scene.childrenOf(kInvalidObject))
            drawObject(id);
        ImGui::TreePop();
    }

    // The blank rest of the window: a click empties the selection, a drop makes a root.
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    ImGui::InvisibleButton("##blank", ImVec2(std::max(avail.x, 1.0f), std::max(avail.y, scaled(20.0f))));
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && document.state.mode == InteractionMode::Object)
        document.selectObjects({}, SelectOp::Replace);
    handleDropTarget(kInvalidObject);

    // Deleting while the tree was walked would pull rows from under it.
    if (pendingDelete != 0) {
        document.selectObjects({pendingDelete}, SelectOp::Replace);
        document.deleteSelectedObjects();
        pendingDelete = 0;
    }
    ImGui::End();
}

void Outliner::handleDropTarget(uint32_t parentId) {
    if (!ImGui::BeginDragDropTarget())
        return;
    if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kObjectPayload)) {
        if (payload->Data && payload->DataSize == int(sizeof(uint32_t))) {
            uint32_t child = 0;
            std::memcpy(&child, payload->Data, sizeof child);
            document.setParent(child, parentId); // refuses cycles, itself and the current parent
        }
    }
    ImGui::EndDragDropTarget();
}

void Outliner::startRename(uint32_t id) {
    const SceneObject* object = document.state.scene.find(id);
    if (!object)
        return;
    renamingId = id;
    renameBuffer = object->name;
    focusRename = true;
}

// [SECTION] One row

void Outliner::drawObject(uint32_t id) {
    SceneObject* object = document.state.scene.find(id);
    if (!object)
        return;
    const std::vector<uint32_t> children = document.state.scene.childrenOf(id);
    const ObjectSelection& selection = document.state.selection;
    const bool selected = selection.contains(id);

    ImGui::PushID(int(id));
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_OpenOnArrow |
                               ImGuiTreeNodeFlags_OpenOnDoubleClick | ImGuiTreeNodeFlags_FramePadding |
                               ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_AllowOverlap;
    if (children.empty())
        flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected)
        flags |= ImGuiTreeNodeFlags_Selected;
    const bool activeHighlight = selected && selection.active == id;
    if (activeHighlight)
        ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0.3f, 0.44f, 0.7f, 1.0f));
    // The visibility box sits on the row: it must take the clicks over it (an item flag, not only the node flag).
    ImGui::SetNextItemAllowOverlap();
    const bool nodeOpen = ImGui::TreeNodeEx("##node", flags);
    if (activeHighlight)
        ImGui::PopStyleColor();

    // Selection: a click on the row, not on its arrow.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && !ImGui::IsItemToggledOpen()) {
        bool select = true;
        if (document.state.mode == InteractionMode::Edit) {
            if (document.state.editObjectId == id)
                select = false; // the object being edited stays as it is
            else
                document.exitEditMode();
        }
        if (select && document.state.mode == InteractionMode::Object) {
            const ImGuiIO& io = ImGui::GetIO();
            document.selectObjects({id}, io.KeyCtrl || io.KeyShift ? SelectOp::Toggle : SelectOp::Replace);
        }
    }
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
        startRename(id);

    if (ImGui::BeginDragDropSource()) {
        ImGui::SetDragDropPayload(kObjectPayload, &id, sizeof id);
        ImGui::Text("Parent \"%s\" to ...", object->name.c_str());
        ImGui::EndDragDropSource();
    }
    handleDropTarget(id);

    if (ImGui::BeginPopupContextItem("context")) {
        const bool objectMode = document.state.mode == InteractionMode::Object;
        if (ImGui::MenuItem("Rename"))
            startRename(id);
        if (ImGui::MenuItem("Duplicate", nullptr, false, objectMode)) {
            document.selectObjects({id}, SelectOp::Replace);
            document.duplicateSelectedObjects();
        }
        if (ImGui::MenuItem("Clear Parent", nullptr, false, document.state.scene.find(object->parent) != nullptr))
            document.setParent(id, kInvalidObject);
        ImGui::Separator();
        if (ImGui::MenuItem("Delete", nullptr, false, objectMode))
            pendingDelete = id;
        ImGui::EndPopup();
    }
    // Duplicating inserts objects; the pointers of existing ones stay valid (they are owned by pointer).
    object = document.state.scene.find(id);
    if (!object) {
        if (nodeOpen)
            ImGui::TreePop();
        ImGui::PopID();
        return;
    }

    // The icon and the name sit close to the arrow, a narrow gap apart, and leave room for the
    // visibility toggle. Where the row is too narrow for a few letters of the name beside the icon
    // (a narrow column at a large interface scale), the name keeps the icon's place: the name
    // tells the objects apart, the icon only their type.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float gap = style.ItemInnerSpacing.x;
    ImGui::SameLine(0.0f, gap);
    const float toggleRoom = ImGui::GetFrameHeight() + style.ItemSpacing.x;
    // Room for about four letters decides, the same for every row at one depth.
    const float iconRoom = ImGui::GetFontSize() + gap;
    const bool iconShown = renamingId == id || ImGui::GetContentRegionAvail().x - toggleRoom - iconRoom >= ui::em(2.5f);
    if (iconShown) {
        drawTypeIcon(object->type);
        ImGui::SameLine(0.0f, gap);
    }
    if (renamingId == id) {
        drawRenameField(id);
    } else {
        // A long name is shortened and shows whole in its tooltip.
        const float room = ImGui::GetContentRegionAvail().x - toggleRoom;
        const std::string name = ui::elideEnd(object->name, std::max(room, 0.0f));
        ImGui::AlignTextToFramePadding();
        if (object->visible)
            ImGui::TextUnformatted(name.c_str());
        else
            ImGui::TextDisabled("%s", name.c_str());
        if (name != object->name && ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", object->name.c_str());
        const float used = name.empty() ? 0.0f : ImGui::GetItemRectSize().x + style.ItemSpacing.x;
        drawGameRoleTag(object->game.type, room - used);
    }

    // The visibility toggle, right-aligned over the row.
    ImGui::SameLine();
    const float avail = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(avail - ImGui::GetFrameHeight(), 0.0f));
    if (drawVisibilityToggle(object->visible)) {
        document.checkpoint(object->visible ? "Hide Object" : "Show Object");
        object->visible = !object->visible;
    }

    if (nodeOpen) {
        for (uint32_t child : document.state.scene.childrenOf(id))
            drawObject(child);
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void Outliner::drawRenameField(uint32_t id) {
    if (focusRename) {
        ImGui::SetKeyboardFocusHere();
        focusRename = false;
    }
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - ImGui::GetFrameHeight() - scaled(8.0f));
    const bool enter = ImGui::InputText("##rename", &renameBuffer,
                                        ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue);
    if (!enter && !ImGui::IsItemDeactivated())
        return;
    SceneObject* object = document.state.scene.find(id);
    const bool escape = ImGui::IsKeyPressed(ImGuiKey_Escape, false);
    if (object && !escape && !renameBuffer.empty() && renameBuffer != object->name) {
        document.checkpoint("Rename");
        object->name = renameBuffer;
    }
    renamingId = 0;
}

} // namespace orva
