#pragma once

#include "editor/commands/command_registry.h"

// The main menu bar's menus, drawn from the table of commands: every place and piece of menu
// content in the order it was added, top-level menus in the order they first appear, submenus
// where their first item stands. A submenu is greyed when none of its commands is available.
namespace orva::ui {

// Call between ImGui::BeginMainMenuBar and EndMainMenuBar (or BeginMenuBar / EndMenuBar).
void drawCommandMenus(CommandRegistry& registry);

// The menu path of `place` as people read it: "Mesh > Merge".
std::string menuPathText(const MenuPlace& place);

} // namespace orva::ui
