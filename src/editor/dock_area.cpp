// The docked panels' area of the editor window: binding the panel windows, rebuilding the layout
// when asked, and recognising a restored UV Editing layout.

#include "editor/dock_area.h"

#include <algorithm>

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

// The side columns keep their width in characters when the interface scale changes, so their
// labels fit as they did; they grow to at most the shares the default layout allows them.
void scaleSideColumns(DockArea& dock, const ImRect& area, float factor) {
    dock.tree.update(area.Min, area.GetSize());
    const struct {
        const char* window;
        float mostShare; // of the area's width
    } sides[] = {{ui::kToolsWindow, 0.3f}, {ui::kOutlinerWindow, 0.35f}};
    for (const auto& side : sides) {
        const float width = dock.tree.columnWidth(side.window);
        if (width <= 0.0f)
            continue;
        const float most = std::max(width, side.mostShare * area.GetWidth());
        if (dock.tree.resizeColumn(side.window, std::min(width * factor, most)))
            dock.tree.update(area.Min, area.GetSize());
    }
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
    const bool rebuilt = build || dock.layout.reset || dock.tree.empty();
    if (rebuilt)
        buildDefaultLayout(dock);
    // The panels share what the menu bar and the status bar leave of the window, this frame.
    const ImRect area = static_cast<ImGuiViewportP*>(ImGui::GetMainViewport())->GetBuildWorkRect();
    const float fontSize = ImGui::GetFontSize();
    if (!rebuilt && dock.layout.fontSize > 0.0f && fontSize != dock.layout.fontSize)
        scaleSideColumns(dock, area, fontSize / dock.layout.fontSize);
    dock.layout.fontSize = fontSize;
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
