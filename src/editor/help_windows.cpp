// The Help menu's windows: "Keyboard & Mouse Controls" and the About box.
//
// Index of this file:
// [SECTION] Tables
// [SECTION] Windows

#include "editor/help_windows.h"

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <string>
#include <vector>

#include <imgui.h>

#include "editor/brand_images.h"
#include "editor/commands/shortcut_rows.h"
#include "editor/ui_scale.h"
#include "editor/window_fit.h"
#include "version.h"

namespace orva {

//-----------------------------------------------------------------------------
// [SECTION] Tables
//-----------------------------------------------------------------------------

namespace {

// One row of the controls table. The strings are owned because keyboard rows are built each frame
// by joining a shortcut's keys with a mode suffix.
struct ControlRow {
    std::string input;
    std::string action;
};

// Name and licence pair for the About box's table; both point at string literals in kComponents.
struct Component {
    const char* name;
    const char* licence;
};

// What the program is built from and what every web build ships; THIRD_PARTY_LICENSES.md holds
// the full texts.
constexpr Component kComponents[] = {
    {"SDL 3", "zlib License"},
    {"Dear ImGui", "MIT License"},
    {"GLM", "MIT License"},
    {"nlohmann/json", "MIT License"},
    {"stb_image / stb_image_write", "MIT License / public domain"},
    {"Open Asset Import Library", "BSD 3-Clause License"},
    {"libqrencode", "GNU LGPL 2.1 or later"},
    {"three.js (in exported web games)", "MIT License"},
};

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Windows
//-----------------------------------------------------------------------------

void drawHelpWindows(HelpWindowsState& state, const BrandImages& branding, const CommandRegistry& commands) {
    // Drawn every frame while showControls is set; the close button clears it through the pointer
    // given to Begin.
    if (state.showControls) {
        // 560 x 520 at the 15-pixel base font, scaled with the font, at most the screen.
        const ImVec2 screen = ImGui::GetMainViewport()->WorkSize;
        // Font scale, e.g. an 18-pixel font gives 1.2 and a 672 x 624 window, each side clamped to
        // the work area. FirstUseEver applies the size only when the window has no saved size yet.
        const float scale = ImGui::GetFontSize() / 15.0f;
        ImGui::SetNextWindowSize(ImVec2(std::min(560.0f * scale, screen.x), std::min(520.0f * scale, screen.y)),
                                 ImGuiCond_FirstUseEver);
        ui::limitNextWindowToScreen();
        // End below runs whether Begin returns true or not, as ImGui requires; the contents are
        // skipped while the window is collapsed.
        if (ImGui::Begin("Keyboard & Mouse Controls", &state.showControls)) {
            ui::keepWindowOnScreen();
            // The mouse first, then every key of the table of commands.
            static const ControlRow kMouseRows[] = {
                {"Middle mouse drag / Alt + Left drag", "Orbit"},
                {"Shift + Middle drag / Right drag", "Pan"},
                {"Mouse wheel / Ctrl + Middle drag", "Zoom"},
                {"Click axis in the gizmo (top right)", "Align view to axis"},
                {"Left click", "Select (object, vertex, edge or face)"},
                {"Shift + click", "Toggle selection"},
                {"Ctrl + click", "Remove from selection"},
                {"Left drag on empty space", "Box select (Shift: add, Ctrl: remove)"},
                {"Ctrl while dragging the gizmo", "Snap on (or off, when the Snap toggle is on) for the drag"},
                {"Alt + click / Ctrl + Alt + click (Edit Mode)", "Select edge loop / edge ring"},
            };
            // Rebuilt every frame so the table follows the shortcuts currently in the command
            // registry.
            std::vector<ControlRow> rows(std::begin(kMouseRows), std::end(kMouseRows));
            for (const ShortcutRow& row : allShortcutRows(commands)) {
                // Edit and Object Mode commands get a suffix after their keys, e.g. keys "Tab" in
                // Edit Mode become "Tab (Edit Mode)"; any other scope gets none.
                const char* where = row.scope == CommandScope::EditMode     ? " (Edit Mode)"
                                    : row.scope == CommandScope::ObjectMode ? " (Object Mode)"
                                                                            : "";
                rows.push_back({row.keys + where, row.action});
            }
            const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV;
            if (ImGui::BeginTable("controls", 2, flags)) {
                ImGui::TableSetupColumn("Input");
                ImGui::TableSetupColumn("Action");
                ImGui::TableHeadersRow();
                // TextWrapped wraps long entries at the column width instead of widening the
                // table.
                for (const ControlRow& row : rows) {
                    ImGui::TableNextRow();
                    ImGui::TableSetColumnIndex(0);
                    ImGui::TextWrapped("%s", row.input.c_str());
                    ImGui::TableSetColumnIndex(1);
                    ImGui::TextWrapped("%s", row.action.c_str());
                }
                ImGui::EndTable();
            }
        }
        ImGui::End();
    }

    // showAbout is a one-shot request: it is cleared at once so OpenPopup runs a single time, and
    // ImGui's popup state keeps the modal open until it is closed.
    if (state.showAbout) {
        state.showAbout = false;
        ImGui::OpenPopup("About ORVA 3D Studio");
    }
    // At least 32 characters wide; it grows to fit the component table, whose names and licences are
    // never cut.
    ui::fitNextWindowToScreen(32.0f * ImGui::GetFontSize());
    // Nothing more is drawn while the modal is closed; EndPopup is only owed when BeginPopupModal
    // returned true.
    if (!ImGui::BeginPopupModal("About ORVA 3D Studio", nullptr,
                                ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings))
        return;
    ui::keepWindowOnScreen();
    const float font = ImGui::GetFontSize();
    // The icon and wordmark appear only when both textures are loaded (non-zero); otherwise the
    // box starts with the name line.
    if (branding.icon.texture != 0 && branding.wordmark.texture != 0) {
        const float iconSide = 5.0f * font;
        const ImVec2 top = ImGui::GetCursorScreenPos();
        ImGui::Image(ImTextureRef(ImTextureID(branding.icon.texture)), ImVec2(iconSide, iconSide));
        // The wordmark fits within 14 font sizes wide and 0.62 of the icon height, then is centred
        // on the icon vertically. With a 15-pixel font the icon is 75 high, the mark at most 46.5,
        // so it starts at least 14.25 below the icon's top.
        const ImVec2 mark = branding.wordmark.fit(14.0f * font, 0.62f * iconSide);
        ImGui::SameLine(0.0f, font);
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top.y + 0.5f * (iconSide - mark.y)));
        ImGui::Image(ImTextureRef(ImTextureID(branding.wordmark.texture)), mark);
        // SameLine and the manual cursor move leave the cursor beside the wordmark, so it is put
        // back at the left edge below the icon, one item spacing down.
        ImGui::SetCursorScreenPos(ImVec2(top.x, top.y + iconSide + ImGui::GetStyle().ItemSpacing.y));
        ImGui::Spacing();
    }
    ImGui::Text("%s %s", kAppName, kAppVersion);
    ImGui::TextDisabled("A lightweight native 3D modeling and game building application.");
    ImGui::Separator();
    ImGui::TextUnformatted("Built with open-source components:");
    // Fixed-fit columns size to their text, and with AlwaysAutoResize the popup widens rather than
    // cutting a name or licence.
    if (ImGui::BeginTable("libs", 2, ImGuiTableFlags_SizingFixedFit)) {
        for (const Component& component : kComponents) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::BulletText("%s", component.name);
            ImGui::TableSetColumnIndex(1);
            ImGui::TextDisabled("%s", component.licence);
        }
        ImGui::EndTable();
    }
    ImGui::TextWrapped("Full license texts are listed in THIRD_PARTY_LICENSES.md.");
    ImGui::Spacing();
    // Escape closes it too: on a short screen the button may be below the fold.
    if (ImGui::Button("Close", ImVec2(8.0f * ImGui::GetFontSize(), 0.0f)) ||
        ImGui::IsKeyPressed(ImGuiKey_Escape, false))
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

} // namespace orva
