#include "editor/shortcut_overlay.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "editor/shortcut_label.h"

namespace orva {

bool shortcutApplies(const ShortcutInfo& shortcut, InteractionMode mode) {
    switch (shortcut.scope) {
    case ShortcutScope::Anywhere:
    case ShortcutScope::Viewport:
        return true;
    case ShortcutScope::ObjectMode:
        return mode == InteractionMode::Object;
    case ShortcutScope::EditMode:
        return mode == InteractionMode::Edit;
    }
    return false;
}

void handleShortcutOverlayKeys(ShortcutOverlayState& state) {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.WantTextInput || ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return;
    bool toggle = ImGui::IsKeyChordPressed(ImGuiKey_F1);
    // "?" is a character, wherever the keyboard layout puts it.
    for (ImWchar c : io.InputQueueCharacters)
        toggle |= c == '?';
    if (toggle)
        state.open = !state.open;
    else if (state.open && ImGui::IsKeyPressed(ImGuiKey_Escape, false))
        state.open = false;
}

namespace {

// "Ctrl+" as the platform names the primary modifier.
std::string platformKeys(const char* keys) {
    std::string text = keys;
    const std::string primary = shortcutLabel("");
    for (size_t at = text.find("Ctrl+"); at != std::string::npos; at = text.find("Ctrl+", at + primary.size()))
        text.replace(at, 5, primary);
    return text;
}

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
            for (ShortcutScope scope : {ShortcutScope::Anywhere, ShortcutScope::Viewport, ShortcutScope::ObjectMode,
                                        ShortcutScope::EditMode}) {
                bool titled = false;
                for (const ShortcutInfo& shortcut : shortcutTable()) {
                    if (shortcut.scope != scope || !shortcutApplies(shortcut, mode))
                        continue;
                    if (!titled) {
                        ImGui::TableNextRow();
                        ImGui::TableSetColumnIndex(0);
                        ImGui::TextDisabled("%s", scopeTitle(scope));
                        titled = true;
                    }
                    ImGui::TableNextRow();
                    ImGui::TableSetColumnIndex(0);
                    ImGui::TextUnformatted(platformKeys(shortcut.keys).c_str());
                    ImGui::TableSetColumnIndex(1);
                    ImGui::TextUnformatted(shortcut.action);
                }
            }
            ImGui::EndTable();
        }
    }
    ImGui::End();
}

} // namespace orva
