// The docked panels' area of the editor window: binding the panel windows, rebuilding the layout
// when asked, and recognising a restored UV Editing layout.

#include "editor/dock_area.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace orva {

namespace {

// The dockable panels with their open flags, in drawing order.
struct PanelFlag {
    const char* name;
    bool PanelVisibility::*open;
};
constexpr PanelFlag kPanelFlags[] = {
    {ui::kOutlinerWindow, &PanelVisibility::outliner}, {ui::kPropertiesWindow, &PanelVisibility::properties},
    {ui::kToolsWindow, &PanelVisibility::tools},       {ui::kExplorerWindow, &PanelVisibility::explorer},
    {ui::kUvEditorWindow, &PanelVisibility::uvEditor},
};

void buildDefaultLayout(DockArea& dock) {
    // Building opens all five panels and puts the Outliner in front of the UV Editor's tab.
    // Side panels wide enough for their labels at the interface's font size.
    dock.tree.buildDefault(dock.layout.uvLayout, ImGui::GetMainViewport()->WorkSize.x / ImGui::GetFontSize());
    dock.layout.reset = false;
    dock.layout.focusOutlinerFrames = 3;
}

} // namespace

void bindDockWindows(DockArea& dock, ImGuiContext* context) {
    dock.tree.bindWindow(ui::kViewportWindow, nullptr);
    for (const PanelFlag& p : kPanelFlags)
        dock.tree.bindWindow(p.name, &(dock.panels.*p.open));
    if (context)
        dock.tree.registerSettingsHandler(context);
}

void beginDockArea(DockArea& dock) {
    bool build = false;
    if (!dock.layout.initDone) {
        dock.layout.initDone = true;
        build = !dock.tree.hasWindow(ui::kUvEditorWindow) || !dock.tree.hasWindow(ui::kExplorerWindow);
    }
    if (build || dock.layout.reset || dock.tree.empty())
        buildDefaultLayout(dock);
    // The panels share what the menu bar and the status bar leave of the window, this frame.
    const ImRect area = static_cast<ImGuiViewportP*>(ImGui::GetMainViewport())->GetBuildWorkRect();
    dock.tree.beginFrame(area.Min, area.GetSize());
}

void endDockArea(DockArea& dock) {
    if (!dock.layout.uvLayoutDetected && dock.tree.hasWindow(ui::kUvEditorWindow) &&
        dock.tree.hasWindow(ui::kOutlinerWindow)) {
        dock.layout.uvLayout = dock.tree.isSeparateUvNode();
        dock.layout.uvLayoutDetected = true;
    }
    dock.tree.endFrame();
}

bool toggleUvLayout(LayoutState& layout) {
    layout.uvLayout = !layout.uvLayout;
    layout.reset = true;
    return layout.uvLayout;
}

} // namespace orva
