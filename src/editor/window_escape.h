#pragma once

#include <imgui.h>

// Escape closes the floating window that has the keyboard, as it closes every dialog: the window
// (or one of its children) is focused, no field is being edited (Escape leaves the field first)
// and no popup of its own is open. Call between Begin and End; `open` is the window's flag.
namespace orva::ui {

inline void closeWindowOnEscape(bool* open) {
    if (!open || !*open || !ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) ||
        ImGui::IsAnyItemActive() || ImGui::GetIO().WantTextInput ||
        ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return;
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false))
        *open = false;
}

} // namespace orva::ui
