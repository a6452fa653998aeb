/*
 * Shows a centred, nearly opaque card that lists the keyboard shortcuts for the current mode,
 * grouped under one heading per scope, and closes it on Esc. ShortcutOverlayState::open is the
 * only state the two functions share: handleShortcutOverlayKeys clears it, and drawShortcutOverlay
 * draws nothing while it is false. The rows come from shortcutRows for the registry and mode. A
 * scope's heading is written only just before its first row, so a scope with no rows leaves no
 * heading behind.
 */
#include "editor/shortcut_overlay.h"

#include <vector>

#include <imgui.h>

#include "editor/commands/shortcut_rows.h"

namespace orva {

// Esc is left alone while a text field or any popup has it, so closing one of those does not also
// close the overlay. The key is read without repeat, so holding Esc down closes the overlay only
// once.
void handleShortcutOverlayKeys(ShortcutOverlayState& state) {
    if (ImGui::GetIO().WantTextInput ||
        ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return;
    if (state.open && ImGui::IsKeyPressed(ImGuiKey_Escape, false))
        state.open = false;
}

namespace {

// Gives the heading for each of the four scopes. A value outside the enum gives an empty heading.
const char* scopeTitle(CommandScope scope) {
    switch (scope) {
    case CommandScope::Anywhere:
        return "Anywhere";
    case CommandScope::Viewport:
        return "Over the 3D view";
    case CommandScope::ObjectMode:
        return "Object Mode";
    case CommandScope::EditMode:
        return "Edit Mode";
    }
    return "";
}

} // namespace

void drawShortcutOverlay(ShortcutOverlayState& state, const CommandRegistry& registry, InteractionMode mode) {
    if (!state.open)
        return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // The pivot of 0.5, 0.5 puts the card's centre, rather than its top-left corner, on the centre
    // of the work area.
    ImGui::SetNextWindowPos(viewport->GetWorkCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // As tall as its rows, at most the window; it scrolls (with a scroll bar to show it) when the
    // window is shorter.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), viewport->WorkSize);
    ImGui::SetNextWindowBgAlpha(0.96f);
    // NoFocusOnAppearing leaves keyboard focus where it was when the card opens, so the shortcuts
    // it lists keep reaching the window underneath.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoFocusOnAppearing;
    if (ImGui::Begin("Keyboard Shortcuts##overlay", nullptr, flags)) {
        ImGui::TextUnformatted(mode == InteractionMode::Edit ? "Shortcuts: Edit Mode" : "Shortcuts: Object Mode");
        ImGui::SameLine();
        ImGui::TextDisabled("(F1 or Esc closes)");
        if (ImGui::BeginTable("##shortcuts", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
            const std::vector<ShortcutRow> rows = shortcutRows(registry, mode);
            // Scopes are walked in this fixed order, so rows are grouped by scope even if the list
            // mixes them. Within a scope, rows keep their list order.
            for (CommandScope scope : {CommandScope::Anywhere, CommandScope::Viewport, CommandScope::ObjectMode,
                                        CommandScope::EditMode}) {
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
                    ImGui::TextUnformatted(row.action.c_str());
                }
            }
            ImGui::EndTable();
        }
    }
    // End is called even when Begin returns false, because ImGui needs every Begin paired with an
    // End.
    ImGui::End();
}

} // namespace orva
