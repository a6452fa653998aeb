#include "editor/commands/command_menus.h"

#include <string>
#include <string_view>

#include <imgui.h>

#include "editor/commands/command_widgets.h"
#include "editor/window_fit.h"

namespace orva::ui {

namespace {

std::string_view slotPath(const MenuSlot& slot) { return slot.place ? slot.place->path : slot.content->path; }

bool slotSeparator(const MenuSlot& slot) {
    return slot.place ? slot.place->separatorBefore : slot.content->separatorBefore;
}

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
        const std::string_view path = slotPath(slot);
        if ((path == prefix || !childBelow(path, prefix).empty()) && CommandRegistry::available(*slot.command))
            return true;
    }
    return false;
}

bool seenBefore(const std::vector<MenuSlot>& slots, size_t index, std::string_view prefix, std::string_view child) {
    for (size_t i = 0; i < index; ++i)
        if (childBelow(slotPath(slots[i]), prefix) == child)
            return true;
    return false;
}

void drawLevel(CommandRegistry& registry, const std::string& prefix) {
    const std::vector<MenuSlot>& slots = registry.menuSlots();
    for (size_t i = 0; i < slots.size(); ++i) {
        const MenuSlot& slot = slots[i];
        const std::string_view path = slotPath(slot);
        if (path == prefix) {
            if (slotSeparator(slot))
                ImGui::Separator();
            if (slot.command)
                commandMenuItem(registry, *slot.command, slot.place->label);
            else if (slot.content->draw)
                slot.content->draw();
            continue;
        }
        const std::string_view child = childBelow(path, prefix);
        if (child.empty() || seenBefore(slots, i, prefix, child))
            continue;
        // The submenu stands where its first item was added.
        const std::string childPath = prefix.empty() ? std::string(child) : prefix + "/" + std::string(child);
        if (slotSeparator(slot) && !prefix.empty())
            ImGui::Separator();
        // Each menu is at most as tall as the screen; a longer one scrolls.
        limitNextWindowToScreen();
        if (ImGui::BeginMenu(std::string(child).c_str(), prefix.empty() || anyAvailableBelow(slots, childPath))) {
            drawLevel(registry, childPath);
            ImGui::EndMenu();
        }
    }
}

} // namespace

void drawCommandMenus(CommandRegistry& registry) { drawLevel(registry, std::string()); }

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
