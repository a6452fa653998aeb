// Edit > "Preferences...": the settings kept in the user's preferences file.

#include "editor/preferences_window.h"
#include "editor/window_escape.h"
#include "editor/window_fit.h"

#include <algorithm>
#include <cctype>

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include "editor/commands/command_registry.h"
#include "editor/commands/command_search.h"
#include "editor/fit_widgets.h"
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


//-----------------------------------------------------------------------------
// [SECTION] Keys
//-----------------------------------------------------------------------------

// Keys that are no chord on their own: modifiers, locks, the mouse and the gamepad.
bool recordable(ImGuiKey key) {
    if (key >= ImGuiKey_LeftCtrl && key <= ImGuiKey_RightSuper)
        return false;
    if (key == ImGuiKey_CapsLock || key == ImGuiKey_ScrollLock || key == ImGuiKey_NumLock)
        return false;
    return key < ImGuiKey_GamepadStart;
}

// The chord pressed this frame with the modifiers held; ImGuiKey_Escape alone for Escape; 0 when
// no key was pressed.
ImGuiKeyChord pressedChord() {
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false))
        return ImGuiKey_Escape;
    for (int k = ImGuiKey_NamedKey_BEGIN; k < ImGuiKey_NamedKey_END; ++k) {
        const ImGuiKey key = ImGuiKey(k);
        if (key != ImGuiKey_Escape && recordable(key) && ImGui::IsKeyPressed(key, false))
            return ImGuiKeyChord(key) | (ImGui::GetIO().KeyMods & ImGuiMod_Mask_);
    }
    return 0;
}

bool containsNoCase(std::string_view text, std::string_view part) {
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    return std::search(text.begin(), text.end(), part.begin(), part.end(), same) != text.end();
}

// Gives `command` `key` in place of its key `index` (or as a new key when `index` is past its
// keys), dropping the same chord from its other keys. True when its keys changed.
bool assignKey(CommandRegistry& registry, const Command& command, int index, const KeyBinding& key) {
    std::vector<KeyBinding> keys = registry.keys(command);
    const std::vector<KeyBinding> before = keys;
    if (index >= 0 && size_t(index) < keys.size())
        keys[size_t(index)] = key;
    else
        keys.push_back(key);
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = keys.size(); j-- > i + 1;)
            if (keys[j].chord == keys[i].chord && keys[j].typed == keys[i].typed)
                keys.erase(keys.begin() + std::ptrdiff_t(j));
    if (keys == before)
        return false;
    registry.setKeys(command, std::move(keys));
    return true;
}

KeyBinding keyFor(const Command& command, ImGuiKeyChord chord) {
    KeyBinding key{chord, command.scope, 0};
    key.scope = keyScope(command, key);
    return key;
}

void clearConflict(PreferencesWindowState& state) {
    state.conflictId.clear();
    state.conflictIndex = -1;
    state.conflictChord = 0;
}

void stopRecording(PreferencesWindowState& state) {
    state.recordingId.clear();
    state.recordingIndex = -1;
}

// The chord recorded for the command being recorded: given to it, or held as a question when
// another command uses it. True when a binding changed.
bool takeRecordedChord(PreferencesWindowState& state, CommandRegistry& registry, ImGuiKeyChord chord) {
    const Command* command = registry.find(state.recordingId);
    const int index = state.recordingIndex;
    stopRecording(state);
    if (!command || chord == ImGuiKey_Escape)
        return false;
    const KeyBinding key = keyFor(*command, chord);
    if (registry.conflict(key, command)) {
        state.conflictId = command->id;
        state.conflictIndex = index;
        state.conflictChord = chord;
        return false;
    }
    return assignKey(registry, *command, index, key);
}

// "Swap": every command that has the chord where it would clash gets the key being replaced in
// its place (or loses the chord when a key was added, or when the replaced key would clash for it
// in turn), and the command gets the chord.
bool swapConflict(PreferencesWindowState& state, CommandRegistry& registry) {
    const Command* command = registry.find(state.conflictId);
    const int index = state.conflictIndex;
    const ImGuiKeyChord chord = state.conflictChord;
    clearConflict(state);
    if (!command)
        return false;
    const KeyBinding key = keyFor(*command, chord);
    const std::vector<KeyBinding>& own = registry.keys(*command);
    const bool replacing = index >= 0 && size_t(index) < own.size();
    const KeyBinding replaced = replacing ? own[size_t(index)] : KeyBinding{};
    for (const Command* other : registry.conflicts(key, command)) {
        std::vector<KeyBinding> theirs = registry.keys(*other);
        for (size_t i = theirs.size(); i-- > 0;) {
            KeyBinding& k = theirs[i];
            if (k.chord != key.chord || k.typed != key.typed || !scopesOverlap(k.scope, key.scope))
                continue;
            KeyBinding given{replaced.chord, CommandScope::Anywhere, replaced.typed};
            given.scope = keyScope(*other, given);
            const Command* third = replacing ? registry.conflict(given, other) : nullptr;
            if (replacing && (!third || third == command))
                k = given;
            else
                theirs.erase(theirs.begin() + std::ptrdiff_t(i));
        }
        registry.setKeys(*other, std::move(theirs));
    }
    assignKey(registry, *command, index, key);
    return true;
}

// Lays buttons out left to right, starting a new line when the next one would pass the right edge.
class Flow {
public:
    Flow() : right_(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x) {}
    // Places the next item of `width` pixels.
    void next(float width) {
        if (!first_) {
            const float x = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
            if (x + width <= right_)
                ImGui::SameLine();
        }
        first_ = false;
    }
    bool button(const char* label) {
        next(ui::buttonWidthFor(label));
        return ImGui::Button(label);
    }

private:
    float right_;
    bool first_ = true;
};

// One command: its label and menu, its keys as buttons with a remove button each, "+" and "Reset
// to Defaults". Button presses are ignored in the frame a recording ended (`settled`).
bool drawCommandKeys(PreferencesWindowState& state, CommandRegistry& registry, const Command& command,
                     bool settled) {
    bool changed = false;
    ImGui::PushID(command.id.c_str());
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    ImGui::TextUnformatted(command.label.c_str());
    const std::string path = commandMenuPath(command);
    if (!path.empty()) {
        const float x = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
        if (x + ImGui::CalcTextSize(path.c_str()).x <= right) {
            ImGui::SameLine();
            ImGui::TextDisabled("%s", path.c_str());
        }
    }

    const std::vector<KeyBinding> keys = registry.keys(command); // a copy: the buttons may change them
    const bool recordingThis = state.recordingId == command.id;
    Flow flow;
    ImGui::Indent();
    for (int i = 0; i < int(keys.size()); ++i) {
        const std::string text = keyLabel(keys[size_t(i)]);
        const bool waiting = recordingThis && state.recordingIndex == i;
        const std::string label = (waiting ? std::string("Press a key...") : text) + "##key" + std::to_string(i);
        if (flow.button(label.c_str()) && !settled) {
            clearConflict(state);
            if (waiting) {
                stopRecording(state);
            } else {
                state.recordingId = command.id;
                state.recordingIndex = i;
            }
        }
        ImGui::SetItemTooltip(waiting ? "Press the new keys; Escape cancels." : "Click, then press the new keys.");
        const std::string remove = "x##remove" + std::to_string(i);
        if (flow.button(remove.c_str()) && !settled) {
            std::vector<KeyBinding> rest = keys;
            rest.erase(rest.begin() + i);
            registry.setKeys(command, std::move(rest));
            stopRecording(state);
            clearConflict(state);
            changed = true;
        }
        ImGui::SetItemTooltip("Remove %s", text.c_str());
    }
    const bool adding = recordingThis && state.recordingIndex == int(keys.size());
    if (flow.button(adding ? "Press a key...##add" : "+##add") && !settled) {
        clearConflict(state);
        if (adding) {
            stopRecording(state);
        } else {
            state.recordingId = command.id;
            state.recordingIndex = int(keys.size());
        }
    }
    ImGui::SetItemTooltip(adding ? "Press the new keys; Escape cancels." : "Add a key");
    if (registry.hasCustomKeys(command)) {
        if (flow.button("Reset to Defaults") && !settled) {
            registry.resetKeys(command);
            stopRecording(state);
            clearConflict(state);
            changed = true;
        }
        const std::string defaults = keysLabel(command.defaultKeys);
        ImGui::SetItemTooltip("%s", defaults.empty() ? "No keys" : defaults.c_str());
    }

    // A recorded chord that another command uses: swap or leave everything as it was.
    const std::vector<const Command*> others = state.conflictId == command.id
                                                   ? registry.conflicts(keyFor(command, state.conflictChord), &command)
                                                   : std::vector<const Command*>();
    if (!others.empty()) {
        const std::string chord = keyLabel(keyFor(command, state.conflictChord));
        const bool replacing = state.conflictIndex >= 0 && size_t(state.conflictIndex) < keys.size();
        std::string owners;
        for (size_t i = 0; i < others.size(); ++i)
            owners += (i == 0 ? "" : i + 1 == others.size() ? " and " : ", ") + others[i]->label;
        std::string message = chord + " is used by " + owners + ".";
        message += replacing ? " Swap gives " + owners + " " + keyLabel(keys[size_t(state.conflictIndex)]) + "."
                             : " Swap takes it from " + owners + ".";
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.75f, 0.3f, 1.0f));
        ImGui::TextWrapped("%s", message.c_str());
        ImGui::PopStyleColor();
        Flow answer;
        if (answer.button("Swap"))
            changed |= swapConflict(state, registry);
        if (answer.button("Cancel"))
            clearConflict(state);
    }
    ImGui::Unindent();
    ImGui::PopID();
    return changed;
}

bool drawKeysSection(PreferencesWindowState& state, CommandRegistry& registry) {
    ImGui::SeparatorText("Keys");
    bool changed = false;
    // The chord pressed for the key being recorded, taken before any button reacts.
    bool settled = false;
    if (!state.recordingId.empty()) {
        if (const ImGuiKeyChord chord = pressedChord()) {
            changed |= takeRecordedChord(state, registry, chord);
            settled = true;
        }
    }

    Flow top;
    const float filterWidth = ImGui::GetFontSize() * 12.0f;
    top.next(std::min(filterWidth, ImGui::GetContentRegionAvail().x));
    ImGui::SetNextItemWidth(std::min(filterWidth, ImGui::GetContentRegionAvail().x));
    ImGui::InputTextWithHint("##keys-filter", "Filter commands", &state.keyFilter);
    ImGui::SetItemTooltip("Shows the commands whose name, menu, id or keys hold this text.");
    ImGui::BeginDisabled(registry.customKeys().empty());
    if (top.button("Reset All to Defaults") && !settled) {
        registry.resetAllKeys();
        stopRecording(state);
        clearConflict(state);
        changed = true;
    }
    ImGui::EndDisabled();

    // The list scrolls on its own below the other sections.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float height = std::max(std::min(ImGui::GetFontSize() * 18.0f, ui::screenRoom().y * 0.5f),
                                  ImGui::GetFrameHeightWithSpacing() * 2.0f + style.WindowPadding.y * 2.0f);
    if (ImGui::BeginChild("##keys-list", ImVec2(0.0f, height), ImGuiChildFlags_Borders)) {
        int shown = 0;
        for (const Command& command : registry.commands()) {
            if (command.label.empty())
                continue;
            if (!state.keyFilter.empty() && command.id != state.conflictId && command.id != state.recordingId &&
                !containsNoCase(command.label, state.keyFilter) &&
                !containsNoCase(commandMenuPath(command), state.keyFilter) &&
                !containsNoCase(command.id, state.keyFilter) &&
                !containsNoCase(keysLabel(registry.keys(command)), state.keyFilter))
                continue;
            changed |= drawCommandKeys(state, registry, command, settled);
            ++shown;
        }
        if (shown == 0)
            ImGui::TextDisabled("No command matches");
    }
    ImGui::EndChild();
    return changed;
}

} // namespace

bool keyRecordingActive(const PreferencesWindowState& state) { return state.open && !state.recordingId.empty(); }

bool drawPreferencesWindow(PreferencesWindowState& state, io::Preferences& prefs, CommandRegistry& registry) {
    if (!state.open) {
        // A recording or a question does not outlive the window.
        stopRecording(state);
        clearConflict(state);
        return false;
    }
    bool changed = false;
    // At least 30 characters wide at every interface scale. When the scale changed since the window
    // was last sized, it takes that width again and the height its content needs, as when it
    // first opened, so that its labels fit as they did.
    const float fontSize = ImGui::GetFontSize();
    const ImVec2 room = ui::screenRoom();
    const float width = std::min(ui::em(30.0f), room.x);
    ImGui::SetNextWindowSize(ImVec2(width, 0.0f), state.fontSize != fontSize ? ImGuiCond_Always : ImGuiCond_FirstUseEver);
    state.fontSize = fontSize;
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), room);
    if (ImGui::Begin("Preferences", &state.open)) {
        ui::keepWindowOnScreen();
        // While a key is recorded, or a clash waits for an answer, Escape belongs to the recording.
        if (!keyRecordingActive(state) && state.conflictId.empty())
            ui::closeWindowOnEscape(&state.open);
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

        changed |= drawKeysSection(state, registry);
    } else {
        stopRecording(state);
    }
    ImGui::End();
    return changed;
}

} // namespace orva
