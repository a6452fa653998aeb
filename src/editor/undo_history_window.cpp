// Edit > "Undo History...": the steps of the undo history, one click to jump to any of them.

#include "editor/undo_history_window.h"
#include "editor/window_escape.h"
#include "editor/window_fit.h"

#include <string>

#include <imgui.h>

#include "document/document.h"

namespace orva {

void drawUndoHistoryWindow(UndoHistoryWindowState& state, Document& document) {
    if (!state.open)
        return;
    ImGui::SetNextWindowSize(ImVec2(ImGui::GetFontSize() * 18.0f, ImGui::GetFontSize() * 24.0f),
                             ImGuiCond_FirstUseEver);
    ui::limitNextWindowToScreen();
    if (!ImGui::Begin("Undo History", &state.open)) {
        ImGui::End();
        return;
    }
    ui::keepWindowOnScreen();
    ui::closeWindowOnEscape(&state.open);
    const UndoStack& stack = document.undoStack;
    // Row 0 is the state before the oldest step; row r the state after step r. The current state
    // is row undoEntries.size(); the rows below it can be redone (the back of redoEntries first).
    const int current = int(stack.undoEntries.size());
    const int rows = current + int(stack.redoEntries.size());
    int clicked = -1;
    for (int row = 0; row <= rows; ++row) {
        std::string label;
        if (row == 0)
            label = "Original";
        else if (row <= current)
            label = stack.undoEntries[size_t(row - 1)].label;
        else
            label = stack.redoEntries[stack.redoEntries.size() - size_t(row - current)].label;
        label += "##step" + std::to_string(row);
        const bool redoable = row > current;
        if (redoable)
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        if (ImGui::Selectable(label.c_str(), row == current))
            clicked = row;
        if (redoable)
            ImGui::PopStyleColor();
    }
    if (clicked >= 0 && clicked != current)
        document.jumpInHistory(clicked - current);
    ImGui::End();
}

} // namespace orva
