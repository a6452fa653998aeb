#include "editor/commands/command_menus.h"

#include <string>
#include <string_view>

#include <imgui.h>

#include "editor/commands/command_widgets.h"
#include "editor/window_fit.h"

namespace orva::ui {

namespace {

// The part of `path` below `prefix` up to the next '/', when `path` lies below `prefix`; empty otherwise.
std::string_view childBelow(std::string_view path, std::string_view prefix) {
    if (prefix.empty()) {
        return path.substr(0, path.find('/'));
    }
    if (path.size() <= prefix.size() + 1 || path.substr(0, prefix.size()) != prefix || path[prefix.size()] != '/')
        return {};
    const std::string_view rest = path.substr(prefix.size() + 1);
    return rest.substr(0, rest.find('/'));
}

// A submenu opens when at least one command below it can run.
bool anyAvailableBelow(const std::vector<MenuSlot>& slots, const std::string& prefix) {
    for (const MenuSlot& slot : slots) {
        if (!slot.command)
            continue;
        const std::string& path = slot.path();
        if ((path == prefix || !childBelow(path, prefix).empty()) && CommandRegistry::available(*slot.command))
            return true;
    }
    return false;
}

// The items and submenus of the menu `prefix`, which lies `depth` menus deep (0: the bar).
void drawLevel(CommandRegistry& registry, const std::string& prefix, uint32_t depth) {
    const std::vector<MenuSlot>& slots = registry.menuSlots();
    for (const MenuSlot& slot : slots) {
        const std::string& path = slot.path();
        if (path == prefix) {
            if (slot.separatorBefore())
                ImGui::Separator();
            if (slot.command)
                commandMenuItem(registry, *slot.command, slot.place->label);
            else if (slot.content->draw)
                slot.content->draw();
            continue;
        }
        const std::string_view child = childBelow(path, prefix);
        if (child.empty() || !(slot.opensMenus & (1u << depth)))
            continue;
        // The submenu stands where its first item was added.
        // The submenu's path is the start of this slot's path.
        const std::string childPath = path.substr(0, size_t(child.data() - path.data()) + child.size());
        if (slot.separatorBefore() && !prefix.empty())
            ImGui::Separator();
        // Each menu is at most as tall as the screen; a longer one scrolls.
        limitNextWindowToScreen();
        if (ImGui::BeginMenu(std::string(child).c_str(), prefix.empty() || anyAvailableBelow(slots, childPath))) {
            drawLevel(registry, childPath, depth + 1);
            ImGui::EndMenu();
        }
    }
}

} // namespace

void drawCommandMenus(CommandRegistry& registry) { drawLevel(registry, std::string(), 0); }

std::string menuPathText(const MenuPlace& place) {
    std::string text;
    for (const char c : place.path) {
        if (c == '/')
            text += " > ";
        else
            text += c;
    }
    return text;
}

} // namespace orva::ui
