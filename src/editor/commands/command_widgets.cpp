/*
 * Draws registry commands as ImGui widgets: each one looks up its command, is disabled while the
 * command is unavailable, gets a tooltip from the unavailable reason or the help text, and runs
 * the command only in the frame it was clicked. commandTooltip must follow the widget it
 * describes, because it tests whether the last item is hovered.
 */
#include "editor/commands/command_widgets.h"

#include <cassert>

namespace orva::ui {

namespace {

// In builds without asserts an unknown id yields null, and every widget that calls this turns that
// into drawing nothing and returning false.
const Command* lookUp(CommandRegistry& registry, const char* id) {
    const Command* command = registry.find(id);
    assert(command && "a command of the table");
    return command;
}

} // namespace

std::string commandHelpText(const CommandRegistry& registry, const Command& command) {
    // The tooltip, else the label, then the keys: a command without a tooltip, labelled Move with
    // key G, gives "Move (G)".
    std::string text = command.tooltip.empty() ? CommandRegistry::currentLabel(command) : command.tooltip;
    const std::string keys = registry.shortcutText(command);
    if (!keys.empty())
        text += " (" + keys + ")";
    return text;
}

std::string commandButtonLabel(const Command& command) {
    return command.buttonLabel.empty() ? CommandRegistry::currentLabel(command) : command.buttonLabel;
}

void commandTooltip(const CommandRegistry& registry, const Command& command) {
    // AllowWhenDisabled lets a greyed widget still explain why it is unavailable.
    if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled | ImGuiHoveredFlags_DelayShort))
        return;
    const std::string reason = CommandRegistry::unavailableReason(command);
    ImGui::SetTooltip("%s", reason.empty() ? commandHelpText(registry, command).c_str() : reason.c_str());
}

bool commandMenuItem(CommandRegistry& registry, const Command& command, const std::string& label) {
    const std::string text = label.empty() ? CommandRegistry::currentLabel(command) : label;
    const std::string keys = registry.shortcutText(command);
    const std::string reason = CommandRegistry::unavailableReason(command);
    // The item is enabled only when there is no reason; a null shortcut leaves the keys column
    // empty.
    const bool clicked = ImGui::MenuItem(text.c_str(), keys.empty() ? nullptr : keys.c_str(),
                                         CommandRegistry::checked(command), reason.empty());
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled | ImGuiHoveredFlags_DelayShort)) {
        if (!reason.empty())
            ImGui::SetTooltip("%s", reason.c_str());
        else if (!command.tooltip.empty())
            ImGui::SetTooltip("%s", command.tooltip.c_str());
    }
    // Because of short-circuiting, run is called only on a click, and the result is true only when
    // run also returns true.
    return clicked && registry.run(command);
}

bool commandButton(CommandRegistry& registry, const char* id, ImVec2 size) {
    const Command* command = lookUp(registry, id);
    if (!command)
        return false;
    const bool available = CommandRegistry::available(*command);
    ImGui::BeginDisabled(!available);
    const bool clicked = ImGui::Button(commandButtonLabel(*command).c_str(), size);
    ImGui::EndDisabled();
    commandTooltip(registry, *command);
    return clicked && registry.run(*command);
}

bool commandRadioButton(CommandRegistry& registry, const char* id) {
    const Command* command = lookUp(registry, id);
    if (!command)
        return false;
    ImGui::BeginDisabled(!CommandRegistry::available(*command));
    const bool clicked = ImGui::RadioButton(commandButtonLabel(*command).c_str(), CommandRegistry::checked(*command));
    ImGui::EndDisabled();
    commandTooltip(registry, *command);
    // Clicking a radio button that is already checked does not run the command again.
    return clicked && !CommandRegistry::checked(*command) && registry.run(*command);
}

bool commandCheckbox(CommandRegistry& registry, const char* id) {
    const Command* command = lookUp(registry, id);
    if (!command)
        return false;
    // A local copy lets ImGui flip the box without writing to the command; the next frame reads
    // checked() again.
    bool on = CommandRegistry::checked(*command);
    ImGui::BeginDisabled(!CommandRegistry::available(*command));
    const bool clicked = ImGui::Checkbox(commandButtonLabel(*command).c_str(), &on);
    ImGui::EndDisabled();
    commandTooltip(registry, *command);
    return clicked && registry.run(*command);
}

} // namespace orva::ui
