#pragma once

#include <imgui.h>

// The rows of the Properties panel: a label in the first column and the widget or value filling
// the rest of the row from 6.5 font sizes on. Shared by the Inspector's sections.
namespace orva::ui {

// The label aligned to the frame padding; the widget drawn next fills the rest of the row.
inline void propertyLabel(const char* label) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::SameLine(6.5f * ImGui::GetFontSize());
    ImGui::SetNextItemWidth(-1.0f);
}

// A read-only row: the label, then the value as plain (or disabled) text.
inline void propertyText(const char* label, const char* value, bool disabled = false) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::SameLine(6.5f * ImGui::GetFontSize());
    if (disabled)
        ImGui::TextDisabled("%s", value);
    else
        ImGui::TextUnformatted(value);
}

// A section of a panel, open until the user folds it. Every panel (Properties, Tools) heads its
// sections with this, so they look and fold alike.
inline bool sectionHeader(const char* title) { return ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_DefaultOpen); }

// A titled group inside a section or a dialog: a line with the title in it, with a little air above.
inline void groupHeader(const char* title) {
    ImGui::Spacing();
    ImGui::SeparatorText(title);
}

} // namespace orva::ui
