#pragma once

#include <memory>
#include <string>

#include "document/document.h"
#include "editor/app_services.h"
#include "editor/commands/command_registry.h"
#include "editor/dock_area.h"
#include "editor/document_commands.h"
#include "editor/editor_panels.h"
#include "editor/editor_settings.h"
#include "editor/editor_windows.h"
#include "editor/file_browser_flow.h"
#include "editor/file_flow.h"
#include "editor/idle_watch.h"
#include "editor/import_flow.h"
#include "editor/preferences_window.h"
#include "editor/recovery_session.h"
#include "editor/status_line.h"
#include "editor/web_game.h"
#include "io/preferences.h"
#include "io/project.h"

namespace orva {

class UvEditor;
class Viewport;

// The whole user interface. The Application constructs one with its services, calls `initialize`,
// then `frame` once per ImGui frame, reads `windowTitle` and `shouldQuit` after every frame,
// forwards dropped files and quit requests, and finally calls `shutdown`.
//
// The editor is the shell that ties its parts together; each part owns its own state and is drawn
// by functions that take only what it shows and changes:
//   StatusLine        status_line.h        the status message, the log and the error modal
//   DocumentCommands  document_commands.h  editing commands shared by menus, shortcuts and panels
//   WebGameController web_game.h           web build, local server, phone QR code and window
//   FileFlowState     file_flow.h          the pending action, dialog answers, the unsaved-changes
//                                          and project folder prompts
//   PreferencesState  preferences_window.h the user's preferences and the Preferences window
//   EditorPanels      editor_panels.h      the renderer, the panels, the Explorer's state, branding
//   DockArea          dock_area.h          the dock layout, the open panels, the layout toggles
//   IdleWatch         idle_watch.h         what changes outside the frames
//   FileBrowserFlow   file_browser_flow.h  the in-app file browser with its preview
//   ImportFlow        import_flow.h        the Import Options dialog and the running import
//   RecoverySession   recovery_session.h   auto-save, the session lock and the recovery windows
//   EditorWindows     editor_windows.h     the smaller windows and prompts (help, shortcut card,
//                                          game settings, array, messages, undo history, scene
//                                          prompts, splash)
//   ToolsPanelParts   tools_panel.h        what the Tools panel (drawToolsPanel) may touch
// and its own work is spread over files by responsibility:
//   editor.cpp     shell: construction, the frame, title, status bar, dock layout
//   editor_command_table.cpp  every command: label, menu places, keys, availability, action
//   main_menu.cpp  the main menu bar (its menus come from the table of commands)
//   shortcuts.cpp  the keyboard shortcuts (the table's keys)
//   commands.cpp   the file, project and dialog commands the menus, shortcuts and panels call
class Editor {
public:
    using PendingAction = orva::PendingAction;
    using DialogTag = orva::DialogTag;

    // `services` is what the editor may ask of the application (dialogs, browser, images); any part
    // may be empty.
    explicit Editor(AppServices services = {});
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // [SECTION] Shell (editor.cpp)

    // Sets up what needs the GL context and the ImGui context (created, before its first frame):
    // the renderer, the panels, the branding images and the dock layout's place in "layout.ini".
    // False with the renderer's message in `error` when the renderer cannot be set up (no panel is
    // made then).
    bool initialize(std::string* error);
    // Builds and handles the whole interface for one frame, between ImGui::NewFrame and ImGui::Render.
    void frame();
    // Releases the panels, the branding images and the renderer's GL resources while the context
    // is still current; safe to call twice.
    void shutdown();

    // The application name, the project folder when one is open, the document's name, and " *"
    // while there are unsaved changes.
    std::string windowTitle() const;
    // What the status bar shows after the mode label: the status message (bright for a few seconds,
    // then dimmed); in Edit Mode, once the message is a few seconds old, the hint for the component
    // type in use instead.
    std::string statusBarMessage() const;
    // Shows `message` on the status line.
    void status(const std::string& message) { statusLine_.set(message); }
    // Reports a failed command: opens "Error##modal" with `title` and `detail` next frame and
    // repeats both on the status line.
    void error(const std::string& title, const std::string& detail) { statusLine_.error(title, detail); }
    // Switches between the default and the UV Editing layout (rebuilt next frame).
    void toggleUvLayout();
    // [SECTION] Idle (idle.cpp)

    // Seconds until the editor needs a frame by itself (0: now and every frame; kNoFrameNeeded:
    // only input or outside changes need one). Read after a frame.
    double secondsUntilNextFrame() const;
    static constexpr double kNoFrameNeeded = 1.0e9;
    // Cheap checks of what changes outside the editor's frames (the Explorer's folder on disk, the
    // game server stopping); true when a frame should show the change. Call while idle.
    bool outsideChanged();
    // True while the keyboard is changing hands (a popup opened or closed, a field was asked to
    // take the keyboard in the last two frames): typed keys wait, so they reach the field that
    // takes it rather than a frame in which none has it. Read after a frame.
    bool keyboardSettling() const { return keyboard_.settleFrames > 0; }

    // Ends the splash before it is shown (screenshot runs and most tests).
    void skipSplash() { windows_.splash.done = true; }

    // [SECTION] Commands (commands.cpp)

    // Asks for `action`: at once when the document has no unsaved changes, otherwise behind the
    // "Unsaved Changes" prompt. Only the newest request counts.
    void askFor(PendingAction action);
    // Runs the action that was waiting, and forgets it.
    void continuePendingAction();
    void requestQuit();
    // Opens whatever file `path` names: an image becomes the active mesh's texture, a model is
    // imported, a scene, a project folder or its project.json is opened (behind the prompt);
    // anything else is refused on the status line.
    void handleDroppedFile(const std::string& path);

    // [SECTION] Open and recent files (open_commands.cpp)

    // File > Open...: the dialog for a project.json or a .orva scene (a typed folder works too).
    void commandOpen();
    // Opens `path` behind the unsaved-changes prompt (see openAnyPath).
    void requestOpen(const std::string& path);
    // Opens a project folder, a project.json or a .orva scene; anything else is refused with one
    // message naming the reason. False after reporting the error.
    bool openAnyPath(const std::string& path);
    // `path` names something openAnyPath opens (by its name, or a folder).
    static bool isOpenablePath(const std::string& path);

    // [SECTION] Scenes of a project (commands.cpp; the prompts in scene_dialogs.cpp)

    // Opens the scene name prompt for `kind`, prefilled with `suggestion`; `scenePath` is the scene
    // Duplicate and Rename act on. Refused with the error modal when no project is open.
    void askSceneName(SceneDialogState::Kind kind, const std::string& scenePath, const std::string& suggestion);
    void commandDuplicateScene(const std::string& scenePath);
    void commandRenameScene(const std::string& scenePath);
    // Asks for confirmation, then takes the scene out of the project and moves its file to the
    // trash (or deletes it where there is none). The last scene of a project is refused.
    void commandDeleteScene(const std::string& scenePath);
    // Does what the confirmation asked for (the open scene first gives way to another one).
    void deleteScene(const std::string& scenePath);
    SceneDialogState& sceneDialog() { return windows_.scenes; }

    void commandNewProject();
    // Asks for a folder and a template, then creates a project whose first scene is that level.
    void commandNewProjectFromTemplate();
    void commandOpenProject();
    void commandNewScene();
    bool commandSave();
    void commandSaveAs(PendingAction then);
    void commandExport(DialogTag tag);
    // Asks for the import options first ("Import Options"), unless the preferences say not to;
    // then imports with the options remembered for the file's format.
    void commandImport(const std::string& path);
    // Imports `path` with `options` now (one undo step), reporting on the status line.
    void importWithOptions(const std::string& path, const io::ImportOptions& options);
    // A model import still running on its worker (its progress modal is up, or soon will be).
    bool importRunning() const { return import_.job != nullptr; }
    // Edit Mode: deletes the selected components; Object Mode: the selected objects.
    void commandDelete() { commands_.deleteSelection(); }
    void commandToggleEditMode() { commands_.toggleEditMode(); }
    // The folder a web build goes to (UTF-8): the project's "Builds" folder, else beside the scene
    // file, else below the user preference folder.
    std::string webBuildDirectory() const;
    // Builds the scene as a web game; with `run` also serves it and opens the browser.
    void commandBuildWeb(bool run);
    void commandCheckLevel();
    // "Export Web Package..." (a zip) or "Export Single HTML File..." (one page; a scene too large
    // for one asks first).
    void commandExportWebPackage(bool singlePage);
    void applyTextureFile(int materialIndex, const std::string& path);
    // Loads the image at `path` for every material that misses the texture material
    // `materialIndex` misses (Document::relinkMissingTexture).
    void relinkTextureFile(int materialIndex, const std::string& path);
    // Opens the native dialog for `tag`, its filters and its default location; the in-app file
    // browser stands in when the preferences ask for it or when the dialog fails, starting there.
    void showFileDialog(bool save, DialogTag tag);
    // Handles every dialog answer that has arrived: a chosen path, a failure (the in-app file
    // browser opens) or a cancel (a Save As drops the action waiting behind it).
    void processDialogResults();
    // Does what the dialog for `tag` was opened for with the chosen `path`; unknown tags are ignored.
    void handleDialogPath(DialogTag tag, const std::string& path);
    // Opens the scene file `path` into the document and, inside a project, makes it the active
    // scene. False after reporting the error.
    bool openScene(const std::string& path);
    // Opens a scene file: with its project when it lies in a project's Scenes folder, otherwise on
    // its own (the open project is closed). False after reporting the error.
    bool openSceneFile(const std::string& path);
    // Where dialogs start: the project root, else the folder of the document's file, else the
    // user's Documents or home folder; empty when none is known.
    std::string defaultDirectory() const;
    // No native dialog is waiting for an answer (menu items that open dialogs need this).
    bool dialogIdle() const;

    // [SECTION] Auto-save and recovery (recovery_commands.cpp)

    // Starts this run's session in the services' recovery folder (nothing without one): the
    // session lock, auto-save every `autosaveSeconds` (negative: the preference; 0: off) and the
    // prompt for the work of an editor that ended without quitting. Scripted runs skip it.
    void startSession(int autosaveSeconds = -1);
    // File > "Recover Auto-Save...": the list of every recovery file.
    void commandRecoverAutosave();
    // Replaces the document by the copy in the recovery file `file` (with its scene's project when
    // the scene lies in one); the document then has unsaved changes and saves to the scene's path.
    // A file that does not read is reported and nothing changes; false then.
    bool recoverAutosave(const std::string& file);
    Autosave& autosave() { return session_.autosave; }
    RecoveryState& recovery() { return session_.recovery; }

    // [SECTION] Parts (for the application and the tests)

    // Every command of the menus, the toolbar, the Tools panel, the keys and the command search.
    CommandRegistry& commandRegistry() { return commandRegistry_; }
    // The command search window (open it with openCommandSearch).
    CommandSearchState& commandSearch() { return windows_.commandSearch; }

    Document& document() { return document_; }
    const Document& document() const { return document_; }
    io::Project& project() { return project_; } // open when its root is not empty
    EditorSettings& settings() { return settings_; }
    StatusLine& statusLine() { return statusLine_; }
    WebGameController& web() { return web_; }
    FileFlowState& flow() { return flow_; }
    ExplorerState& explorer() { return panels_.explorer; }
    HelpWindowsState& help() { return windows_.help; }
    ShortcutOverlayState& shortcutOverlay() { return windows_.shortcutOverlay; }
    io::Preferences& preferences() { return prefs_.values; }
    PreferencesWindowState& preferencesWindow() { return prefs_.window; }
    FileBrowser& fileBrowser() { return browser_.browser; }
    // Writes the preferences to the file the services name (nothing without one); a failure goes
    // to the status line.
    void savePreferences();
    GameSettingsState& gameSettings() { return windows_.gameSettings; }
    ArrayDialogState& arrayDialog() { return windows_.array; }
    ImportDialogState& importDialog() { return import_.dialog; }
    PanelVisibility& panels() { return dock_.panels; }
    LayoutState& layout() { return dock_.layout; }
    const BrandImages& branding() const { return panels_.branding; }
    bool splashDone() const { return windows_.splash.done; }
    // Null before initialize and after shutdown.
    UvEditor* uvEditor() { return panels_.uvEditor.get(); }
    Viewport* viewport() { return panels_.viewport.get(); }

    bool shouldQuit = false; // quitting is confirmed; the loop ends after this frame

private:
    // Notes at the end of a frame whether the keyboard is changing hands (idle.cpp).
    void noteKeyboardOwner();
    // [SECTION] Shell (editor.cpp)
    void drawStatusBar();
    void drawDockedPanels();
    void drawViewportPanel();
    void drawModals();
    // The viewport's view commands; the shortcuts and the View menu call these.
    bool viewportHovered() const;
    void viewportFrameSelected();
    void viewportFrameAll();
    void viewportSetView(float yawDegrees, float pitchDegrees);
    // What the parts' functions may read and change, handed out for one call.
    ImportParts importParts();
    SceneDialogParts sceneDialogParts();

    // [SECTION] The table of commands (editor_command_table.cpp)
    void registerCommands();

    // [SECTION] Menu bar and keys (main_menu.cpp, shortcuts.cpp)
    void drawMenuBar();
    void drawMenuBarIcon();
    void handleShortcuts();

    // [SECTION] Commands (commands.cpp)
    // Does what the "Unsaved Changes" prompt was answered with.
    void answerUnsavedChanges(UnsavedChangesAnswer answer);
    // `templateIndex` < 0: the first scene is the default scene, or with `keepScene` the open
    // document (textures copied into the project); else that of projectTemplates().
    void createProject(const std::string& folder, int templateIndex = -1, bool keepScene = false);
    void openProjectFolder(const std::string& folder);
    void addSceneToProject();
    void openFileBrowser(bool save, DialogTag tag, const std::vector<FileDialogs::Filter>& filters,
                         const std::string& location);

    // [SECTION] Recent files (open_commands.cpp)
    std::string recentKey() const;
    // Adds what is open now to the recent list when it changed since the last frame.
    void trackRecentFiles();
    // Puts a file the user saved under a new name at the top of Open Recent.
    void rememberRecentFile(const std::string& path);
    void drawOpenRecentMenu();

    AppServices services_;
    CommandRegistry commandRegistry_;
    Document document_;
    io::Project project_;
    EditorSettings settings_;
    StatusLine statusLine_;
    DocumentCommands commands_{document_, statusLine_};
    WebGameController web_;
    FileFlowState flow_;
    PreferencesState prefs_;
    EditorPanels panels_; // made by initialize, released by shutdown
    DockArea dock_;
    IdleWatch idle_; // what outsideChanged saw last
    KeyboardOwner keyboard_; // what noteKeyboardOwner saw last
    FileBrowserFlow browser_;
    ImportFlow import_;
    RecoverySession session_;
    EditorWindows windows_;
};

} // namespace orva
