#pragma once

#include <memory>
#include <string>

#include "document/autosave.h"
#include "document/document.h"
#include "editor/app_services.h"
#include "editor/array_dialog.h"
#include "editor/import_dialog.h"
#include "editor/import_job.h"
#include "editor/brand_images.h"
#include "editor/commands/command_registry.h"
#include "editor/commands/command_search.h"
#include "editor/dock_layout.h"
#include "editor/document_commands.h"
#include "editor/editor_settings.h"
#include "editor/explorer.h"
#include "editor/file_browser.h"
#include "editor/file_flow.h"
#include "editor/game_settings.h"
#include "editor/help_windows.h"
#include "editor/messages_window.h"
#include "editor/preferences_window.h"
#include "editor/recovery_state.h"
#include "editor/scene_dialogs.h"
#include "editor/shortcut_overlay.h"
#include "editor/shortcut_table.h"
#include "editor/undo_history_window.h"
#include "editor/splash.h"
#include "editor/status_line.h"
#include "editor/web_game.h"
#include "io/preferences.h"
#include "io/project.h"
#include "render/renderer.h"

namespace orva {

class Inspector;
class Outliner;
class UvEditor;
class Viewport;

// Which dockable panels are open; the View menu toggles them, their close buttons clear them.
struct PanelVisibility {
    bool outliner = true;
    bool properties = true;
    bool tools = true;
    bool uvEditor = true;
    bool explorer = true;
    bool messages = false; // the floating Messages window (the session's log)
};

// The dock layout's state between frames beyond the split tree itself.
struct LayoutState {
    bool reset = false;            // rebuild the dock layout next frame
    bool initDone = false;         // the restored layout was inspected on the first frame
    bool uvLayout = false;         // the UV Editing layout is in use
    bool uvLayoutDetected = false; // a restored layout was checked for a separate UV Editor node
    int focusOutlinerFrames = 3;   // frames in which the Outliner still gets focus before it is drawn
};

// The whole user interface. The Application constructs one with its services, calls `initialize`,
// then `frame` once per ImGui frame, reads `windowTitle` and `shouldQuit` after every frame,
// forwards dropped files and quit requests, and finally calls `shutdown`.
//
// The editor is the shell that ties its parts together; each part owns its own state:
//   StatusLine        status_line.h      the status message and the error modal
//   DocumentCommands  document_commands.h  editing commands shared by menus, shortcuts and panels
//   WebGameController web_game.h        web build, local server, phone QR code and window
//   FileFlowState     file_flow.h       the pending action, dialog answers and path prompts
//   ExplorerState     explorer.h        the Explorer panel (drawExplorer)
//   ToolsPanelParts   tools_panel.h     what the Tools panel (drawToolsPanel) may touch
//   HelpWindowsState  help_windows.h    the controls window and the About box
//   io::Preferences   io/preferences.h  the user's preferences, edited in the Preferences window
//   GameSettingsState game_settings.h   the "Game Settings" modal's draft of the game rules
//   SplashState       splash.h          the start-up splash
//   Viewport, Outliner, Inspector, UvEditor  the panels that keep references to the document
// and its own work is spread over files by responsibility:
//   editor.cpp     shell: construction, the frame, title, status bar, dock layout
//   main_menu.cpp  the main menu bar and its menus
//   shortcuts.cpp  the keyboard shortcuts
//   commands.cpp   the file, project and dialog commands the menus, shortcuts and panels call
//   modals.cpp     the modal windows (unsaved changes, typed path, project folder, error)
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
    // The label of a chord with the primary modifier ("Ctrl+" or "Cmd+" + key).
    std::string shortcut(const char* key) const;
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

    // Ends the splash before it is shown (screenshot runs and most tests).
    void skipSplash() { splash_.done = true; }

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

    // [SECTION] Scenes of a project (scene_commands.cpp)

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
    SceneDialogState& sceneDialog() { return sceneDialog_; }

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
    bool importRunning() const { return importJob_ != nullptr; }
    // Edit Mode: deletes the selected components; Object Mode: the selected objects.
    void commandDelete() { commands_.deleteSelection(); }
    void commandToggleEditMode() { commands_.toggleEditMode(); }
    // The folder a web build goes to (UTF-8): the project's "Builds" folder, else beside the scene
    // file, else below the user preference folder.
    std::string webBuildDirectory() const;
    // Builds the scene as a web game; with `run` also serves it and opens the browser.
    void commandBuildWeb(bool run);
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
    Autosave& autosave() { return autosave_; }
    RecoveryState& recovery() { return recovery_; }

    // [SECTION] Parts (for the application and the tests)

    // Every command of the menus, the toolbar, the Tools panel, the keys and the command search.
    CommandRegistry& commandRegistry() { return commandRegistry_; }
    // The command search window (open it with openCommandSearch).
    CommandSearchState& commandSearch() { return commandSearch_; }

    Document& document() { return document_; }
    const Document& document() const { return document_; }
    io::Project& project() { return project_; } // open when its root is not empty
    EditorSettings& settings() { return settings_; }
    StatusLine& statusLine() { return statusLine_; }
    WebGameController& web() { return web_; }
    FileFlowState& flow() { return flow_; }
    ExplorerState& explorer() { return explorer_; }
    HelpWindowsState& help() { return help_; }
    ShortcutOverlayState& shortcutOverlay() { return shortcutOverlay_; }
    io::Preferences& preferences() { return preferences_; }
    PreferencesWindowState& preferencesWindow() { return preferencesWindow_; }
    FileBrowser& fileBrowser() { return fileBrowser_; }
    // Writes the preferences to the file the services name (nothing without one); a failure goes
    // to the status line.
    void savePreferences();
    GameSettingsState& gameSettings() { return gameSettings_; }
    ArrayDialogState& arrayDialog() { return arrayDialog_; }
    ImportDialogState& importDialog() { return importDialog_; }
    PanelVisibility& panels() { return panels_; }
    LayoutState& layout() { return layout_; }
    const BrandImages& branding() const { return branding_; }
    bool splashDone() const { return splash_.done; }
    // Null before initialize and after shutdown.
    UvEditor* uvEditor() { return uvEditor_.get(); }
    Viewport* viewport() { return viewport_.get(); }

    bool shouldQuit = false; // quitting is confirmed; the loop ends after this frame

private:
    // [SECTION] Shell (editor.cpp)
    void drawStatusBar();
    void setupDockLayout();
    void drawDockedPanels();
    void drawViewportPanel();
    // The viewport's view commands; the shortcuts and the View menu call these.
    bool viewportHovered() const;
    void viewportFrameSelected();
    void viewportFrameAll();
    void viewportSetView(float yawDegrees, float pitchDegrees);

    // [SECTION] The table of commands (editor_command_table.cpp)
    void registerCommands();

    // [SECTION] Menus and shortcuts (main_menu.cpp, shortcuts.cpp)
    void drawMenuBar();
    void drawMenuBarIcon();
    void drawFileMenu();
    void drawSceneMenu();
    void drawEditMenu();
    void drawSelectMenu();
    void drawObjectMenu();
    void drawMeshMenu();
    void drawUvMenuItems();
    void drawViewMenu();
    void drawToolsMenu();
    void drawGameMenu();
    void drawHelpMenu();
    void drawEditModeToggleItem();
    void handleShortcuts();
    void runShortcut(ShortcutCommand command);

    // [SECTION] Modals (modals.cpp)
    void drawModals();
    void drawImportProgress();
    void finishImport();
    void drawImportOptionsDialog();
    void drawUnsavedChangesModal();
    void drawProjectFolderModal();
    // `templateIndex` < 0: the first scene is the default scene, or with `keepScene` the open
    // document (textures copied into the project); else that of projectTemplates().
    void createProject(const std::string& folder, int templateIndex = -1, bool keepScene = false);
    void openProjectFolder(const std::string& folder);
    void addSceneToProject();
    bool applySceneName();
    void drawSceneDialogs();

    // [SECTION] Auto-save and recovery (recovery_commands.cpp)
    void tickAutosave();
    // The clean end of the session: the copies and the lock go.
    void endSession();
    void drawRecoveryPrompt();
    void drawRecoveryWindow();
    void finishRecoveryPrompt();

    // [SECTION] In-app file browser (file_browser_flow.cpp)
    void openFileBrowser(bool save, DialogTag tag, const std::vector<FileDialogs::Filter>& filters,
                         const std::string& location);
    void drawFileBrowserModal();

    // [SECTION] Recent files (open_commands.cpp)
    std::string recentKey() const;
    // Adds what is open now to the recent list when it changed since the last frame.
    void trackRecentFiles();
    void drawOpenRecentMenu();

    AppServices services_;
    CommandRegistry commandRegistry_;
    CommandSearchState commandSearch_;
    Document document_;
    io::Project project_;
    EditorSettings settings_;
    StatusLine statusLine_;
    DocumentCommands commands_{document_, statusLine_};
    WebGameController web_;
    FileFlowState flow_;
    PanelVisibility panels_;
    LayoutState layout_;
    ExplorerState explorer_;
    HelpWindowsState help_;
    ShortcutOverlayState shortcutOverlay_;
    io::Preferences preferences_;
    PreferencesWindowState preferencesWindow_;
    GameSettingsState gameSettings_;
    ArrayDialogState arrayDialog_;
    ImportDialogState importDialog_;
    std::unique_ptr<ImportJob> importJob_; // the import running, null when none
    MessagesWindowState messagesWindow_;
    SceneDialogState sceneDialog_;
    FileBrowser fileBrowser_;
    DialogTag browserTag_ = DialogTag::None; // what the open browser chooses a file for
    std::string lastThumbnailPath_;           // the image the browser's preview shows
    std::shared_ptr<const TextureData> lastThumbnail_;
    UndoHistoryWindowState undoHistoryWindow_;
    SplashState splash_;
    Autosave autosave_;
    RecoveryState recovery_;
    int autosaveSecondsOverride_ = -1; // from the command line; negative: the preference
    std::string sessionLock_;          // this run's lock file; empty when there is none
    BrandImages branding_; // icon, wordmark and splash textures; empty when they did not load
    Renderer renderer_;    // the viewport renderer, shared by the panels that draw the scene
    // The panels, made by initialize and destroyed by shutdown; they hold references to
    // the document and the renderer.
    std::unique_ptr<Viewport> viewport_;
    std::unique_ptr<Outliner> outliner_;
    std::unique_ptr<Inspector> inspector_;
    std::unique_ptr<UvEditor> uvEditor_;
    // The panels' places: a split tree over the area between the menu bar and the status bar, kept
    // in "layout.ini".
    ui::DockLayout dock_;
    bool gpuResourcesReleased_ = false;
    std::string recentKey_; // what trackRecentFiles last saw open
    // What outsideChanged saw last.
    bool idleServing_ = false;
    std::string idleFolder_;
    long long idleFolderStamp_ = 0;
};

} // namespace orva
