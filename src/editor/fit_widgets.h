#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include <imgui.h>

// Widgets for narrow panels: labels that wrap instead of running past the panel's edge, and rows
// of buttons that hold only as many buttons as have room for their labels. Widths are in pixels
// at the current font size, so they follow the interface scale.
namespace orva::ui {

// `count` font sizes in pixels: fixed sizes written this way follow the interface scale.
inline float em(float count) { return count * ImGui::GetFontSize(); }

// The width a button needs to show `label` (the part before "##") with its frame padding.
inline float buttonWidthFor(const char* label) {
    return ImGui::CalcTextSize(label, nullptr, true).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

// The width of `count` equal buttons sharing the rest of the row, spacing included.
inline float shareOfRow(int count) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    return (ImGui::GetContentRegionAvail().x - float(count - 1) * spacing) / float(count);
}

// How many equal buttons of at most `wanted` a row holds so that `label` fits in each (at least 1).
inline int buttonsPerRow(const char* label, int wanted) {
    const float needed = buttonWidthFor(label);
    int count = wanted;
    while (count > 1 && shareOfRow(count) < needed)
        --count;
    return count;
}

// Equal buttons sharing rows: `wanted` a row, or fewer when the widest label would not fit.
class ButtonRow {
public:
    ButtonRow(int wanted, std::initializer_list<const char*> labels) : perRow_(wanted) {
        for (const char* label : labels)
            perRow_ = std::min(perRow_, buttonsPerRow(label, wanted));
        width_ = shareOfRow(perRow_);
    }
    bool button(const char* label) { return ImGui::Button(label, next()); }
    // Places the next item of the row (on the same line while the row has room) and returns its size.
    ImVec2 next() {
        if (column_ % perRow_ != 0)
            ImGui::SameLine(0.0f, ImGui::GetStyle().ItemSpacing.x);
        ++column_;
        return ImVec2(width_, 0.0f);
    }

private:
    int perRow_ = 1;
    int column_ = 0;
    float width_ = 0.0f;
};

// Continues the row when an item `width` wide still fits beside the last one; else starts a new row.
inline void sameLineIfFits(float width) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float lastRight = ImGui::GetItemRectMax().x;
    const float rowRight = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    if (lastRight + style.ItemSpacing.x + width <= rowRight)
        ImGui::SameLine();
}

// The width of a check box or radio button with `label`.
inline float toggleWidthFor(const char* label) {
    return ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(label, nullptr, true).x;
}

// A check box whose label wraps when the row is too narrow for it. The wrapped label toggles too.
// Wrapped, the box's own label is "##" followed by `label`.
inline bool wrappingCheckbox(const char* label, bool* value) {
    if (toggleWidthFor(label) <= ImGui::GetContentRegionAvail().x)
        return ImGui::Checkbox(label, value);
    bool changed = ImGui::Checkbox(("##" + std::string(label)).c_str(), value);
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    ImGui::TextWrapped("%s", label);
    if (ImGui::IsItemClicked()) {
        *value = !*value;
        changed = true;
    }
    return changed;
}

// `text` as it fits in `width`: whole, or its end after "..." (a path keeps its last folders).
inline std::string elideStart(const std::string& text, float width) {
    if (ImGui::CalcTextSize(text.c_str()).x <= width)
        return text;
    const float dots = ImGui::CalcTextSize("...").x;
    size_t start = 0;
    while (start < text.size() && dots + ImGui::CalcTextSize(text.c_str() + start).x > width) {
        ++start;
        while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            ++start; // never inside a UTF-8 sequence
    }
    return "..." + text.substr(start);
}

// `text` as it fits in `width`: whole, or its start followed by "..."; empty when not even its
// first character and "..." fit (a lone "..." tells the reader nothing).
inline std::string elideEnd(const std::string& text, float width) {
    if (ImGui::CalcTextSize(text.c_str()).x <= width)
        return text;
    const float dots = ImGui::CalcTextSize("...").x;
    if (dots > width)
        return {};
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    while (end > begin && dots + ImGui::CalcTextSize(begin, end).x > width) {
        --end;
        while (end > begin && (static_cast<unsigned char>(*end) & 0xC0) == 0x80)
            --end; // never inside a UTF-8 sequence
    }
    if (end == begin)
        return {};
    return std::string(begin, end) + "...";
}

// The first of `formats` in which each of `count` values fits its field, for a widget of `count`
// fields (DragFloat3 and the like) drawn next at the width the next item gets; else the last.
// Lets a narrow row drop a unit or a digit rather than cut its numbers off.
inline const char* fittingFormat(const float* values, int count, std::initializer_list<const char*> formats) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float field =
        (ImGui::CalcItemWidth() - float(count - 1) * style.ItemInnerSpacing.x) / float(count) - 2.0f * style.FramePadding.x;
    const char* chosen = nullptr;
    for (const char* format : formats) {
        chosen = format;
        bool fits = true;
        for (int i = 0; i < count && fits; ++i) {
            char text[64];
            std::snprintf(text, sizeof(text), format, double(values[i]));
            fits = ImGui::CalcTextSize(text).x <= field;
        }
        if (fits)
            break;
    }
    return chosen;
}

// The drag flags for a field shown with `format` whose full format is `full`: a field narrowed to
// fewer digits still stores what a drag gives it, rather than rounding to the digits it shows.
inline ImGuiSliderFlags roundingFor(const char* format, const char* full) {
    return std::strcmp(format, full) == 0 ? ImGuiSliderFlags_None : ImGuiSliderFlags_NoRoundToFormat;
}

// A greyed hint that wraps at the panel's edge.
inline void hintText(const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

} // namespace orva::ui
