#include "editor/shortcut_overlay.h"

#include <vector>

#include <imgui.h>

#include "editor/shortcut_table.h"

namespace orva {

void handleShortcutOverlayKeys(ShortcutOverlayState& state) {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.WantTextInput || ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return;
    bool toggle = false;
    for (const ShortcutInfo& shortcut : shortcutTable()) {
        if (shortcut.command != ShortcutCommand::ShortcutOverlay)
            continue;
        if (shortcut.chord != 0)
            toggle |= ImGui::IsKeyChordPressed(shortcut.chord);
        else if (shortcut.typed && shortcut.typed[0] != 0 && shortcut.typed[1] == 0)
            for (ImWchar c : io.InputQueueCharacters) // a character, wherever the keyboard layout puts it
                toggle |= c == ImWchar(shortcut.typed[0]);
    }
    if (toggle)
        state.open = !state.open;
    else if (state.open && ImGui::IsKeyPressed(ImGuiKey_Escape, false))
        state.open = false;
}

namespace {

const char* scopeTitle(ShortcutScope scope) {
    switch (scope) {
    case ShortcutScope::Anywhere:
        return "Anywhere";
    case ShortcutScope::Viewport:
        return "Over the 3D view";
    case ShortcutScope::ObjectMode:
        return "Object Mode";
    case ShortcutScope::EditMode:
        return "Edit Mode";
    }
    return "";
}

} // namespace

void drawShortcutOverlay(ShortcutOverlayState& state, InteractionMode mode) {
    if (!state.open)
        return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetWorkCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // As tall as its rows, at most the window; it scrolls (with a scroll bar to show it) when the
    // window is shorter.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), viewport->WorkSize);
    ImGui::SetNextWindowBgAlpha(0.96f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoFocusOnAppearing;
    if (ImGui::Begin("Keyboard Shortcuts##overlay", nullptr, flags)) {
        ImGui::TextUnformatted(mode == InteractionMode::Edit ? "Shortcuts: Edit Mode" : "Shortcuts: Object Mode");
        ImGui::SameLine();
        ImGui::TextDisabled("(F1 or Esc closes)");
        if (ImGui::BeginTable("##shortcuts", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
            const std::vector<ShortcutRow> rows = shortcutRows(mode);
            for (ShortcutScope scope : {ShortcutScope::Anywhere, ShortcutScope::Viewport, ShortcutScope::ObjectMode,
                                        ShortcutScope::EditMode}) {
                bool titled = false;
                for (const ShortcutRow& row : rows) {
                    if (row.scope != scope)
                        continue;
                    if (!titled) {
                        ImGui::TableNextRow();
                        ImGui::TableSetColumnIndex(0);
                        ImGui::TextDisabled("%s", scopeTitle(scope));
                        titled = true;
                    }
                    ImGui::TableNextRow();
                    ImGui::TableSetColumnIndex(0);
                    ImGui::TextUnformatted(row.keys.c_str());
                    ImGui::TableSetColumnIndex(1);
                    ImGui::TextUnformatted(row.action);
                }
            }
            ImGui::EndTable();
        }
    }
    ImGui::End();
}

} // namespace orva
