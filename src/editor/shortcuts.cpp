// The keyboard shortcuts, handled once per frame before the menu bar: every key of the table of
// commands (editor/commands/command_registry.h) runs its command when the command is available.

#include "editor/editor.h"
#include "editor/commands/shortcut_rows.h"
#include "editor/viewport.h"

#include <string>

#include <imgui.h>
#include <imgui_internal.h>

namespace orva {

namespace {

bool keyPressed(const KeyBinding& key) {
    if (key.chord != 0)
        return ImGui::IsKeyChordPressed(key.chord);
    // A typed character, wherever the keyboard layout puts it.
    for (ImWchar c : ImGui::GetIO().InputQueueCharacters)
        if (key.typed != 0 && c == ImWchar(static_cast<unsigned char>(key.typed)))
            return true;
    return false;
}

} // namespace

void Editor::handleShortcuts() {
    // Over the 3D view Tab is a command (Edit Mode), never ImGui's move to the next field: with no
    // field active that move goes back into the panel's last field (the Properties' Location X,
    // say), and the keys after it would be typed there. The move was asked for in this frame's
    // start and happens as the panels are drawn, after this.
    if (viewportHovered() && !ImGui::GetIO().WantTextInput && ImGui::IsKeyPressed(ImGuiKey_Tab))
        ImGui::NavMoveRequestCancel();
    // Keys typed into a text field are text, and an open menu or modal owns the keyboard.
    if (ImGui::GetIO().WantTextInput ||
        ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return;
    // Keys of the 3D view: only over it (as of the last frame), not during a left drag, and not
    // while the loop cut owns its digits and Escape.
    const bool overView = viewportHovered() && !ImGui::IsMouseDown(ImGuiMouseButton_Left) &&
                          !(panels_.viewport && panels_.viewport->loopCut.active());
    // The mode as it was before these keys: Tab entering Edit Mode does not make E extrude in the
    // same frame.
    const InteractionMode mode = document_.state.mode;
    // The keys that work anywhere first, then those of the 3D view.
    for (const bool anywhere : {true, false}) {
        if (!anywhere && !overView)
            break;
        for (const Command& command : commandRegistry_.commands()) {
            for (const KeyBinding& key : commandRegistry_.keys(command)) {
                if ((key.scope == CommandScope::Anywhere) != anywhere || !scopeApplies(key.scope, mode) ||
                    !keyPressed(key))
                    continue;
                // A key whose command cannot run now says why, once.
                std::string why;
                if (!commandRegistry_.run(command, &why))
                    status(why);
                break;
            }
        }
    }
}

} // namespace orva
