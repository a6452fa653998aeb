// The main menu bar: the application icon, then the menus of the table of commands (File, Scene,
// Edit, Select, Object, Mesh, View, Tools, Game and Help; editor_command_table.cpp).

#include "editor/editor.h"

#include <imgui.h>

#include "editor/commands/command_menus.h"
#include "editor/ui_scale.h"
#include "version.h"

namespace orva {

void Editor::drawMenuBar() {
    if (!ImGui::BeginMainMenuBar())
        return;
    drawMenuBarIcon();
    ui::drawCommandMenus(commandRegistry_);
    ImGui::EndMainMenuBar();
}

// The application icon opens the bar, when its texture exists; a click shows the About window.
void Editor::drawMenuBarIcon() {
    if (!panels_.branding.icon.texture)
        return;
    const float frameHeight = ImGui::GetFrameHeight();
    const float side = frameHeight - 4.0f;
    const float y = ImGui::GetCursorPosY();
    ImGui::SetCursorPosY(y + (frameHeight - side) * 0.5f);
    ImGui::Image(ImTextureRef(ImTextureID(panels_.branding.icon.texture)), ImVec2(side, side), ImVec2(0.0f, 0.0f),
                 ImVec2(1.0f, 1.0f));
    if (ImGui::IsItemClicked())
        windows_.help.showAbout = true;
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
        ImGui::SetTooltip("%s %s", kAppName, kAppVersion);
    ImGui::SetCursorPosY(y);
    ImGui::SameLine(0.0f, scaled(8.0f));
}

} // namespace orva
