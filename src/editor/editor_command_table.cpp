// The editor's table of commands: every action the menus, the viewport toolbar, the Tools panel,
// the keys and the command search offer, each added once with its label, places, keys, the check
// that says when it is available and what it does. The order of the rows is the order of the menus.
//
// Index of this file:
// [SECTION] Availability
// [SECTION] File and Scene
// [SECTION] Edit and Select
// [SECTION] Object
// [SECTION] Mesh and UV mapping
// [SECTION] View and Tools
// [SECTION] Game and Help

#include "editor/editor.h"

#include <algorithm>
#include <string>
#include <vector>

#include <imgui.h>

#include "editor/icons.h"
#include "editor/uv_editor.h"
#include "editor/viewport.h"
#include "editor/window_fit.h"
#include "io/file_utils.h"
#include "scene/primitives.h"
#include "version.h"

namespace orva {

namespace {

using enum CommandScope;
using Reason = std::function<std::string()>;

// Modifier flags that are ORed with an ImGuiKey to form a chord. For example, kCtrl | kShift |
// ImGuiKey_S is the default chord of Save Scene As.
constexpr ImGuiKeyChord kCtrl = ImGuiMod_Ctrl;
// Combined with kCtrl for the Shift variants, such as Redo on Ctrl+Shift+Z and Search Commands on
// Ctrl+Shift+P.
constexpr ImGuiKeyChord kShift = ImGuiMod_Shift;
// Alt picks the alternative of a bare key in the same scope: A selects all, Alt+A deselects all; Z
// toggles the wireframe, Alt+Z toggles X-ray.
constexpr ImGuiKeyChord kAlt = ImGuiMod_Alt;
// The scope of keys over the 3D view (the bare name is the panel's class).
constexpr CommandScope kViewport = CommandScope::Viewport;

// Both reasons, the first that applies.
Reason either(Reason a, Reason b) {
    // Both reasons are moved into the closure, and it is evaluated each time availability is
    // checked. An empty string means "available". So b runs only when a is empty, and the first
    // non-empty reason is the one shown. Example: with either(idle, anySelected), no dialog open
    // and nothing selected, a returns "" and b returns "Select an object first". With a dialog
    // open, a's message is returned and b is never called.
    return [a = std::move(a), b = std::move(b)] {
        // Evaluated now, not at registration, so the reason follows the editor's state at the
        // moment the menu or key asks.
        std::string why = a();
        return why.empty() ? b() : why;
    };
}

} // namespace

// Adds every row to commandRegistry_. The order of the add, addMenuContent and addMenuPlace calls
// sets the order of items inside each menu path. Each lambda captures this and reads the editor's
// members only when it runs. Editor can be neither copied nor moved, so the captured pointer stays
// valid for as long as the registry member lives. Ids are plain strings that other rows look up
// again (find, keysOf, addMenuPlace), so renaming an id means renaming every lookup of it too.
void Editor::registerCommands() {
    // Short alias so that each row reads r.add(...); every row goes into the editor's own
    // registry.
    CommandRegistry& r = commandRegistry_;

    //-----------------------------------------------------------------------------
    // [SECTION] Availability
    //-----------------------------------------------------------------------------

    const Reason idle = [this]() -> std::string { return dialogIdle() ? "" : "A file dialog is still open"; };
    // " (Tab)": the keys that switch modes, as the user has them.
    const auto modeKeys = [this]() -> std::string {
        // Looked up each time a reason is built, so the hint follows the keys the user has
        // rebound. find can return null, and then no hint is added.
        const Command* toggle = commandRegistry_.find("object.toggle_edit_mode");
        // shortcutText of the toggle command is empty when the user left it without keys. Then
        // modeKeys yields "" and the message ends without parentheses.
        const std::string keys = toggle ? commandRegistry_.shortcutText(*toggle) : std::string();
        // With keys "Tab" this yields " (Tab)", which turns "Enter Edit Mode first" into "Enter
        // Edit Mode first (Tab)".
        return keys.empty() ? keys : " (" + keys + ")";
    };
    // The shared check for every Edit Mode tool. Its message names the keys that switch modes.
    const Reason editMode = [this, modeKeys]() -> std::string {
        // Empty only in Edit Mode. In any other mode the message tells how to get there.
        return document_.state.mode == InteractionMode::Edit ? "" : "Enter Edit Mode first" + modeKeys();
    };
    // Used by exports of the selection and by object shading. It does not look at the mode.
    const Reason anySelected = [this]() -> std::string {
        return document_.state.selection.ids.empty() ? "Select an object first" : "";
    };
    // Object operations: a selection, in Object Mode.
    const Reason objectSelection = [this, modeKeys]() -> std::string {
        // The mode is checked before the selection. In Edit Mode with objects selected, the
        // message therefore asks to leave Edit Mode rather than to select.
        if (document_.state.mode != InteractionMode::Object)
            return "Leave Edit Mode first" + modeKeys();
        // Same emptiness test as anySelected, reached only in Object Mode.
        return document_.state.selection.ids.empty() ? "Select an object first" : "";
    };
    // Scene commands need both an open project and a scene that has a file. A scene that has never
    // been saved has an empty path and gets the second message.
    const Reason sceneInProject = [this]() -> std::string {
        // The project check comes first, so without a project the user is not asked to save a
        // scene that cannot belong to one.
        if (!project_.isOpen())
            return "Open a project first";
        // document_.path is the scene file that Duplicate, Rename and Delete receive in their run
        // functions.
        return document_.path.empty() ? "Save the scene first" : "";
    };
    // Used by New Scene, which needs a project to add the scene to but not a saved scene.
    const Reason projectOpen = [this]() -> std::string {
        return project_.isOpen() ? "" : "Create or open a ORVA project first";
    };
    // Both Open in Browser and Stop Server use this check, so both are greyed together once the
    // server stops.
    const Reason serverRunning = [this]() -> std::string {
        // The message points at the command that starts the server.
        return web_.server().running() ? "" : "The game server is not running (Game > Build and Run)";
    };

    //-----------------------------------------------------------------------------
    // [SECTION] File and Scene
    //-----------------------------------------------------------------------------

    r.add({.id = "file.new_project",
           .label = "New Project...",
           .tooltip = "Create a project folder with its first scene",
           .menus = {{.path = "File"}},
           .defaultKeys = {{kCtrl | ImGuiKey_N, Anywhere}},
           .overlay = "New project",
           .unavailable = idle,
           .run = [this] { commandNewProject(); }});
    // Same availability as New Project. Only the first scene differs (see
    // commandNewProjectFromTemplate).
    r.add({.id = "file.new_project_from_template",
           .label = "New Project from Template...",
           .tooltip = "Create a project whose first scene is a small level to play",
           .menus = {{.path = "File"}},
           .unavailable = idle,
           .run = [this] { commandNewProjectFromTemplate(); }});
    // Ctrl+O opens a project. The general Open... row below has no default keys.
    r.add({.id = "file.open_project",
           .label = "Open Project...",
           .menus = {{.path = "File"}},
           .defaultKeys = {{kCtrl | ImGuiKey_O, Anywhere}},
           .overlay = "Open project",
           .unavailable = idle,
           .run = [this] { commandOpenProject(); }});
    // Accepts either a project.json or a .orva scene; the dialog also takes a typed folder.
    r.add({.id = "file.open",
           .label = "Open...",
           .tooltip = "Open a project.json or a .orva scene",
           .menus = {{.path = "File"}},
           .unavailable = idle,
           .run = [this] { commandOpen(); }});
    // Inserted after Open... and before Recover Auto-Save..., because menu content appears where
    // it is added. drawOpenRecentMenu draws the Open Recent submenu there.
    r.addMenuContent("File", [this] { drawOpenRecentMenu(); });
    // Lists the recovery files of earlier runs. It waits like the other dialog commands while a
    // native dialog is open.
    r.add({.id = "file.recover_autosave",
           .label = "Recover Auto-Save...",
           .menus = {{.path = "File"}},
           .unavailable = idle,
           .run = [this] { commandRecoverAutosave(); }});
    // The separator groups Save and Save Scene As apart from the opening commands. commandSave's
    // bool result is not needed here.
    r.add({.id = "file.save",
           .label = "Save",
           .menus = {{.path = "File", .separatorBefore = true}},
           .defaultKeys = {{kCtrl | ImGuiKey_S, Anywhere}},
           .overlay = "Save scene",
           .unavailable = idle,
           .run = [this] { commandSave(); }});
    // Inside a project Save Scene As adds the copy to the project under a new name.
    r.add({.id = "file.save_as",
           .label = "Save Scene As...",
           .menus = {{.path = "File"}},
           .defaultKeys = {{kCtrl | kShift | ImGuiKey_S, Anywhere}},
           .overlay = "Save scene as",
           .unavailable = idle,
           .run = [this] { commandSaveAs(PendingAction::None); }});
    // Short place labels: a submenu too wide for the room beside its menu would open over it.
    r.add({.id = "file.import_model",
           .label = "Import 3D Model...",
           .tooltip = "glTF, GLB, FBX, OBJ, DAE, PLY, STL or 3DS",
           .menus = {{.path = "File/Import", .separatorBefore = true, .label = "3D Model..."}},
           .unavailable = idle,
           .run = [this] { showFileDialog(false, DialogTag::ImportModel); }});
    // A separate dialog tag from ImportModel, so showFileDialog can open the dialog with the
    // filters and location of that tag.
    r.add({.id = "file.import_fbx",
           .label = "Import FBX (.fbx)...",
           .menus = {{.path = "File/Import", .label = "FBX (.fbx)..."}},
           .unavailable = idle,
           .run = [this] { showFileDialog(false, DialogTag::ImportFbx); }});
    // Same pattern as the FBX row, with its own dialog tag.
    r.add({.id = "file.import_obj",
           .label = "Import Wavefront OBJ (.obj)...",
           .menus = {{.path = "File/Import", .label = "Wavefront OBJ (.obj)..."}},
           .unavailable = idle,
           .run = [this] { showFileDialog(false, DialogTag::ImportObj); }});
    // Extra content for the Import submenu, added after its three rows.
    r.addMenuContent(
        "File/Import",
        [] {
            // The wrap position is 14 font sizes to the right of the cursor, so the tip wraps at a
            // width that grows with the interface scale rather than widening the submenu.
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetFontSize() * 14.0f);
            // Dropping a file onto the window reaches handleDroppedFile, which imports models.
            ImGui::TextDisabled("Tip: drag & drop 3D model files onto the window");
            // Must pair with the push above, or the wrap width would leak into the menu items
            // drawn after it.
            ImGui::PopTextWrapPos();
        },
        true);
    // One row per export command. `selected` chooses between the whole scene and only the selected
    // objects, and with it the label and availability. `tag` is the dialog the command opens.
    struct ExportItem {
        // The command id.
        const char* id;
        // The full label shown outside menus.
        const char* label;
        // The submenu that holds the item; each format has its own submenu with a scene entry and
        // a selection entry.
        const char* path;
        // True for the selection-only exports.
        bool selected;
        // The dialog tag handed to commandExport.
        DialogTag tag;
    };
    // Two formats times two scopes gives four rows.
    const ExportItem exports[] = {
        {"file.export_obj_scene", "Export Scene as OBJ...", "File/Export/OBJ (.obj)", false, DialogTag::ExportObjScene},
        {"file.export_obj_selected", "Export Selected as OBJ...", "File/Export/OBJ (.obj)", true,
         DialogTag::ExportObjSelected},
        {"file.export_glb_scene", "Export Scene as GLB...", "File/Export/glTF Binary (.glb)", false,
         DialogTag::ExportGlbScene},
        {"file.export_glb_selected", "Export Selected as GLB...", "File/Export/glTF Binary (.glb)", true,
         DialogTag::ExportGlbSelected},
    };
    // For example, file.export_glb_selected lands in "File/Export/glTF Binary (.glb)" as "Selected
    // Objects...". It is unavailable while a dialog is open (checked first) or while nothing is
    // selected.
    for (const ExportItem& item : exports)
        r.add({.id = item.id,
               .label = item.label,
               .menus = {{.path = item.path, .label = item.selected ? "Selected Objects..." : "Entire Scene..."}},
               .unavailable = item.selected ? either(idle, anySelected) : idle,
               .run = [this, tag = item.tag] { commandExport(tag); }});
    // A setting rather than an action. It has no availability check, `checked` shows the current
    // value, and running it flips the value. It sits after a separator in the GLB submenu.
    r.add({.id = "file.compress_glb",
           .label = "Compress GLB Exports",
           .tooltip = "Smaller files with meshopt compression (EXT_meshopt_compression);\n"
                      "the program reading them must support it.",
           .menus = {{.path = "File/Export/glTF Binary (.glb)", .separatorBefore = true, .label = "Compress"}},
           .checked = [this] { return settings_.compressGlbExport; },
           .run = [this] { settings_.compressGlbExport = !settings_.compressGlbExport; }});
    // Exit has no idle check, so it can be asked for even while a dialog is open. requestQuit
    // decides what happens next.
    r.add({.id = "file.exit",
           .label = "Exit",
           .menus = {{.path = "File", .separatorBefore = true}},
           .defaultKeys = {{kCtrl | ImGuiKey_Q, Anywhere}},
           .overlay = "Quit",
           .run = [this] { requestQuit(); }});

    // The project check comes first, so without a project the message says to open one rather than
    // mention a dialog.
    r.add({.id = "scene.new",
           .label = "New Scene...",
           .menus = {{.path = "Scene"}},
           .unavailable = either(projectOpen, idle),
           .run = [this] { commandNewScene(); }});
    // Runs the same commandSaveAs as File > Save Scene As, but is offered only for a saved scene
    // inside a project.
    r.add({.id = "scene.save_as",
           .label = "Save Scene As New Scene...",
           .tooltip = "Add a copy of the open scene to the project under a new name",
           .menus = {{.path = "Scene", .label = "Save Scene As..."}},
           .unavailable = either(sceneInProject, idle),
           .run = [this] { commandSaveAs(PendingAction::None); }});
    // The path is read when the command runs, so it always names the scene open at that moment.
    r.add({.id = "scene.duplicate",
           .label = "Duplicate Scene...",
           .menus = {{.path = "Scene"}},
           .unavailable = sceneInProject,
           .run = [this] { commandDuplicateScene(document_.path); }});
    // Same availability as Duplicate. It acts on the open scene's file.
    r.add({.id = "scene.rename",
           .label = "Rename Scene...",
           .menus = {{.path = "Scene"}},
           .unavailable = sceneInProject,
           .run = [this] { commandRenameScene(document_.path); }});
    // Deletion needs the scene checks and, in addition, another scene left in the project.
    r.add({.id = "scene.delete",
           .label = "Delete Scene...",
           .menus = {{.path = "Scene"}},
           .unavailable = either(sceneInProject,
                                 [this]() -> std::string {
                                     // With one scene, size() is 1 and the command is greyed with
                                     // this reason, even though commandDeleteScene would refuse it
                                     // too.
                                     return project_.scenes.size() > 1 ? "" : "The last scene of a project stays";
                                 }),
           .run = [this] { commandDeleteScene(document_.path); }});
    // The scenes of the open project; the current one is ticked and choosing it does nothing.
    r.addMenuContent(
        "Scene",
        [this] {
            // The project's scene entries are relative to its root.
            const std::vector<std::string> scenes = project_.scenes; // a switch may change the project
            // One menu item per scene, in the project's order.
            for (size_t i = 0; i < scenes.size(); ++i) {
                // Joins the root and the scene entry as filesystem paths, then converts back to
                // UTF-8 for comparison with document_.path. The open scene is ticked only when
                // both spell the path the same way.
                const std::string path =
                    io::pathToUtf8(io::pathFromUtf8(project_.root) / io::pathFromUtf8(scenes[i]));
                const bool current = path == document_.path;
                // The index gives each item its own ImGui ID, so two scenes with the same stem in
                // different folders do not collide.
                ImGui::PushID(int(i));
                // The label is the file name without extension. Items are disabled while a dialog
                // is open. Clicking the ticked scene returns true but is ignored by the `!current`
                // test.
                if (ImGui::MenuItem(io::fileStem(scenes[i]).c_str(), nullptr, current, dialogIdle()) && !current) {
                    // Stored before askFor, because askFor can carry out the action within this
                    // call when there are no unsaved changes.
                    flow_.pendingPath = path;
                    // With unsaved changes this waits behind the prompt, and a later request
                    // replaces it.
                    askFor(PendingAction::SwitchScene);
                }
                // Must pair with PushID inside the loop.
                ImGui::PopID();
            }
        },
        true);

    //-----------------------------------------------------------------------------
    // [SECTION] Edit and Select
    //-----------------------------------------------------------------------------

    // A UV-editor drag in progress is cancelled first (its UVs go back to where it started), so
    // undo takes back the step before it.
    r.add({.id = "edit.undo",
           .label = "Undo",
           .menus = {{.path = "Edit"}},
           .defaultKeys = {{kCtrl | ImGuiKey_Z, Anywhere}},
           .overlay = "Undo",
           .unavailable = [this]() -> std::string {
               // Greyed when the undo list is empty.
               return document_.undoStack.undoEntries.empty()
                          ? "Nothing to undo"
                          : "";
           },
           .currentLabel = [this] {
               // The label of the newest undo entry. When it is, say, "Extrude", the item reads
               // "Undo Extrude"; an empty label leaves plain "Undo".
               const std::string& last = document_.undoStack.undoLabel();
               return last.empty() ? std::string("Undo") : "Undo " + last;
           },
           .run = [this] {
               // The UV editor is null before initialize and after shutdown, so the cancel is
               // skipped then.
               if (panels_.uvEditor)
                   panels_.uvEditor->cancelModal();
               // Undo runs after the cancel, so a UV drag in progress is not left applied on top
               // of the restored state.
               document_.undo();
           }});
    // Two default chords: Ctrl+Shift+Z and Ctrl+Y.
    r.add({.id = "edit.redo",
           .label = "Redo",
           .menus = {{.path = "Edit"}},
           .defaultKeys = {{kCtrl | kShift | ImGuiKey_Z, Anywhere}, {kCtrl | ImGuiKey_Y, Anywhere}},
           .overlay = "Redo",
           .unavailable = [this]() -> std::string {
               // Redo entries are empty until something has been undone.
               return document_.undoStack.redoEntries.empty() ? "Nothing to redo" : "";
           },
           .currentLabel = [this] {
               // The label of the step that redo would restore, shown as "Redo <label>".
               const std::string& next = document_.undoStack.redoLabel();
               return next.empty() ? std::string("Redo") : "Redo " + next;
           },
           .run = [this] {
               // Cancelled first, for the same reason as in Undo.
               if (panels_.uvEditor)
                   panels_.uvEditor->cancelModal();
               // The document's redo step runs after the cancel.
               document_.redo();
           }});
    // Only sets the window's open flag; the window is drawn elsewhere.
    r.add({.id = "edit.undo_history",
           .label = "Undo History...",
           .menus = {{.path = "Edit"}},
           .run = [this] { windows_.undoHistory.open = true; }});
    // Scope kViewport makes the bare A key work only over the 3D view, so A typed into a text
    // field elsewhere does not select.
    r.add({.id = "edit.select_all",
           .label = "Select All",
           .menus = {{.path = "Edit", .separatorBefore = true}},
           .scope = kViewport,
           .defaultKeys = {{ImGuiKey_A, kViewport}},
           .overlay = "Select all / deselect all",
           .run = [this] { commands_.selectAll(true); }});
    // buttonLabel is the shorter text used for buttons; the menu keeps the label "Deselect All".
    r.add({.id = "edit.deselect_all",
           .label = "Deselect All",
           .buttonLabel = "Select None",
           .menus = {{.path = "Edit"}},
           .scope = kViewport,
           .defaultKeys = {{kAlt | ImGuiKey_A, kViewport}},
           .overlay = "Select all / deselect all",
           .run = [this] { commands_.selectAll(false); }});
    r.add({.id = "edit.invert_selection",
           .label = "Invert Selection",
           .menus = {{.path = "Edit"}},
           .scope = EditMode,
           .defaultKeys = {{kCtrl | ImGuiKey_I, EditMode}},
           .overlay = "Invert selection",
           .unavailable = editMode,
           .run = [this] { document_.invertComponentSelection(); }});
    // Shift+D duplicates objects only in Object Mode; objectSelection gives the reason otherwise.
    r.add({.id = "edit.duplicate",
           .label = "Duplicate",
           .menus = {{.path = "Edit", .separatorBefore = true}},
           .scope = ObjectMode,
           .defaultKeys = {{kShift | ImGuiKey_D, ObjectMode}},
           .overlay = "Duplicate",
           .unavailable = objectSelection,
           .run = [this] { commands_.duplicateSelection(); }});
    // Edit Mode: the selected components; Object Mode: the selected objects.
    r.add({.id = "edit.delete",
           .label = "Delete",
           .menus = {{.path = "Edit"}},
           .scope = kViewport,
           .defaultKeys = {{ImGuiKey_X, kViewport}, {ImGuiKey_Delete, kViewport}},
           .overlay = "Delete",
           .run = [this] { commandDelete(); }});
    // Two default chords: Ctrl+Shift+P and F3.
    r.add({.id = "edit.search_commands",
           .label = "Search Commands...",
           .tooltip = "Type a few letters of any command and run it",
           .menus = {{.path = "Edit", .separatorBefore = true}},
           .defaultKeys = {{kCtrl | kShift | ImGuiKey_P, Anywhere}, {ImGuiKey_F3, Anywhere}},
           .overlay = "Search commands",
           .run = [this] { openCommandSearch(windows_.commandSearch); }});
    // Only opens the window; nothing is checked first.
    r.add({.id = "edit.preferences",
           .label = "Preferences...",
           .tooltip = "Saving, undo memory, files, the interface scale, import and the keys of every command",
           .menus = {{.path = "Edit"}},
           .run = [this] { prefs_.window.open = true; }});

    // Edit Mode selection by topology; the loop and ring items act on the selected edges (Alt+click
    // and Ctrl+Alt+click in the viewport pick the edge under the mouse instead).
    r.add({.id = "select.edge_loops",
           .label = "Select Edge Loops",
           .menus = {{.path = "Select", .label = "Edge Loops"}},
           .mouseHint = "Alt+click",
           .unavailable = editMode,
           .run = [this] { commands_.selectLoops(false); }});
    // Same command as Edge Loops with the ring flag set. The mouse hint describes the viewport
    // click.
    r.add({.id = "select.edge_rings",
           .label = "Select Edge Rings",
           .menus = {{.path = "Select", .label = "Edge Rings"}},
           .mouseHint = "Ctrl+Alt+click",
           .unavailable = editMode,
           .run = [this] { commands_.selectLoops(true); }});
    // Ctrl+L selects everything linked to the selection. The bare L row below picks from the mouse
    // instead.
    r.add({.id = "select.linked",
           .label = "Select Linked",
           .menus = {{.path = "Select", .label = "Linked"}},
           .scope = EditMode,
           .defaultKeys = {{kCtrl | ImGuiKey_L, EditMode}},
           .overlay = "Select linked (all / under the mouse)",
           .unavailable = editMode,
           .run = [this] { commands_.selectLinked(); }});
    // noMenu gives the reason this row has no menu place. It still has keys and availability.
    r.add({.id = "select.linked_under_mouse",
           .label = "Select Linked Under the Mouse",
           .noMenu = "It picks what is under the mouse in the 3D view",
           .scope = EditMode,
           .defaultKeys = {{ImGuiKey_L, EditMode}},
           .overlay = "Select linked (all / under the mouse)",
           .unavailable = editMode,
           .run = [this] {
               // Does nothing without a viewport, or when vertexUnderMouse yields no vertex (the
               // optional is empty).
               if (panels_.viewport)
                   if (const auto vertex = panels_.viewport->vertexUnderMouse())
                       document_.selectLinkedFrom(*vertex);
           }});
    // The keypad plus and minus with Ctrl grow and shrink the selection.
    r.add({.id = "select.grow",
           .label = "Grow Selection",
           .menus = {{.path = "Select", .separatorBefore = true}},
           .scope = EditMode,
           .defaultKeys = {{kCtrl | ImGuiKey_KeypadAdd, EditMode}},
           .overlay = "Grow / shrink selection",
           .unavailable = editMode,
           .run = [this] { commands_.growSelection(true); }});
    // Same command as Grow with the flag false.
    r.add({.id = "select.shrink",
           .label = "Shrink Selection",
           .menus = {{.path = "Select"}},
           .scope = EditMode,
           .defaultKeys = {{kCtrl | ImGuiKey_KeypadSubtract, EditMode}},
           .overlay = "Grow / shrink selection",
           .unavailable = editMode,
           .run = [this] { commands_.growSelection(false); }});

    //-----------------------------------------------------------------------------
    // [SECTION] Object
    //-----------------------------------------------------------------------------

    for (PrimitiveType type :
         {PrimitiveType::Cube, PrimitiveType::Plane, PrimitiveType::Sphere, PrimitiveType::Cylinder, PrimitiveType::Cone}) {
        // The display name, such as "Cube", serves as the button label and the menu label.
        std::string name = primitiveName(type);
        // Lower-cased below, so "Cube" becomes the id "object.add_cube".
        std::string id = name;
        // Converted through unsigned char, because std::tolower's behaviour is undefined for a
        // negative char value.
        std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // These rows have no availability check and no keys. They can be run in any mode.
        r.add({.id = "object.add_" + id,
               .label = "Add " + name,
               .buttonLabel = name,
               .menus = {{.path = "Object/Add/Mesh", .label = name}},
               .run = [this, type] { document_.addPrimitive(type); }});
    }
    // Added under Object/Add, next to the Mesh submenu.
    r.add({.id = "object.add_camera",
           .label = "Add Camera",
           .buttonLabel = "Camera",
           .menus = {{.path = "Object/Add", .label = "Camera"}},
           .run = [this] { document_.addCamera(); }});
    // Placed again in the Game menu near the end of the table, with the same row.
    r.add({.id = "object.add_spawn_point",
           .label = "Add Spawn Point",
           .tooltip = "Where the first-person player starts in a built game",
           .buttonLabel = "Spawn Point",
           .menus = {{.path = "Object/Add", .label = "Spawn Point"}},
           .run = [this] { document_.addSpawnPoint(); }});
    // One row per light kind. `button` is the Tools panel's text, given explicitly rather than
    // built from the name.
    struct LightItem {
        const char* id;
        LightType type;
        const char* button;
    };
    for (const LightItem& light : {LightItem{"object.add_point_light", LightType::Point, "Point Light"},
                                   LightItem{"object.add_sun_light", LightType::Directional, "Sun Light"},
                                   LightItem{"object.add_spot_light", LightType::Spot, "Spot Light"}}) {
        // The label adds " Light" to lightTypeName. The Light submenu shows the name alone, since
        // its path already says Light.
        const std::string name = lightTypeName(light.type);
        // The light type is captured by value, so each row adds its own kind.
        r.add({.id = light.id,
               .label = "Add " + name + " Light",
               .buttonLabel = light.button,
               .menus = {{.path = "Object/Add/Light", .label = name}},
               .run = [this, type = light.type] { document_.addLight(type); }});
    }
    // Edit > Duplicate also appears in the Object menu. It is the same command with the same keys
    // and availability, not a second row.
    r.addMenuPlace("edit.duplicate", {.path = "Object", .separatorBefore = true});
    // keysOf takes the keys of edit.delete rather than defining its own. The availability is
    // stricter, requiring Object Mode, though the run is the same as Delete.
    r.add({.id = "object.delete",
           .label = "Delete Objects",
           .menus = {{.path = "Object", .label = "Delete"}},
           .keysOf = "edit.delete",
           .unavailable = objectSelection,
           .run = [this] { commandDelete(); }});
    // Sets requestOpen, so the Array window opens when it is next drawn.
    r.add({.id = "object.array",
           .label = "Array...",
           .tooltip = "Copies of the selection in a row, a grid or a circle",
           .menus = {{.path = "Object"}},
           .unavailable = objectSelection,
           .run = [this] { windows_.array.requestOpen = true; }});
    // Needs Object Mode and at least two selected objects. The active one becomes the parent of
    // the others.
    r.add({.id = "object.set_parent",
           .label = "Set Parent to Active",
           .menus = {{.path = "Object/Parent", .separatorBefore = true}},
           .unavailable = either(objectSelection,
                                 [this]() -> std::string {
                                     // With one object selected there is nothing to parent, so the
                                     // reason tells the user to pick the parent last.
                                     return document_.state.selection.ids.size() >= 2
                                                ? ""
                                                : "Select the children, then the parent last";
                                 }),
           .run = [this] {
               // Copies: each call takes a checkpoint, and the selection must not move under the loop.
               const std::vector<uint32_t> ids = document_.state.selection.ids;
               // The active object is the parent. It is skipped in the loop, so it is never
               // parented to itself.
               const uint32_t active = document_.state.selection.active;
               // Counts only the calls where setParent returns true.
               int parented = 0;
               // Iterates over the copy above, not over the live selection.
               for (uint32_t id : ids)
                   if (id != active && document_.setParent(id, active))
                       ++parented;
               // For example, with A, B and C selected and C active, two successful calls report
               // "Parented 2 object(s)".
               status("Parented " + std::to_string(parented) + " object(s)");
           }});
    // Same availability as Set Parent, but a single object is enough.
    r.add({.id = "object.clear_parent",
           .label = "Clear Parent",
           .menus = {{.path = "Object/Parent"}},
           .unavailable = objectSelection,
           .run = [this] {
               // Copied for the same reason as in Set Parent: each setParent call may take a
               // checkpoint.
               const std::vector<uint32_t> ids = document_.state.selection.ids;
               // kInvalidObject as the parent detaches each selected object.
               for (uint32_t id : ids)
                   document_.setParent(id, kInvalidObject);
           }});
    // Which part of the transform a Clear row resets.
    enum class TransformPart { Location, Rotation, Scale };
    struct ClearItem {
        const char* id;
        const char* label;
        const char* place;
        TransformPart part;
    };
    // Three rows that differ only in the transform part they reset.
    for (const ClearItem& item : {ClearItem{"object.clear_location", "Clear Location", "Location", TransformPart::Location},
                                  ClearItem{"object.clear_rotation", "Clear Rotation", "Rotation", TransformPart::Rotation},
                                  ClearItem{"object.clear_scale", "Clear Scale", "Scale", TransformPart::Scale}})
        r.add({.id = item.id,
               .label = item.label,
               .menus = {{.path = "Object/Clear Transform", .label = item.place}},
               .unavailable = objectSelection,
               .run = [this, label = std::string(item.label), part = item.part] {
                   // One checkpoint for the whole command, taken before any change, so a single
                   // undo restores every object in the selection.
                   document_.checkpoint(label);
                   // Iterates the live selection directly; nothing in the loop changes it.
                   for (uint32_t id : document_.state.selection.ids) {
                       // find can return null for an id no longer in the scene; such ids are
                       // skipped.
                       SceneObject* object = document_.state.scene.find(id);
                       // Skipping keeps the other objects cleared.
                       if (!object)
                           continue;
                       // Location and rotation reset to zero. Scale resets to one, not zero, so
                       // the object keeps its size.
                       if (part == TransformPart::Location)
                           object->transform.position = glm::vec3(0.0f);
                       else if (part == TransformPart::Rotation)
                           object->transform.rotationEulerDeg = glm::vec3(0.0f);
                       else
                           object->transform.scale = glm::vec3(1.0f);
                   }
               }});
    // Needs a selection in any mode. The Mesh menu has its own shading rows that run the same
    // calls but need Edit Mode.
    r.add({.id = "object.shade_smooth",
           .label = "Shade Smooth",
           .menus = {{.path = "Object", .separatorBefore = true}},
           .unavailable = anySelected,
           .run = [this] { document_.setShading(true); }});
    // Same check as Shade Smooth, with flat shading.
    r.add({.id = "object.shade_flat",
           .label = "Shade Flat",
           .menus = {{.path = "Object"}},
           .unavailable = anySelected,
           .run = [this] { document_.setShading(false); }});
    // Tab toggles the mode only over the 3D view. The Mesh menu gets this same row through
    // addMenuPlace.
    r.add({.id = "object.toggle_edit_mode",
           .label = "Enter / Exit Edit Mode",
           .menus = {{.path = "Object", .separatorBefore = true}},
           .scope = kViewport,
           .defaultKeys = {{ImGuiKey_Tab, kViewport}},
           .overlay = "Object Mode / Edit Mode",
           .unavailable = [this]() -> std::string {
               // Always available in Edit Mode, so the user can leave it. Entering needs
               // canEnterEditMode.
               return document_.state.mode == InteractionMode::Edit || document_.canEnterEditMode()
                          ? ""
                          : "Select a mesh object to enter Edit Mode";
           },
           .currentLabel = [this] {
               // The menu text follows the current mode.
               return std::string(document_.state.mode == InteractionMode::Edit ? "Exit Edit Mode" : "Enter Edit Mode");
           },
           .run = [this] { commandToggleEditMode(); }});

    //-----------------------------------------------------------------------------
    // [SECTION] Mesh and UV mapping
    //-----------------------------------------------------------------------------

    r.addMenuPlace("object.toggle_edit_mode", {.path = "Mesh"});
    // One row per UV command. `button` is the Tools panel's text. The "##uv" suffix on Cylinder
    // and Sphere is ImGui's ID separator: the button still shows "Cylinder" or "Sphere", but its
    // ID differs from the Add Mesh buttons of the same name.
    struct UvItem {
        // The command id.
        const char* id;
        // The label shown in the menu and in search.
        const char* label;
        // The Tools panel's button text.
        const char* button;
        // The document's UV operation that the row runs.
        Document::UvOp op;
        // Tooltip text; it is empty for the flip and rotate rows.
        const char* tooltip;
        // Only Fit to 0-1 sets this, which separates the projections from the adjustments.
        bool separatorBefore;
    };
    // In menu order: the projections first, then the adjustments of existing UVs.
    const UvItem uvItems[] = {
        {"uv.box", "Box Projection", "Box", Document::UvOp::Box,
         "Project from 6 sides: good for walls, floors, crates, buildings", false},
        {"uv.planar_y", "Planar: Top (Y)", "Top", Document::UvOp::PlanarY, "Planar projection from above (Y)", false},
        {"uv.planar_z", "Planar: Front (Z)", "Front", Document::UvOp::PlanarZ, "Planar projection from the front (Z)",
         false},
        {"uv.planar_x", "Planar: Side (X)", "Side", Document::UvOp::PlanarX, "Planar projection from the side (X)", false},
        {"uv.cylinder", "Cylinder Projection", "Cylinder##uv", Document::UvOp::Cylinder,
         "Wrap around the Y axis: poles, bottles, trunks", false},
        {"uv.sphere", "Sphere Projection", "Sphere##uv", Document::UvOp::Sphere,
         "Wrap around a sphere: balls, planets, heads", false},
        {"uv.reset_per_face", "Reset: Whole Texture per Face", "Per Face", Document::UvOp::ResetPerFace,
         "Every face shows the whole texture", false},
        {"uv.fit", "Fit to 0-1", "Fit 0-1", Document::UvOp::FitToUnit, "Scale the UVs so they fill the texture once",
         true},
        {"uv.flip_u", "Flip U", "Flip U", Document::UvOp::FlipU, "", false},
        {"uv.flip_v", "Flip V", "Flip V", Document::UvOp::FlipV, "", false},
        {"uv.rotate_90", "Rotate 90\xc2\xb0", "Rotate 90\xc2\xb0", Document::UvOp::Rotate90, "", false},
    };
    // The tile size is read from the settings when the command runs, so changing it in the Tools
    // panel affects the next projection.
    for (const UvItem& item : uvItems)
        r.add({.id = item.id,
               .label = item.label,
               .tooltip = item.tooltip,
               .buttonLabel = item.button,
               .menus = {{.path = "Mesh/UV Mapping", .separatorBefore = item.separatorBefore}},
               .run = [this, op = item.op] { commands_.applyUv(op, settings_.uvTileSize); }});
    // A hint placed after the rows added so far. It is drawn only outside Edit Mode.
    r.addMenuContent("Mesh", [this] {
        if (document_.state.mode != InteractionMode::Edit)
            ImGui::TextDisabled("Enter Edit Mode to use mesh tools.");
    });
    // One row per component type, with its icon and the number key that selects it.
    struct TypeItem {
        const char* id;
        const char* label;
        const char* button;
        const char* icon;
        ImGuiKey key;
        ComponentType type;
    };
    // Keys 1, 2 and 3 work only in Edit Mode. The checkmark compares the document's current
    // component type with the row's type.
    for (const TypeItem& item : {TypeItem{"mesh.vertex_select", "Vertex Select", "Vertex", ORVA_ICON_VERTEX, ImGuiKey_1, ComponentType::Vertex},
                                 TypeItem{"mesh.edge_select", "Edge Select", "Edge", ORVA_ICON_EDGE, ImGuiKey_2, ComponentType::Edge},
                                 TypeItem{"mesh.face_select", "Face Select", "Face", ORVA_ICON_FACE, ImGuiKey_3, ComponentType::Face}})
        r.add({.id = item.id,
               .label = item.label,
               .buttonLabel = item.button,
               .icon = item.icon,
               .menus = {{.path = "Mesh", .separatorBefore = item.type == ComponentType::Vertex}},
               .scope = EditMode,
               .defaultKeys = {{item.key, EditMode}},
               .overlay = "Vertex / edge / face select",
               .unavailable = editMode,
               .checked = [this, type = item.type] { return document_.state.componentType == type; },
               .run = [this, type = item.type] { document_.setComponentType(type); }});
    // E extrudes by the distance set in the settings at the moment the command runs.
    r.add({.id = "mesh.extrude",
           .label = "Extrude",
           .menus = {{.path = "Mesh", .separatorBefore = true}},
           .scope = EditMode,
           .defaultKeys = {{ImGuiKey_E, EditMode}},
           .overlay = "Extrude",
           .unavailable = editMode,
           .run = [this] { commands_.extrude(settings_.extrudeDistance); }});
    // No default keys, so it is reached through the menu, the Tools panel or search.
    r.add({.id = "mesh.split_edges",
           .label = "Split Edges",
           .menus = {{.path = "Mesh"}},
           .unavailable = editMode,
           .run = [this] { commands_.splitEdges(); }});
    // M merges at the centre only in Edit Mode.
    r.add({.id = "mesh.merge_at_center",
           .label = "Merge at Center",
           .menus = {{.path = "Mesh/Merge", .label = "At Center"}},
           .scope = EditMode,
           .defaultKeys = {{ImGuiKey_M, EditMode}},
           .overlay = "Merge at center",
           .unavailable = editMode,
           .run = [this] { commands_.mergeAtCenter(); }});
    // The distance is the settings' merge distance, read when the command runs.
    r.add({.id = "mesh.merge_by_distance",
           .label = "Merge by Distance",
           .tooltip = "Merge selected vertices closer than the given distance",
           .buttonLabel = "Merge by Dist.",
           .menus = {{.path = "Mesh/Merge", .label = "By Distance"}},
           .unavailable = editMode,
           .run = [this] { commands_.mergeByDistance(settings_.mergeDistance); }});
    // No default keys; the menu, the Tools panel or search reach it.
    r.add({.id = "mesh.flip_normals",
           .label = "Flip Normals",
           .menus = {{.path = "Mesh"}},
           .unavailable = editMode,
           .run = [this] { commands_.flipNormals(); }});
    // Over the 3D view the key starts the interactive cut across the hovered edge; from a menu, a
    // button or the search the cut goes through the selected edge.
    r.add({.id = "mesh.loop_cut",
           .label = "Loop Cut",
           .tooltip = "Its key over an edge in the 3D view cuts across the edge's ring of quads; the menu and the "
                      "button cut through the selected edge",
           .menus = {{.path = "Mesh", .separatorBefore = true}},
           .scope = EditMode,
           .defaultKeys = {{kCtrl | ImGuiKey_R, EditMode}},
           .overlay = "Loop cut",
           .unavailable = editMode,
           .run = [this] {
               // From the key over the 3D view this starts the interactive cut with the count from
               // the settings. From a menu, a button or search, the viewport is not hovered and
               // the cut goes through the selected edge.
               if (panels_.viewport && viewportHovered()) {
                   // The interactive cut continues in the viewport after this returns. The status
                   // line lists its controls.
                   panels_.viewport->loopCut.start(settings_.loopCutCount);
                   status("Loop Cut: hover an edge, wheel or 1-9 for the number of cuts, click, slide, click "
                          "(Esc cancels)");
               } else {
                   // The command's own current keys are passed along; they are empty when the user
                   // unbound them or when find finds nothing.
                   const Command* self = commandRegistry_.find("mesh.loop_cut");
                   // Uses the same cut count as the interactive path.
                   commands_.loopCutSelected(settings_.loopCutCount,
                                             self ? commandRegistry_.shortcutText(*self) : std::string());
               }
           }});
    r.add({.id = "mesh.inset",
           .label = "Inset Faces",
           .buttonLabel = "Inset",
           .menus = {{.path = "Mesh"}},
           .scope = EditMode,
           .defaultKeys = {{ImGuiKey_I, EditMode}},
           .overlay = "Inset faces",
           .unavailable = editMode,
           .run = [this] {
               // Thickness, depth and the per-face flag all come from the settings.
               commands_.insetFaces(settings_.insetThickness, settings_.insetDepth, settings_.insetIndividual);
           }});
    // Width and segment count come from the settings.
    r.add({.id = "mesh.bevel",
           .label = "Bevel Edges",
           .buttonLabel = "Bevel",
           .menus = {{.path = "Mesh"}},
           .scope = EditMode,
           .defaultKeys = {{kCtrl | ImGuiKey_B, EditMode}},
           .overlay = "Bevel edges",
           .unavailable = editMode,
           .run = [this] { commands_.bevelEdges(settings_.bevelWidth, settings_.bevelSegments); }});
    // The cut count comes from the settings.
    r.add({.id = "mesh.subdivide",
           .label = "Subdivide",
           .menus = {{.path = "Mesh"}},
           .unavailable = editMode,
           .run = [this] { commands_.subdivideFaces(settings_.subdivideCuts); }});
    // No default keys.
    r.add({.id = "mesh.bridge",
           .label = "Bridge Edge Loops",
           .tooltip = "Join two selected edge loops with a band of quads",
           .buttonLabel = "Bridge",
           .menus = {{.path = "Mesh"}},
           .unavailable = editMode,
           .run = [this] { commands_.bridgeEdgeLoops(); }});
    // F fills only in Edit Mode. In Object Mode the same key frames the selection (see Frame
    // Selected).
    r.add({.id = "mesh.fill",
           .label = "Fill",
           .menus = {{.path = "Mesh"}},
           .scope = EditMode,
           .defaultKeys = {{ImGuiKey_F, EditMode}},
           .overlay = "Fill",
           .unavailable = editMode,
           .run = [this] { commands_.fillFaces(); }});
    // Ctrl+X dissolves, while bare X deletes.
    r.add({.id = "mesh.dissolve",
           .label = "Dissolve",
           .menus = {{.path = "Mesh"}},
           .scope = EditMode,
           .defaultKeys = {{kCtrl | ImGuiKey_X, EditMode}},
           .overlay = "Dissolve",
           .unavailable = editMode,
           .run = [this] { commands_.dissolve(); }});
    // Shares the Delete keys with edit.delete. Its label tracks the component type in use.
    r.add({.id = "mesh.delete",
           .label = "Delete Selected Components",
           .buttonLabel = "Delete Selected",
           .menus = {{.path = "Mesh", .separatorBefore = true}},
           .keysOf = "edit.delete",
           .unavailable = editMode,
           .currentLabel = [this] {
               // One label per component type.
               static constexpr const char* kLabels[] = {"Delete Vertices", "Delete Edges", "Delete Faces"};
               // The type's integer value is clamped to 0..2 before indexing, so the index never
               // leaves the three entries. For example, a value of 5 clamps to 2 and reads "Delete
               // Faces".
               return std::string(kLabels[std::clamp(int(document_.state.componentType), 0, 2)]);
           },
           .run = [this] { commandDelete(); }});
    // Runs the same setShading as Object > Shade Smooth, but needs Edit Mode.
    r.add({.id = "mesh.shade_smooth",
           .label = "Shade Faces Smooth",
           .menus = {{.path = "Mesh", .separatorBefore = true, .label = "Shade Smooth"}},
           .unavailable = editMode,
           .run = [this] { document_.setShading(true); }});
    // The Edit Mode counterpart of Object > Shade Flat.
    r.add({.id = "mesh.shade_flat",
           .label = "Shade Faces Flat",
           .menus = {{.path = "Mesh", .label = "Shade Flat"}},
           .unavailable = editMode,
           .run = [this] { document_.setShading(false); }});

    //-----------------------------------------------------------------------------
    // [SECTION] View and Tools
    //-----------------------------------------------------------------------------

    r.add({.id = "view.frame_selected",
           .label = "Frame Selected",
           .menus = {{.path = "View"}},
           .scope = kViewport,
           .defaultKeys = {{ImGuiKey_F, ObjectMode}, {ImGuiKey_KeypadDecimal, kViewport}},
           .overlay = "Frame selected",
           .run = [this] { viewportFrameSelected(); }});
    // Home frames everything, over the 3D view.
    r.add({.id = "view.frame_all",
           .label = "Frame All",
           .menus = {{.path = "View"}},
           .scope = kViewport,
           .defaultKeys = {{ImGuiKey_Home, kViewport}},
           .overlay = "Frame all",
           .run = [this] { viewportFrameAll(); }});
    // One row per fixed viewpoint.
    struct ViewItem {
        const char* id;
        const char* name;
        ImGuiKeyChord chord;
        // Handed to viewportSetView.
        float yaw, pitch; // degrees
        const char* overlay;
    };
    // Yaw and pitch in degrees; the Ctrl variants look from the opposite side.
    static constexpr const char* kViews = "Front / right / top view";
    // Overlay text shared by the three Ctrl variants.
    static constexpr const char* kBackViews = "Back / left / bottom view";
    // Back, Left and Bottom add Ctrl to the keypad key of the opposite view. Their yaw differs by
    // 180 degrees, or their pitch is negated.
    const ViewItem views[] = {
        {"view.front", "Front", ImGuiKey_Keypad1, 0.0f, 0.0f, kViews},
        {"view.back", "Back", kCtrl | ImGuiKey_Keypad1, 180.0f, 0.0f, kBackViews},
        {"view.right", "Right", ImGuiKey_Keypad3, 90.0f, 0.0f, kViews},
        {"view.left", "Left", kCtrl | ImGuiKey_Keypad3, -90.0f, 0.0f, kBackViews},
        {"view.top", "Top", ImGuiKey_Keypad7, 0.0f, 89.5f, kViews},
        {"view.bottom", "Bottom", kCtrl | ImGuiKey_Keypad7, 0.0f, -89.5f, kBackViews},
    };
    // Labels become "Front View", and so on; the Viewpoint submenu shows the bare name.
    for (const ViewItem& v : views)
        r.add({.id = v.id,
               .label = std::string(v.name) + " View",
               .menus = {{.path = "View/Viewpoint", .label = v.name}},
               .scope = kViewport,
               .defaultKeys = {{v.chord, kViewport}},
               .overlay = v.overlay,
               .run = [this, yaw = v.yaw, pitch = v.pitch] { viewportSetView(yaw, pitch); }});
    // Keypad 5 toggles the camera's projection flag directly. The checkmark reads the same flag.
    r.add({.id = "view.orthographic",
           .label = "Orthographic",
           .icon = ORVA_ICON_ORTHOGRAPHIC,
           .menus = {{.path = "View"}},
           .scope = kViewport,
           .defaultKeys = {{ImGuiKey_Keypad5, kViewport}},
           .overlay = "Perspective / orthographic",
           .checked = [this] { return document_.camera.orthographic; },
           .run = [this] { document_.camera.orthographic = !document_.camera.orthographic; }});
    // No default keys; it flips the settings flag.
    r.add({.id = "view.grid",
           .label = "Grid",
           .tooltip = "Grid: show the ground grid",
           .icon = ORVA_ICON_GRID,
           .menus = {{.path = "View", .separatorBefore = true}},
           .checked = [this] { return settings_.showGrid; },
           .run = [this] { settings_.showGrid = !settings_.showGrid; }});
    // Z toggles the wireframe overlay and Alt+Z toggles X-ray, both over the 3D view only.
    r.add({.id = "view.wireframe",
           .label = "Wireframe Overlay",
           .icon = ORVA_ICON_WIREFRAME,
           .menus = {{.path = "View"}},
           .scope = kViewport,
           .defaultKeys = {{ImGuiKey_Z, kViewport}},
           .overlay = "Wireframe overlay / X-ray",
           .checked = [this] { return settings_.showWireframe; },
           .run = [this] { settings_.showWireframe = !settings_.showWireframe; }});
    // Flips the settings flag that the tooltip describes.
    r.add({.id = "view.xray",
           .label = "X-Ray",
           .tooltip = "X-Ray: see and select through the mesh in Edit Mode",
           .icon = ORVA_ICON_XRAY,
           .menus = {{.path = "View"}},
           .scope = kViewport,
           .defaultKeys = {{kAlt | ImGuiKey_Z, kViewport}},
           .overlay = "Wireframe overlay / X-ray",
           .checked = [this] { return settings_.xray; },
           .run = [this] { settings_.xray = !settings_.xray; }});
    // `open` is a pointer to one bool member of PanelVisibility, so a single loop can show or hide
    // any panel.
    struct PanelItem {
        const char* id;
        const char* name;
        bool PanelVisibility::*open;
    };
    // The window names serve as both the label and part of the tooltip.
    const PanelItem panelItems[] = {
        {"view.outliner", ui::kOutlinerWindow, &PanelVisibility::outliner},
        {"view.properties", ui::kPropertiesWindow, &PanelVisibility::properties},
        {"view.tools", ui::kToolsWindow, &PanelVisibility::tools},
        {"view.uv_editor", ui::kUvEditorWindow, &PanelVisibility::uvEditor},
        {"view.explorer", ui::kExplorerWindow, &PanelVisibility::explorer},
        {"view.messages", "Messages", &PanelVisibility::messages},
    };
    // Only the first panel (the outliner) gets a separator. Every row reads and flips its own flag
    // in dock_.panels.
    for (const PanelItem& panel : panelItems)
        r.add({.id = panel.id,
               .label = panel.name,
               .tooltip = std::string("Show or hide the ") + panel.name + " panel",
               .menus = {{.path = "View", .separatorBefore = panel.open == &PanelVisibility::outliner}},
               .checked = [this, open = panel.open] { return dock_.panels.*open; },
               .run = [this, open = panel.open] { dock_.panels.*open = !(dock_.panels.*open); }});
    // toggleUvLayout switches the layout; it is rebuilt on the next frame.
    r.add({.id = "view.uv_editing_layout",
           .label = "UV Editing Layout",
           .menus = {{.path = "View"}},
           .checked = [this] { return dock_.layout.uvLayout; },
           .run = [this] { toggleUvLayout(); }});
    // Resets to the default layout.
    r.add({.id = "view.reset_layout",
           .label = "Reset Layout",
           .menus = {{.path = "View"}},
           .run = [this] {
               // Cleared first, so the layout rebuilt on the next frame is the default one and not
               // the UV Editing one.
               dock_.layout.uvLayout = false;
               // Asks the dock area to rebuild its layout.
               dock_.layout.reset = true;
           }});

    // One row per gizmo mode, each with its bare key over the 3D view.
    struct GizmoItem {
        const char* id;
        const char* label;
        const char* icon;
        ImGuiKey key;
        GizmoOperation operation;
    };
    // G, R and S set the gizmo operation only over the 3D view. Ctrl+S saves anywhere, and Ctrl+R
    // makes a loop cut in Edit Mode.
    for (const GizmoItem& item : {GizmoItem{"tools.move", "Move", ORVA_ICON_MOVE, ImGuiKey_G, GizmoOperation::Move},
                                  GizmoItem{"tools.rotate", "Rotate", ORVA_ICON_ROTATE, ImGuiKey_R, GizmoOperation::Rotate},
                                  GizmoItem{"tools.scale", "Scale", ORVA_ICON_SCALE, ImGuiKey_S, GizmoOperation::Scale}})
        r.add({.id = item.id,
               .label = item.label,
               .icon = item.icon,
               .menus = {{.path = "Tools"}},
               .scope = kViewport,
               .defaultKeys = {{item.key, kViewport}},
               .overlay = "Move / rotate / scale gizmo",
               .checked = [this, operation = item.operation] { return settings_.gizmoOperation == operation; },
               .run = [this, operation = item.operation] { settings_.gizmoOperation = operation; }});
    // Shared by the orientation and pivot choices.
    struct ChoiceItem {
        const char* id;
        const char* label;
        const char* place; // the submenu's item, or the Tools panel's button
        bool separatorBefore;
    };
    // Each pair binds a row to the orientation it selects. Only Global has the separator, which
    // starts this group in the Tools menu.
    for (const auto& [item, orientation] :
         {std::pair{ChoiceItem{"tools.global_orientation", "Global Orientation", "Global", true}, GizmoOrientation::World},
          std::pair{ChoiceItem{"tools.local_orientation", "Local Orientation", "Local", false}, GizmoOrientation::Local}})
        r.add({.id = item.id,
               .label = item.label,
               .buttonLabel = item.place,
               .menus = {{.path = "Tools", .separatorBefore = item.separatorBefore}},
               .checked = [this, orientation] { return settings_.gizmoOrientation == orientation; },
               .run = [this, orientation] { settings_.gizmoOrientation = orientation; }});
    // The same choice as the viewport toolbar's pivot menu.
    for (const auto& [item, pivot] :
         {std::pair{ChoiceItem{"tools.pivot_median", "Pivot: Median Point", "Median Point", false}, PivotPoint::MedianPoint},
          std::pair{ChoiceItem{"tools.pivot_individual", "Pivot: Individual Origins", "Individual Origins", false},
                    PivotPoint::IndividualOrigins}})
        r.add({.id = item.id,
               .label = item.label,
               .menus = {{.path = "Tools/Pivot", .label = item.place}},
               .checked = [this, pivot] { return settings_.pivotPoint == pivot; },
               .run = [this, pivot] { settings_.pivotPoint = pivot; }});
    // Toggles the snap flag; the tooltip names Ctrl while dragging.
    r.add({.id = "tools.snap",
           .label = "Snap",
           .tooltip = "Snap (Ctrl while dragging): transforms move by increments, see the Tools panel",
           .icon = ORVA_ICON_SNAP,
           .menus = {{.path = "Tools"}},
           .checked = [this] { return settings_.snap; },
           .run = [this] { settings_.snap = !settings_.snap; }});
    // The menu label and the search label both come from snapTargetLabel. The search label adds
    // the prefix "Snap To: ".
    for (const auto& [id, target] : {std::pair{"tools.snap_to_grid", SnapTarget::Grid},
                                     std::pair{"tools.snap_to_vertex", SnapTarget::Vertex},
                                     std::pair{"tools.snap_to_edge_midpoint", SnapTarget::EdgeMidpoint},
                                     std::pair{"tools.snap_to_face_centre", SnapTarget::FaceCentre}})
        r.add({.id = id,
               .label = std::string("Snap To: ") + snapTargetLabel(target),
               .menus = {{.path = "Tools/Snap To", .label = snapTargetLabel(target)}},
               .checked = [this, target] { return settings_.snapTarget == target; },
               .run = [this, target] { settings_.snapTarget = target; }});
    // The Tools panel toggle from the View menu appears here too, under another label.
    r.addMenuPlace("view.tools", {.path = "Tools", .separatorBefore = true, .label = "Tool Settings Panel"});

    //-----------------------------------------------------------------------------
    // [SECTION] Game and Help
    //-----------------------------------------------------------------------------

    r.add({.id = "game.build_and_run",
           .label = "Build and Run (Web)",
           .tooltip = "Build the game and open it in the browser",
           .icon = ORVA_ICON_PLAY,
           .menus = {{.path = "Game"}},
           .defaultKeys = {{ImGuiKey_F5, Anywhere}},
           .overlay = "Build and run the web game",
           .run = [this] { commandBuildWeb(true); }});
    // The same build without starting the server or the browser.
    r.add({.id = "game.build_only",
           .label = "Build Only (Web)",
           .menus = {{.path = "Game"}},
           .run = [this] { commandBuildWeb(false); }});
    // Waits while a dialog is open, since it asks for a file to save to.
    r.add({.id = "game.export_web_package",
           .label = "Export Web Package...",
           .tooltip = "One .zip to upload to a game portal or a web server",
           .menus = {{.path = "Game"}},
           .unavailable = idle,
           .run = [this] { commandExportWebPackage(false); }});
    // The same command with the single-page flag.
    r.add({.id = "game.export_single_html",
           .label = "Export Single HTML File...",
           .tooltip = "One page that plays when opened from disk",
           .menus = {{.path = "Game"}},
           .unavailable = idle,
           .run = [this] { commandExportWebPackage(true); }});
    // Compression and texture limits for every build and package.
    r.addMenuContent("Game", [this] {
        // A reference, so the controls below change the options that later builds use.
        game::WebBuildOptions& options = web_.buildOptions();
        // When the submenu is closed, BeginMenu returns false and EndMenu must not be called,
        // hence the early return.
        if (!ImGui::BeginMenu("Web Build Options"))
            return;
        // The bool pointer lets ImGui flip options.compress directly when the item is clicked.
        ImGui::MenuItem("Compress Scene", nullptr, &options.compress);
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("Meshopt-compressed meshes, textures limited and opaque ones as JPEG");
        // Greys out the size and quality controls while compression is off. It must be ended
        // before EndMenu.
        ImGui::BeginDisabled(!options.compress);
        // The sizes offered. A value of maxTextureSize that is not in this list leaves no item
        // ticked.
        static const int kSizes[] = {512, 1024, 2048, 4096, 8192};
        if (ImGui::BeginMenu("Maximum Texture Size")) {
            // Ticks the entry equal to the current size. Choosing one stores it.
            for (const int size : kSizes)
                if (ImGui::MenuItem(std::to_string(size).c_str(), nullptr, options.maxTextureSize == size))
                    options.maxTextureSize = size;
            // Ends the size submenu opened above.
            ImGui::EndMenu();
        }
        // Width scales with the font, about 8 font sizes.
        ImGui::SetNextItemWidth(ImGui::GetFontSize() * 8.0f);
        // The slider keeps values within 50..100 while it is dragged.
        ImGui::SliderInt("JPEG Quality", &options.jpegQuality, 50, 100);
        // Pairs with BeginDisabled before the submenu closes.
        ImGui::EndDisabled();
        // Pairs with the BeginMenu that returned true.
        ImGui::EndMenu();
    });
    // Greyed while the server is not running.
    r.add({.id = "game.open_in_browser",
           .label = "Open Game in Browser",
           .buttonLabel = "Open",
           .menus = {{.path = "Game", .separatorBefore = true}},
           .unavailable = serverRunning,
           .run = [this] { web_.openInBrowser(statusLine_); }});
    // Same availability as Open Game in Browser.
    r.add({.id = "game.stop_server",
           .label = "Stop Game Server",
           .buttonLabel = "Stop Server",
           .menus = {{.path = "Game"}},
           .unavailable = serverRunning,
           .run = [this] { web_.stopServer(statusLine_); }});
    // A running server is rebuilt and restarted so that its bind address follows the setting.
    r.add({.id = "game.allow_phones",
           .label = "Allow Phones on My Network",
           .tooltip = "Serve the game to other devices on your Wi-Fi so you can test touch controls on a phone.\n"
                      "Only enable this on networks you trust.",
           .buttonLabel = "Allow phones on my network",
           .menus = {{.path = "Game"}},
           .checked = [this] { return web_.allowLan(); },
           .run = [this] {
               // allowLan() is assignable, so the setting is flipped in place. The checkmark reads
               // the same value.
               web_.allowLan() = !web_.allowLan();
               // A running server is rebuilt and served again through Build and Run. A stopped
               // server only keeps the new setting.
               if (web_.server().running())
                   commandBuildWeb(true);
           }});
    // Sets the open request for the Game Settings window.
    r.add({.id = "game.settings",
           .label = "Game Settings...",
           .tooltip = "Lives, time limit and the player's speeds for this level",
           .menus = {{.path = "Game", .separatorBefore = true}},
           .run = [this] { windows_.gameSettings.openRequested = true; }});
    // The results go to the Messages window.
    r.add({.id = "game.check_level",
           .label = "Check Level",
           .tooltip = "List what would make this level unwinnable or broken in the game (in the Messages window)",
           .menus = {{.path = "Game"}},
           .run = [this] { commandCheckLevel(); }});
    // The spawn point row also appears in the Game menu.
    r.addMenuPlace("object.add_spawn_point", {.path = "Game"});
    // A line of disabled text added after the Game menu's items.
    r.addMenuContent(
        "Game", [] { ImGui::TextDisabled("Target: Web (three.js), first-person player"); }, true);

    // Sets the flag that shows the controls window.
    r.add({.id = "help.controls",
           .label = "Keyboard & Mouse Controls",
           .menus = {{.path = "Help"}},
           .run = [this] { windows_.help.showControls = true; }});
    // The label includes the application name.
    r.add({.id = "help.about",
           .label = std::string("About ") + kAppName,
           .menus = {{.path = "Help", .separatorBefore = true}},
           .run = [this] { windows_.help.showAbout = true; }});
    // The second binding has no key chord (0) but carries the character '?', so that character
    // toggles the overlay as well as F1. Running the command flips the open flag, so the same keys
    // show and hide it.
    r.add({.id = "help.shortcuts",
           .label = "Keyboard Shortcuts",
           .tooltip = "The shortcuts of the current mode, over the window",
           .noMenu = "Its keys show and hide it anywhere",
           .defaultKeys = {{ImGuiKey_F1, Anywhere}, {0, Anywhere, '?'}},
           .overlay = "Show or hide these shortcuts",
           .run = [this] { windows_.shortcutOverlay.open = !windows_.shortcutOverlay.open; }});
}

} // namespace orva
