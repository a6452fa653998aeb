#pragma once

#include <imgui.h>

// The rows of the Properties panel: a label in the first column and the widget or value filling
// the rest of the row from 6.5 font sizes on. A panel too narrow for that column and a field of
// readable width beside it puts each label above its widget instead. Shared by the Inspector's
// sections and the Tools panel.
namespace orva::ui {

inline float labelColumnWidth() { return 6.5f * ImGui::GetFontSize(); }

// The narrowest, in font sizes, a field may get beside its label: the three numbers of a vector
// stay readable. A single number or a name needs less. A panel passes the same value for all its
// rows, so that its labels go above their widgets all together.
inline constexpr float kVectorFieldFonts = 10.0f;
inline constexpr float kScalarFieldFonts = 6.0f;

// Whether the rest of the window is too narrow for the label column and a field of `fieldFonts`
// font sizes beside it.
inline bool labelsAbove(float fieldFonts = kVectorFieldFonts) {
    return ImGui::GetContentRegionAvail().x < labelColumnWidth() + fieldFonts * ImGui::GetFontSize();
}

// The label of a row: the widget drawn next goes beside it, or on the line below when the panel
// is too narrow for a field of `fieldFonts` font sizes beside the label.
inline void propertyRowLabel(const char* label, float fieldFonts = kVectorFieldFonts) {
    if (labelsAbove(fieldFonts)) {
        ImGui::TextWrapped("%s", label);
        return;
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::SameLine(labelColumnWidth());
}

// The label; the widget drawn next fills the rest of the row (or the row below).
inline void propertyLabel(const char* label, float fieldFonts = kVectorFieldFonts) {
    propertyRowLabel(label, fieldFonts);
    ImGui::SetNextItemWidth(-1.0f);
}

// A read-only row: the label, then the value as plain (or disabled) text, which wraps in its
// column when it is longer than the row.
inline void propertyText(const char* label, const char* value, bool disabled = false,
                         float fieldFonts = kVectorFieldFonts) {
    propertyRowLabel(label, fieldFonts);
    if (disabled)
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("%s", value);
    if (disabled)
        ImGui::PopStyleColor();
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
