// Edit > "Preferences...": the settings kept in the user's preferences file.

#include "editor/preferences_window.h"
#include "editor/window_fit.h"

#include <algorithm>

#include <imgui.h>

#include "io/preferences.h"

namespace orva {

namespace {

// An integer field clamped to [low, high]; true when the value changed.
bool intField(const char* label, int& value, int low, int high, const char* help) {
    int edited = value;
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 8.0f);
    if (ImGui::InputInt(label, &edited))
        edited = std::clamp(edited, low, high);
    if (help)
        ImGui::SetItemTooltip("%s", help);
    if (edited == value)
        return false;
    value = edited;
    return true;
}

// The scale slider edits a copy and commits it when the user lets go (or presses Enter after
// typing): the interface resizes under the mouse once, not on every step of a drag.
bool drawInterfaceSection(io::Preferences& prefs) {
    ImGui::SeparatorText("Interface");
    // The value while the slider is held, kept in the window's storage; 0 when it is not held.
    int& editing = *ImGui::GetStateStorage()->GetIntRef(ImGui::GetID("Interface scale##held"), 0);
    int value = editing ? editing : prefs.interfaceScalePercent;
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 8.0f);
    ImGui::SliderInt("Interface scale", &value, io::Preferences::kMinInterfaceScalePercent,
                     io::Preferences::kMaxInterfaceScalePercent, "%d %%", ImGuiSliderFlags_AlwaysClamp);
    ImGui::SetItemTooltip("Text and controls, relative to the display's own scale.");
    editing = ImGui::IsItemActive() ? value : 0;
    if (!ImGui::IsItemDeactivatedAfterEdit() || value == prefs.interfaceScalePercent)
        return false;
    prefs.interfaceScalePercent = value;
    return true;
}

} // namespace

bool drawPreferencesWindow(PreferencesWindowState& state, io::Preferences& prefs) {
    if (!state.open)
        return false;
    bool changed = false;
    ImGui::SetNextWindowSize(ImVec2(ImGui::GetFontSize() * 30.0f, 0.0f), ImGuiCond_FirstUseEver);
    ui::limitNextWindowToScreen();
    if (ImGui::Begin("Preferences", &state.open)) {
        ui::keepWindowOnScreen();
        ImGui::SeparatorText("Undo");
        changed |= intField("Undo memory limit (MiB)", prefs.undoMemoryLimitMiB, 64, 65536,
                            "Memory the undo history may hold beyond the scene; the oldest steps go first.");

        ImGui::SeparatorText("Saving");
        changed |= intField("Auto-save every (seconds)", prefs.autosaveSeconds, 0, 3600, "0 turns auto-save off.");
        changed |= intField("Backups kept on save", prefs.backupCount, 0, 9,
                            "Previous versions kept beside the scene as .bak, .bak2, ...");

        ImGui::SeparatorText("Files");
        changed |= ImGui::Checkbox("Use the built-in file browser", &prefs.useBuiltInFileBrowser);
        ImGui::SetItemTooltip("Even where the desktop offers its own file dialog.");

        changed |= drawInterfaceSection(prefs);
        changed |= ImGui::Checkbox("Ask for import options", &prefs.askImportOptions);
        ImGui::SetItemTooltip("Scale, up axis and merging before each model import; otherwise the last values used for the format.");
    }
    ImGui::End();
    return changed;
}

} // namespace orva
