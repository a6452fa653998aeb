// The editor's table of commands: every action the menus, the viewport toolbar, the Tools panel,
// the keys and the command search offer, each added once with its label, places, keys, the check
// that says when it is available and what it does.

#include "editor/editor.h"

#include <imgui.h>

namespace orva {

void Editor::registerCommands() {
    CommandRegistry& r = commandRegistry_;
    using enum CommandScope;
    const auto editModeOnly = [this]() -> std::string {
        return document_.state.mode == InteractionMode::Edit ? std::string() : "Enter Edit Mode first";
    };

    r.add({.id = "file.save",
           .label = "Save",
           .menus = {{.path = "File", .separatorBefore = true}},
           .defaultKeys = {{ImGuiMod_Ctrl | ImGuiKey_S, Anywhere}},
           .unavailable = [this]() -> std::string { return dialogIdle() ? "" : "A file dialog is open"; },
           .run = [this] { commandSave(); }});
    r.add({.id = "edit.undo",
           .label = "Undo",
           .menus = {{.path = "Edit"}},
           .defaultKeys = {{ImGuiMod_Ctrl | ImGuiKey_Z, Anywhere}},
           .unavailable = [this]() -> std::string {
               return document_.undoStack.undoEntries.empty() ? "Nothing to undo" : "";
           },
           .run = [this] { document_.undo(); }});
    r.add({.id = "mesh.loop_cut",
           .label = "Loop Cut",
           .menus = {{.path = "Mesh", .separatorBefore = true}},
           .scope = EditMode,
           .defaultKeys = {{ImGuiMod_Ctrl | ImGuiKey_R, EditMode}},
           .unavailable = editModeOnly,
           .run = [this] { commands_.loopCutSelected(settings_.loopCutCount); }});
}

} // namespace orva
