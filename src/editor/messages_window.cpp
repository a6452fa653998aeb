/*
 * Draws the session log as a three-column table filtered by kind, with colours per kind and an
 * optional copy of the shown rows to the clipboard. The persistent state holds the filters and the
 * log length seen last, which drives the scroll to the newest line. The status line owns the
 * entries; Clear asks it to empty them.
 */
#include "editor/messages_window.h"

#include "editor/ui_scale.h"

#include <imgui.h>

#include "editor/fit_widgets.h"
#include "editor/window_escape.h"
#include "editor/window_fit.h"

namespace orva {

const char* messageKindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Info:
        return "Info";
    case MessageKind::Warning:
        return "Warning";
    case MessageKind::Error:
        return "Error";
    }
    // Reached only for a value outside the enumerators, which gets an empty label.
    return "";
}

namespace {

ImVec4 kindColor(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return ImVec4(1.0f, 0.8f, 0.35f, 1.0f);
    case MessageKind::Error:
        return ImVec4(1.0f, 0.5f, 0.45f, 1.0f);
    case MessageKind::Info:
        break;
    }
    // Info and any unlisted value share the grey colour.
    return ImVec4(0.7f, 0.75f, 0.8f, 1.0f);
}

} // namespace

void drawMessagesWindow(MessagesWindowState& state, StatusLine& status, bool* open) {
    if (!*open)
        return;
    ImGui::SetNextWindowSize(ImVec2(ui::em(48.0f), ui::em(21.0f)), ImGuiCond_FirstUseEver);
    ui::limitNextWindowToScreen();
    if (!ImGui::Begin("Messages", open)) {
        ImGui::End();
        return;
    }
    ui::keepWindowOnScreen();
    ui::closeWindowOnEscape(open);
    // The filters and buttons share a row while it is wide enough.
    ImGui::Checkbox("Info", &state.showInfo);
    ui::sameLineIfFits(ui::toggleWidthFor("Warnings"));
    ImGui::Checkbox("Warnings", &state.showWarnings);
    ui::sameLineIfFits(ui::toggleWidthFor("Errors"));
    ImGui::Checkbox("Errors", &state.showErrors);
    ui::sameLineIfFits(ui::buttonWidthFor("Copy All"));
    const bool copy = ImGui::Button("Copy All");
    ui::sameLineIfFits(ui::buttonWidthFor("Clear"));
    if (ImGui::Button("Clear"))
        status.clearLog();

    const std::vector<LogEntry>& entries = status.entries();
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_BordersInnerV |
                                  ImGuiTableFlags_SizingFixedFit;
    // Logging started here captures the text drawn until LogFinish, so only rows that pass the
    // filters are copied, with the headers.
    if (copy)
        ImGui::LogToClipboard();
    if (ImGui::BeginTable("##messages", 3, flags)) {
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableSetupColumn("Time");
        ImGui::TableSetupColumn("Kind");
        ImGui::TableSetupColumn("Message", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableHeadersRow();
        for (size_t i = 0; i < entries.size(); ++i) {
            const LogEntry& e = entries[i];
            // Any kind other than Info and Warning falls under the Errors filter.
            const bool shown = e.kind == MessageKind::Info    ? state.showInfo
                               : e.kind == MessageKind::Warning ? state.showWarnings
                                                                : state.showErrors;
            if (!shown)
                continue;
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextDisabled("%s", e.time.c_str());
            ImGui::TableNextColumn();
            ImGui::TextColored(kindColor(e.kind), "%s", messageKindName(e.kind));
            ImGui::TableNextColumn();
            ImGui::TextWrapped("%s", e.text.c_str());
        }
        // New lines bring the newest into view, as a log does.
        if (entries.size() != state.seenEntries) {
            state.seenEntries = entries.size();
            ImGui::SetScrollHereY(1.0f);
        }
        ImGui::EndTable();
    }
    if (copy)
        ImGui::LogFinish();
    ImGui::End();
}

} // namespace orva
