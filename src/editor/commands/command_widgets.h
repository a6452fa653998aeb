#pragma once

#include <string>

#include <imgui.h>

#include "editor/commands/command_registry.h"

// Commands drawn as ImGui items: a menu item, a button, a radio button, a checkbox. Each shows the
// command's state (greyed while it is not available, with the reason as its tooltip; ticked while
// checked), runs it when clicked, and returns true in that frame. `id` names a command of
// `registry`; an unknown id draws nothing and returns false (asserted in debug builds).
namespace orva::ui {

// `label`: the item's text here (empty: the command's current label).
bool commandMenuItem(CommandRegistry& registry, const Command& command, const std::string& label = {});
// The button's text is the command's button label (or label); `size` as ImGui::Button's.
bool commandButton(CommandRegistry& registry, const char* id, ImVec2 size = ImVec2(0.0f, 0.0f));
bool commandRadioButton(CommandRegistry& registry, const char* id);
bool commandCheckbox(CommandRegistry& registry, const char* id);

// The tooltip of the last item for `command`: the reason while it is not available, else its
// tooltip (or label) followed by its keys in parentheses ("Move (G)").
void commandTooltip(const CommandRegistry& registry, const Command& command);
// The text commandTooltip shows while the command is available.
std::string commandHelpText(const CommandRegistry& registry, const Command& command);
// The command's text on a button: its button label, else its current label.
std::string commandButtonLabel(const Command& command);

} // namespace orva::ui
