/*
 * Keeps the table of commands with their menu slots, runs commands while keeping a list of
 * recently run ids, stores key bindings that override the defaults, and turns bindings into text
 * and back. add, addMenuPlace and addMenuContent all end in addSlot, which works out once which
 * menus each slot opens, so the menu drawer need not do it every frame. Commands are found by id
 * through byId_. keys() reads custom_ first and falls back to a command's defaultKeys, and
 * conflicts and shortcutText both go through it. keyLabel and keysLabel build display text, while
 * chordText builds text that parseChordText reads.
 */
#include "editor/commands/command_registry.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "editor/shortcut_label.h"

namespace orva {

// Two scopes clash when either is Anywhere or they are equal. Viewport clashes with both modes,
// but ObjectMode against EditMode gives false.
bool scopesOverlap(CommandScope a, CommandScope b) {
    using enum CommandScope;
    if (a == Anywhere || b == Anywhere || a == b)
        return true;
    return a == Viewport || b == Viewport; // Object Mode and Edit Mode never hold at once
}

//-----------------------------------------------------------------------------
// [SECTION] Table
//-----------------------------------------------------------------------------

Command& CommandRegistry::add(Command command) {
    assert(!command.id.empty() && "a command needs an id");
    assert(!find(command.id) && "command ids are unique");
    Command& added = commands_.emplace_back(std::move(command));
    byId_.emplace(added.id, &added);
    // Each menu place gets its own slot, so one command can stand in several menus.
    for (const MenuPlace& place : added.menus)
        addSlot({&added, &place, nullptr});
    return added;
}

void CommandRegistry::addSlot(MenuSlot slot) {
    // Which menus start at this slot: those whose path (the first segments of this one) no earlier
    // slot lies in. Worked out once here, not in every frame that draws the menus.
    const std::string& path = slot.path();
    // True when `other` is `menu` or lies below it: "Mesh/Merge" is within "Mesh", but
    // "Meshes/Merge" is not.
    const auto within = [](const std::string& other, std::string_view menu) {
        return other.size() >= menu.size() && other.compare(0, menu.size(), menu) == 0 &&
               (other.size() == menu.size() || other[menu.size()] == '/');
    };
    size_t end = 0;
    // Trace for "Mesh/Clean/Merge": depth 0 finds '/' at 4, giving "Mesh". Depth 1 searches from
    // 5, finds 10 and gives "Mesh/Clean". Depth 2 gets npos, so the menu is the whole path and the
    // loop stops. Bit d is set when no earlier slot lies in that menu. The cap of 32 keeps the
    // shift inside the 32-bit mask.
    for (uint32_t depth = 0; depth < 32 && end != std::string::npos; ++depth) {
        end = path.find('/', end == 0 ? 0 : end + 1);
        const std::string_view menu = std::string_view(path).substr(0, end);
        const bool seen = std::any_of(slots_.begin(), slots_.end(),
                                      [&](const MenuSlot& earlier) { return within(earlier.path(), menu); });
        if (!seen)
            slot.opensMenus |= 1u << depth;
    }
    // slots_ keeps the order of adding, and the menu drawer walks it in that order.
    slots_.push_back(slot);
}

void CommandRegistry::addMenuPlace(std::string_view id, MenuPlace place) {
    Command* command = find(id);
    assert(command && "a menu place for a command that exists");
    // Asserts are compiled out in release builds, so an unknown id is dropped here instead of
    // being dereferenced.
    if (!command)
        return;
    const MenuPlace& added = command->menus.emplace_back(std::move(place));
    addSlot({command, &added, nullptr});
}

void CommandRegistry::addMenuContent(std::string path, std::function<void()> draw, bool separatorBefore) {
    const MenuContent& content = contents_.emplace_back(MenuContent{std::move(path), separatorBefore, std::move(draw)});
    addSlot({nullptr, nullptr, &content});
}

const Command* CommandRegistry::find(std::string_view id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

Command* CommandRegistry::find(std::string_view id) {
    // The non-const lookup reuses the const one, so both share one search.
    return const_cast<Command*>(std::as_const(*this).find(id));
}

//-----------------------------------------------------------------------------
// [SECTION] Running
//-----------------------------------------------------------------------------

std::string CommandRegistry::unavailableReason(const Command& command) {
    // A command with no run function can never run. Otherwise an empty text from the unavailable
    // callback, or no callback at all, means it can run.
    if (!command.run)
        return "Not available";
    return command.unavailable ? command.unavailable() : std::string();
}

std::string CommandRegistry::currentLabel(const Command& command) {
    return command.currentLabel ? command.currentLabel() : command.label;
}

bool CommandRegistry::run(const Command& command, std::string* why) {
    // `why` may be null; it is written only when the command cannot run, and is left as it was on
    // success.
    std::string reason = unavailableReason(command);
    if (!reason.empty()) {
        if (why)
            *why = std::move(reason);
        return false;
    }
    // The id moves to the front with no duplicate: running A on [B, A, C] gives [A, B, C], and the
    // list is trimmed to kMaxRecent.
    std::erase(recent_, command.id);
    recent_.insert(recent_.begin(), command.id);
    if (recent_.size() > kMaxRecent)
        recent_.resize(kMaxRecent);
    // The id is recorded before run() is called.
    command.run();
    return true;
}

bool CommandRegistry::run(std::string_view id, std::string* why) {
    const Command* command = find(id);
    if (!command) {
        if (why)
            *why = "No command \"" + std::string(id) + "\"";
        return false;
    }
    return run(*command, why);
}

//-----------------------------------------------------------------------------
// [SECTION] Keys
//-----------------------------------------------------------------------------

const std::vector<KeyBinding>& CommandRegistry::keys(const Command& command) const {
    const auto found = custom_.find(command.id);
    // A custom list, even an empty one, hides the defaults.
    return found != custom_.end() ? found->second : command.defaultKeys;
}

void CommandRegistry::setKeys(const Command& command, std::vector<KeyBinding> keys) {
    // Setting keys equal to the defaults drops the override, so hasCustomKeys stays false for
    // them.
    if (keys == command.defaultKeys)
        custom_.erase(command.id);
    else
        custom_[command.id] = std::move(keys);
}

void CommandRegistry::resetKeys(const Command& command) { custom_.erase(command.id); }

void CommandRegistry::resetAllKeys() { custom_.clear(); }

bool CommandRegistry::hasCustomKeys(const Command& command) const { return custom_.contains(command.id); }

std::vector<const Command*> CommandRegistry::conflicts(const KeyBinding& key, const Command* except) const {
    std::vector<const Command*> found;
    // An empty binding, with no chord and no typed character, clashes with nothing.
    if (key.chord == 0 && key.typed == 0)
        return found;
    for (const Command& command : commands_) {
        if (&command == except)
            continue;
        for (const KeyBinding& other : keys(command))
            if (other.chord == key.chord && other.typed == key.typed && scopesOverlap(other.scope, key.scope)) {
                found.push_back(&command);
                break;
            }
    }
    return found;
}

const Command* CommandRegistry::conflict(const KeyBinding& key, const Command* except) const {
    const std::vector<const Command*> found = conflicts(key, except);
    // The first clash in the order commands were added, or null.
    return found.empty() ? nullptr : found.front();
}

std::string CommandRegistry::shortcutText(const Command& command) const {
    // keysOf borrows another command's keys. If that id is not found, only mouseHint is left.
    const Command* source = command.keysOf ? find(command.keysOf) : &command;
    if (source) {
        // F frames the selection in Object Mode and fills in Edit Mode: a key of the other mode
        // that another command holds in this one does something else now, and the menus leave it
        // out. A key of the other mode that nothing else holds still says how to reach the command.
        const CommandScope otherMode =
            mode_ == CommandScope::EditMode ? CommandScope::ObjectMode : CommandScope::EditMode;
        std::vector<KeyBinding> working;
        for (const KeyBinding& key : keys(*source))
            if (key.scope != otherMode || conflicts(KeyBinding{key.chord, mode_, key.typed}, source).empty())
                working.push_back(key);
        if (!working.empty())
            return keysLabel(working);
    }
    // With no shown key, the mouse hint stands in, or an empty string if there is none.
    return command.mouseHint ? command.mouseHint : "";
}

CommandScope keyScope(const Command& command, const KeyBinding& key) {
    // A key found among the defaults keeps that default's scope. Any other key, such as a custom
    // one, takes the command's own scope.
    for (const KeyBinding& own : command.defaultKeys)
        if (own.chord == key.chord && own.typed == key.typed)
            return own.scope;
    return command.scope;
}

//-----------------------------------------------------------------------------
// [SECTION] Key text
//-----------------------------------------------------------------------------

namespace {

// The key's name as people read it on a keyboard.
const char* keyName(ImGuiKey key) {
    // Keypad keys and Delete get fixed names; every other key uses ImGui's name.
    switch (key) {
    case ImGuiKey_Keypad0: return "Numpad 0";
    case ImGuiKey_Keypad1: return "Numpad 1";
    case ImGuiKey_Keypad2: return "Numpad 2";
    case ImGuiKey_Keypad3: return "Numpad 3";
    case ImGuiKey_Keypad4: return "Numpad 4";
    case ImGuiKey_Keypad5: return "Numpad 5";
    case ImGuiKey_Keypad6: return "Numpad 6";
    case ImGuiKey_Keypad7: return "Numpad 7";
    case ImGuiKey_Keypad8: return "Numpad 8";
    case ImGuiKey_Keypad9: return "Numpad 9";
    case ImGuiKey_KeypadDecimal: return "Numpad .";
    case ImGuiKey_KeypadAdd: return "Numpad +";
    case ImGuiKey_KeypadSubtract: return "Numpad -";
    case ImGuiKey_KeypadMultiply: return "Numpad *";
    case ImGuiKey_KeypadDivide: return "Numpad /";
    case ImGuiKey_KeypadEnter: return "Numpad Enter";
    case ImGuiKey_Delete: return "Del";
    default: return ImGui::GetKeyName(key);
    }
}

// The label up to its last word: "Ctrl+Numpad " of "Ctrl+Numpad +", "Numpad " of "Numpad 1", and
// "" of "Ctrl+Z" or "G".
std::string_view head(std::string_view label) {
    if (label.size() < 2)
        return {};
    // The search starts at size - 2 so a trailing space is never the cut point. For "Numpad 1"
    // (size 8), the space at 6 is found and "Numpad " is returned.
    const size_t cut = label.find_last_of(' ', label.size() - 2);
    return cut == std::string_view::npos ? std::string_view() : label.substr(0, cut + 1);
}

struct Modifier {
    ImGuiKeyChord flag;
    const char* text;
};
// This order sets the modifier order in chordText and the prefixes that parseChordText accepts.
constexpr Modifier kModifiers[] = {
    {ImGuiMod_Ctrl, "Ctrl"}, {ImGuiMod_Shift, "Shift"}, {ImGuiMod_Alt, "Alt"}, {ImGuiMod_Super, "Super"}};

} // namespace

std::string keyLabel(const KeyBinding& key) {
    if (key.chord == 0)
        return key.typed ? std::string(1, key.typed) : std::string();
    std::string label;
    if (key.chord & ImGuiMod_Ctrl)
        label += shortcutLabel("");
    if (key.chord & ImGuiMod_Shift)
        label += "Shift+";
    if (key.chord & ImGuiMod_Alt)
        label += "Alt+";
    if (key.chord & ImGuiMod_Super)
        label += "Super+";
    // Masking off the modifier bits leaves the bare key.
    label += keyName(ImGuiKey(key.chord & ~ImGuiMod_Mask_));
    return label;
}

std::string keysLabel(std::span<const KeyBinding> keys) {
    std::string text;
    std::string previous;
    for (const KeyBinding& key : keys) {
        const std::string label = keyLabel(key);
        if (!text.empty()) {
            text += " / ";
            const std::string_view common = head(label);
            // Only the shared head is dropped: Numpad 1, 3 and 7 give "Numpad 1 / 3 / 7", and
            // comparison is with the previous full label. "Ctrl+Z" and "Ctrl+Y" have an empty
            // head, so they give "Ctrl+Z / Ctrl+Y".
            text += !common.empty() && head(previous) == common ? label.substr(common.size()) : label;
        } else {
            text = label;
        }
        previous = label;
    }
    return text;
}

// Unlike keyLabel, this uses ImGui's plain key names and the kModifiers words, which
// parseChordText matches.
std::string chordText(const KeyBinding& key) {
    if (key.chord == 0)
        return key.typed ? std::string(1, key.typed) : std::string();
    std::string text;
    for (const Modifier& modifier : kModifiers)
        if (key.chord & modifier.flag)
            text += std::string(modifier.text) + "+";
    text += ImGui::GetKeyName(ImGuiKey(key.chord & ~ImGuiMod_Mask_));
    return text;
}

bool parseChordText(std::string_view text, KeyBinding* key) {
    if (text.empty())
        return false;
    // A lone character that is no key name is a typed character ("?"); "A" is the key A.
    ImGuiKeyChord mods = 0;
    std::string_view rest = text;
    for (;;) {
        bool found = false;
        for (const Modifier& modifier : kModifiers) {
            const size_t length = std::strlen(modifier.text);
            // A key must follow the '+', so "Ctrl+" alone is not stripped. The outer loop repeats
            // until nothing matches, so modifiers may come in any order.
            if (rest.size() > length + 1 && rest.substr(0, length) == modifier.text && rest[length] == '+') {
                if (mods & modifier.flag)
                    return false; // "Ctrl+Ctrl+S"
                mods |= modifier.flag;
                rest.remove_prefix(length + 1);
                found = true;
            }
        }
        if (!found)
            break;
    }
    // The key name must match ImGui's name exactly, case included.
    for (int k = ImGuiKey_NamedKey_BEGIN; k < ImGuiKey_NamedKey_END; ++k) {
        const ImGuiKey named = ImGuiKey(k);
        // Modifier keys on their own, and the reserved ones, are no chords.
        if ((named >= ImGuiKey_LeftCtrl && named <= ImGuiKey_RightSuper) || named >= ImGuiKey_ReservedForModCtrl)
            continue;
        if (rest == ImGui::GetKeyName(named)) {
            key->chord = mods | named;
            key->typed = 0;
            return true;
        }
    }
    // Only a printable ASCII character other than space, and only with no modifiers: "?" is
    // accepted, "Ctrl+?" is not.
    if (mods == 0 && rest.size() == 1 && rest[0] > ' ' && rest[0] < 127) {
        key->chord = 0;
        key->typed = rest[0];
        return true;
    }
    // On failure `*key` is left untouched.
    return false;
}

} // namespace orva
