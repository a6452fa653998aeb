#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

// Every action of the editor is one registered command: a stable id ("mesh.loop_cut"), a label,
// where it appears in the menus, its keys and where they work, when it is available (and why
// not), whether it is ticked, and what it does. The main menu, the viewport toolbar, the Tools
// panel's buttons, the shortcut handler, the shortcut overlay, the Help window's list, the command
// search and the key preferences are views of this one table, so a feature adds a row here and
// nothing else repeats its label, keys or check. Main thread only.
namespace orva {

// Where a key works: anywhere in the window, over the 3D view, or over the 3D view in one mode.
enum class CommandScope : uint8_t { Anywhere, Viewport, ObjectMode, EditMode };

// Two keys conflict when they are the same chord in overlapping scopes: Anywhere overlaps every
// scope, Viewport overlaps the two modes, and Object Mode and Edit Mode do not overlap each other
// (F frames the selection in one and fills in the other).
bool scopesOverlap(CommandScope a, CommandScope b);

// One key of a command. Chords match their modifiers exactly (Ctrl+Z is not Ctrl+Shift+Z); ImGui's
// Ctrl is the Command key on macOS.
struct KeyBinding {
    ImGuiKeyChord chord = 0; // 0: the key is the typed character `typed` instead
    CommandScope scope = CommandScope::Anywhere;
    char typed = 0; // with chord 0: a character, wherever the keyboard layout puts it ("?")

    bool operator==(const KeyBinding&) const = default;
};

// A place of a command in the main menu. Items appear in the order they were added; the first
// item of a submenu makes the submenu, and its `separatorBefore` goes above the submenu.
struct MenuPlace {
    std::string path{};             // the menu and its submenus joined by '/': "Edit", "Mesh/Merge"
    bool separatorBefore = false; // a separator goes above the item
    std::string label{};            // the item's text here when it differs from the command's label
};

struct Command {
    std::string id{};    // stable, lower case, "area.action" ("file.save"); stored in the preferences
    std::string label{}; // as the menus show it; "..." when it opens a dialog
    std::string tooltip{};             // what a hover over its menu item, button or search row explains
    std::string buttonLabel{};         // the Tools panel's shorter text; empty: the label
    const char* icon = nullptr;      // the toolbar's icon glyph (UTF-8), null for none
    std::deque<MenuPlace> menus{};     // empty: not in the menus, and `noMenu` says why
    const char* noMenu = nullptr;    // why a command has no menu place ("a key over the 3D view")
    // Where its keys work; a key the user records for it gets this scope.
    CommandScope scope = CommandScope::Anywhere;
    std::vector<KeyBinding> defaultKeys{}; // each with its own scope (Frame Selected: F only in Object Mode)
    // The menu's shortcut column shows this other command's keys: for an item that does what that
    // command's keys do in this menu's context (Object > Delete shows X / Del of edit.delete).
    const char* keysOf = nullptr;
    // The shortcut column's text for a command without keys that is reached with the mouse
    // ("Alt+click").
    const char* mouseHint = nullptr;
    // The shortcut overlay's row text; consecutive commands with the same text make one row
    // ("G / R / S   Move / rotate / scale gizmo"). Empty: the label.
    std::string overlay{};

    // Empty when the command can run now, else the reason it cannot, as one short sentence shown
    // as the greyed item's tooltip. Unset: always available.
    std::function<std::string()> unavailable{};
    // Set for toggles and choices: whether the item is ticked now.
    std::function<bool()> checked{};
    // The label as the menu shows it now, when it changes with the state ("Undo Extrude",
    // "Exit Edit Mode"). Unset: the label.
    std::function<std::string()> currentLabel{};
    std::function<void()> run{};
};

// Something drawn inside a menu that is not a command: the list of scenes, the recent files, a
// hint. It sits among the commands in the order it was added.
struct MenuContent {
    std::string path{};
    bool separatorBefore = false;
    std::function<void()> draw{};
};

// One entry of the menu bar's order: a command's place or a piece of content.
struct MenuSlot {
    const Command* command = nullptr; // with its place `place`; null for content
    const MenuPlace* place = nullptr;
    const MenuContent* content = nullptr;
    // Bit d: the menu made of the first d + 1 segments of this slot's path first appears here (bit 0:
    // the top-level menu, bit 1: its submenu, ...), so the menus are drawn where they start.
    uint32_t opensMenus = 0;

    const std::string& path() const { return place ? place->path : content->path; }
    bool separatorBefore() const { return place ? place->separatorBefore : content->separatorBefore; }
};

// The table of commands with the user's key bindings.
class CommandRegistry {
public:
    // Adds `command` and returns it; references stay valid while the registry lives. An id that is
    // already taken is a programming error (asserted).
    Command& add(Command command);
    // One more place of the command `id` in the menus, after everything added so far (a command
    // that two menus share, where the second menu comes later in the bar).
    void addMenuPlace(std::string_view id, MenuPlace place);
    void addMenuContent(std::string path, std::function<void()> draw, bool separatorBefore = false);

    // In the order they were added.
    const std::deque<Command>& commands() const { return commands_; }
    const std::vector<MenuSlot>& menuSlots() const { return slots_; }
    // Null when no command has `id`.
    const Command* find(std::string_view id) const;
    Command* find(std::string_view id);

    // [SECTION] Running

    // Empty when `command` can run now, else why not.
    static std::string unavailableReason(const Command& command);
    static bool available(const Command& command) { return unavailableReason(command).empty(); }
    static bool checked(const Command& command) { return command.checked && command.checked(); }
    // The label as the menus show it now.
    static std::string currentLabel(const Command& command);
    // Runs the command when it is available and notes it as recently used; false (with the reason
    // in `why`) when it is not available or has no action.
    bool run(const Command& command, std::string* why = nullptr);
    bool run(std::string_view id, std::string* why = nullptr);
    // The ids of the commands run most recently, newest first, at most kMaxRecent.
    const std::vector<std::string>& recent() const { return recent_; }
    static constexpr size_t kMaxRecent = 8;

    // [SECTION] Keys

    // The keys of `command`: the user's when they rebound it, else its defaults.
    const std::vector<KeyBinding>& keys(const Command& command) const;
    // Rebinds `command` (an empty list leaves it without keys); the same as the defaults clears the
    // user's binding.
    void setKeys(const Command& command, std::vector<KeyBinding> keys);
    void resetKeys(const Command& command);
    void resetAllKeys();
    bool hasCustomKeys(const Command& command) const;
    // The user's bindings by command id (what the preferences file keeps).
    const std::map<std::string, std::vector<KeyBinding>>& customKeys() const { return custom_; }
    // The commands other than `except` that have `key` in a scope overlapping `key.scope`, in table
    // order: more than one when they hold it in scopes that do not overlap each other (F frames in
    // Object Mode and fills in Edit Mode, so a Viewport key F would clash with both).
    std::vector<const Command*> conflicts(const KeyBinding& key, const Command* except = nullptr) const;
    // The first of conflicts(); null when none.
    const Command* conflict(const KeyBinding& key, const Command* except = nullptr) const;
    // The mode the editor is in (ObjectMode or EditMode), set by the editor before each frame: a
    // key of the other mode that another command holds in this one runs that command now, so the
    // menus do not show it.
    void setMode(CommandScope mode) { mode_ = mode; }
    CommandScope mode() const { return mode_; }
    // The text of the menu's shortcut column for `command`: its keys (or those of `keysOf`) but
    // those another command holds in the current mode, joined with " / ", else its mouse hint;
    // empty when it has none.
    std::string shortcutText(const Command& command) const;

private:
    void addSlot(MenuSlot slot);

    std::deque<Command> commands_{};
    std::map<std::string, Command*, std::less<>> byId_{};
    std::deque<MenuContent> contents_{};
    std::vector<MenuSlot> slots_{};
    std::map<std::string, std::vector<KeyBinding>> custom_{};
    std::vector<std::string> recent_{};
    CommandScope mode_ = CommandScope::ObjectMode;
};

// The scope a key the user gives `command` works in: that of the command's default key with the
// same chord (Frame Selected's F stays an Object Mode key), else the command's `scope`.
CommandScope keyScope(const Command& command, const KeyBinding& key);

// [SECTION] Key text

// The key as the user presses it: "Ctrl+Shift+Z", "Numpad 1", "Del", or the typed character.
// "Ctrl" reads "Cmd" on macOS.
std::string keyLabel(const KeyBinding& key);
// Several keys joined with " / "; a key whose words before the last are those of the key before
// it is shortened to its last word ("Numpad 1 / 3 / 7"). Modifiers are no words: "Ctrl+L / L".
std::string keysLabel(std::span<const KeyBinding> keys);
// The chord as the preferences file keeps it, the same on every system: "Ctrl+Shift+P", "F3",
// "Keypad1", or the typed character on its own ("?"). Empty for no key.
std::string chordText(const KeyBinding& key);
// Reads what chordText writes into `key` (its scope untouched); false for anything else.
bool parseChordText(std::string_view text, KeyBinding* key);

} // namespace orva
