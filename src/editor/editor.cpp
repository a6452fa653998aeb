// The editor shell: construction, the order of work in a frame and of its windows, the window
// title and the status bar.
//
// Index of this file:
// [SECTION] Life
// [SECTION] Title, shortcuts, layout toggle
// [SECTION] Frame
// [SECTION] Panels
// [SECTION] Windows and modals
// [SECTION] Status bar

#include "editor/editor.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/commands/key_preferences.h"
#include "editor/fit_widgets.h"
#include "editor/inspector.h"
#include "editor/outliner.h"
#include "editor/tools_panel.h"
#include "editor/ui_scale.h"
#include "editor/uv_editor.h"
#include "editor/viewport.h"
#include "io/file_utils.h"
#include "version.h"

namespace orva {

//-----------------------------------------------------------------------------
// [SECTION] Life
//-----------------------------------------------------------------------------

Editor::Editor(AppServices services)
    : services_(std::move(services)), web_(services_.openUrl, services_.encodeQrCode) {
    registerCommands();
}

Editor::~Editor() { shutdown(); }

bool Editor::initialize(std::string* error) {
    if (!createEditorPanels(panels_, document_, settings_, error))
        return false;
    // No splash without its artwork.
    if (!services_.loadBranding || !services_.loadBranding(panels_.branding))
        windows_.splash.done = true;

    panels_.uvEditor->statusCallback = [this](const std::string& message) { status(message); };
    panels_.uvEditor->layoutCallback = [this] { toggleUvLayout(); };
    panels_.inspector->requestTexture = [this](int materialIndex) {
        flow_.pendingTextureIndex = materialIndex;
        showFileDialog(false, DialogTag::MaterialTexture);
    };
    panels_.inspector->requestRelink = [this](int materialIndex) {
        flow_.pendingTextureIndex = materialIndex;
        showFileDialog(false, DialogTag::RelinkTexture);
    };
    bindDockWindows(dock_, ImGui::GetCurrentContext());

    status(std::string("Welcome to ") + kAppName + " " + kAppVersion);
    // A broken preferences file leaves the defaults in place; the warning replaces the welcome.
    std::string warning;
    prefs_.values = io::loadPreferences(services_.preferencesFile ? services_.preferencesFile() : std::string(), &warning);
    if (!warning.empty())
        status(warning);
    // The user's keys: an unknown command or a chord that is not read keeps the defaults, said once
    // (after what was wrong with the file itself, when something was).
    std::string keyWarning;
    applyKeyBindings(commandRegistry_, prefs_.values.keyBindings, &keyWarning);
    if (!keyWarning.empty())
        status(warning.empty() ? keyWarning : warning + " " + keyWarning);
    return true;
}

void Editor::savePreferences() {
    const std::string path = services_.preferencesFile ? services_.preferencesFile() : std::string();
    if (path.empty())
        return;
    prefs_.values.keyBindings = keyBindingsOf(commandRegistry_);
    std::string error;
    if (!io::savePreferences(path, prefs_.values, &error))
        status("Preferences not saved: " + error);
}

void Editor::shutdown() {
    // A shutdown is the end of a confirmed quit: the session's copies and its lock go.
    endRecoverySession(session_);
    releaseEditorPanels(panels_, services_.releaseBranding);
}

//-----------------------------------------------------------------------------
// [SECTION] Title, shortcuts, layout toggle
//-----------------------------------------------------------------------------

std::string Editor::windowTitle() const {
    std::string title = kAppName;
    if (project_.isOpen()) {
        title += " - ";
        title += io::fileName(project_.root);
    }
    title += " - ";
    title += document_.displayName();
    if (document_.dirty)
        title += " *";
    return title;
}


void Editor::toggleUvLayout() {
    const bool uvLayout = orva::toggleUvLayout(dock_.layout);
    status(uvLayout ? "UV Editing layout: View > Reset Layout (or Small View) goes back" : "Default layout");
}

//-----------------------------------------------------------------------------
// [SECTION] Frame
//-----------------------------------------------------------------------------

void Editor::frame() {
    processDialogResults();
    // A command picked in the command search last frame runs now that its window is closed.
    if (std::string why; !runPendingCommandSearch(windows_.commandSearch, commandRegistry_, &why) && !why.empty())
        status(why);
    // Escape closes an open menu (of the menu bar, or a context menu) and does nothing else; modal
    // windows handle their own Escape.
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const bool menuOpen = !g.OpenPopupStack.empty() && g.OpenPopupStack.back().Window &&
                          !(g.OpenPopupStack.back().Window->Flags & ImGuiWindowFlags_Modal);
    if (menuOpen && ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
        ImGui::ClosePopupsExceptModals();
    } else if (!import_.job && !keyRecordingActive(prefs_.window)) {
        // No shortcut changes the document while an import works on a copy of its scene, and while
        // the Preferences window records a key the chord pressed is that key, no command.
        handleShortcutOverlayKeys(windows_.shortcutOverlay);
        handleShortcuts();
    }
    // The menus name the keys of the mode the shortcuts above may just have switched to.
    commandRegistry_.setMode(document_.state.mode == InteractionMode::Edit ? CommandScope::EditMode
                                                                           : CommandScope::ObjectMode);
    drawMenuBar();
    drawStatusBar();

    beginDockArea(dock_);
    drawViewportPanel();
    drawDockedPanels();
    endDockArea(dock_);

    drawHelpWindows(windows_.help, panels_.branding, commandRegistry_);
    if (drawPreferencesWindow(prefs_.window, prefs_.values, commandRegistry_))
        savePreferences();
    drawArrayDialog(windows_.array, document_, statusLine_);
    document_.undoStack.memoryLimit = size_t(prefs_.values.undoMemoryLimitMiB) << 20;
    document_.backupCount = prefs_.values.backupCount;
    drawUndoHistoryWindow(windows_.undoHistory, document_);
    web_.drawPhoneWindow();
    drawMessagesWindow(windows_.messages, statusLine_, &dock_.panels.messages);
    drawRecoveryWindow(session_, [this](const std::string& file) {
        flow_.pendingPath = file;
        askFor(PendingAction::RecoverAutosave);
    });
    drawShortcutOverlay(windows_.shortcutOverlay, commandRegistry_, document_.state.mode);
    drawCommandSearch(windows_.commandSearch, commandRegistry_);
    drawModals();
    ImportParts parts = importParts();
    drawImportProgress(import_, parts);
    drawSplash(windows_.splash, panels_.branding.splash);
    trackRecentFiles();
    tickAutosave(session_, document_, prefs_.values.autosaveSeconds, ImGui::GetTime(), statusLine_);
    noteKeyboardOwner();
}

//-----------------------------------------------------------------------------
// [SECTION] Panels
//-----------------------------------------------------------------------------

void Editor::drawViewportPanel() {
    ImGuiWindowFlags dockFlags = 0;
    Viewport* viewport = panels_.viewport.get();
    if (!viewport || !dock_.tree.placeWindow(ui::kViewportWindow, &dockFlags))
        return;
    viewport->onStatus = [this](const std::string& message) { status(message); };
    viewport->commandTable = &commandRegistry_;
    viewport->onLoopCut = [this](Edge edge, int cuts, float factor) {
        settings_.loopCutCount = cuts;
        commands_.loopCut(edge, cuts, factor);
    };
    viewport->canAdjustLastOperation = [this] { return commands_.lastOperation().adjustable(document_); };
    viewport->drawLastOperation = [this] { drawLastOperationControls(document_, commands_); };
    viewport->draw(dockFlags);
}

// The docked panels other than the viewport, each with what it draws and changes.
void Editor::drawDockedPanels() {
    if (dock_.panels.outliner) {
        ImGuiWindowFlags f = 0;
        if (dock_.tree.placeWindow(ui::kOutlinerWindow, &f)) {
            if (dock_.layout.focusOutlinerFrames > 0) {
                ImGui::SetNextWindowFocus();
                --dock_.layout.focusOutlinerFrames;
            }
            if (panels_.outliner)
                panels_.outliner->draw(&dock_.panels.outliner, f);
        }
    }
    if (dock_.panels.properties) {
        ImGuiWindowFlags f = 0;
        if (dock_.tree.placeWindow(ui::kPropertiesWindow, &f))
            if (panels_.inspector)
                panels_.inspector->draw(&dock_.panels.properties, f);
    }
    if (dock_.panels.tools) {
        ImGuiWindowFlags f = 0;
        if (dock_.tree.placeWindow(ui::kToolsWindow, &f)) {
            ToolsPanelParts parts{document_, settings_, commands_, web_, commandRegistry_};
            drawToolsPanel(&dock_.panels.tools, f, parts);
        }
    }
    if (dock_.panels.explorer) {
        ImGuiWindowFlags f = 0;
        if (dock_.tree.placeWindow(ui::kExplorerWindow, &f))
            drawExplorer(&dock_.panels.explorer, f, panels_.explorer, project_, document_, statusLine_,
                         [this](const std::string& scenePath) {
                             flow_.pendingPath = scenePath;
                             askFor(PendingAction::SwitchScene);
                         },
                         [this](const std::string& modelPath) { commandImport(modelPath); },
                         ExplorerCommands{[this](const std::string& p) { commandRenameScene(p); },
                                          [this](const std::string& p) { commandDuplicateScene(p); },
                                          [this](const std::string& p) { commandDeleteScene(p); },
                                          services_.showInFileManager});
    }
    if (dock_.panels.uvEditor) {
        ImGuiWindowFlags f = 0;
        if (dock_.tree.placeWindow(ui::kUvEditorWindow, &f) && panels_.uvEditor) {
            panels_.uvEditor->separateDock = dock_.layout.uvLayout;
            panels_.uvEditor->draw(&dock_.panels.uvEditor, f);
        }
    }
}

// The view commands of the menus and shortcuts; the shortcuts act while the viewport's image was
// hovered in the last frame.
bool Editor::viewportHovered() const { return panels_.viewport && panels_.viewport->hovered; }

void Editor::viewportFrameSelected() {
    if (panels_.viewport)
        panels_.viewport->frameSelected();
}

void Editor::viewportFrameAll() {
    if (panels_.viewport)
        panels_.viewport->frameAll();
}

void Editor::viewportSetView(float yawDegrees, float pitchDegrees) {
    if (panels_.viewport)
        panels_.viewport->setView(yawDegrees, pitchDegrees);
}

//-----------------------------------------------------------------------------
// [SECTION] Windows and modals
//-----------------------------------------------------------------------------

ImportParts Editor::importParts() {
    return ImportParts{document_, statusLine_, prefs_.values, [this] { savePreferences(); },
                       [this] { viewportFrameSelected(); },
                       [this](uint64_t uid, uint64_t revision, std::shared_ptr<const GpuMeshData> data) {
                           panels_.renderer.providePrepared(uid, revision, std::move(data));
                       }};
}

SceneDialogParts Editor::sceneDialogParts() {
    return SceneDialogParts{project_, document_, statusLine_, [this] { askFor(PendingAction::NewScene); },
                            [this](const std::string& path) { return openScene(path); },
                            [this](const std::string& path) { rememberRecentFile(path); }};
}

// The modals, in the order they stack when several open in one frame.
void Editor::drawModals() {
    answerUnsavedChanges(drawUnsavedChangesModal(flow_, document_.displayName()));
    const FileBrowserAnswer browsed = drawFileBrowserFlow(browser_);
    if (browsed.outcome == FileBrowser::Outcome::Chosen)
        handleDialogPath(browsed.tag, browsed.path);
    else if (browsed.outcome == FileBrowser::Outcome::Cancelled && browsed.tag == DialogTag::SaveSceneAs)
        flow_.pendingAction = PendingAction::None; // as a cancelled dialog drops what waited for it
    statusLine_.openPendingErrorModal();
    const bool fromTemplate = flow_.projectPrompt == ProjectPrompt::CreateFromTemplate;
    switch (drawProjectFolderModal(flow_, services_.fileDialogs)) {
    case ProjectFolderAnswer::None:
        break;
    case ProjectFolderAnswer::Create:
        createProject(flow_.typedPath, fromTemplate ? flow_.projectTemplate : -1,
                      !fromTemplate && flow_.keepSceneInNewProject);
        break;
    case ProjectFolderAnswer::Open:
        openProjectFolder(flow_.typedPath);
        break;
    }
    drawGameSettingsModal(document_, project_, windows_.gameSettings, [this](std::vector<std::string> levels) {
        std::string error;
        if (!project_.setLevels(std::move(levels), &error))
            statusLine_.error("Could not save the level list", error);
    });
    web_.drawLargePageModal([this] { showFileDialog(true, DialogTag::ExportSingleHtml); },
                            [this] { showFileDialog(true, DialogTag::ExportWebPackage); });
    SceneDialogParts sceneParts = sceneDialogParts();
    drawSceneDialogs(windows_.scenes, sceneParts);
    ImportParts parts = importParts();
    drawImportOptions(import_, parts);
    // After the splash, which would take the first click, and after the frames that give the
    // Outliner focus once the layout is built, which would close a popup opened under them.
    drawRecoveryPrompt(session_, windows_.splash.done && dock_.layout.focusOutlinerFrames <= 0, statusLine_,
                       RecoveryPromptActions{[this](const std::string& file) { return recoverAutosave(file); },
                                             [this](const std::string& path) { return openAnyPath(path); }});
    statusLine_.drawErrorModal();
}

//-----------------------------------------------------------------------------
// [SECTION] Status bar
//-----------------------------------------------------------------------------

std::string Editor::statusBarMessage() const {
    if (statusLine_.visible())
        return statusLine_.message();
    if (document_.state.mode == InteractionMode::Edit)
        return editModeHint(document_.state.componentType);
    return statusLine_.message(); // an older message stays, dimmed, while nothing replaces it
}

void Editor::drawStatusBar() {
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;
    if (ImGui::BeginViewportSideBar("##StatusBar", ImGui::GetMainViewport(), ImGuiDir_Down, ImGui::GetFrameHeight(),
                                    flags) &&
        ImGui::BeginMenuBar()) {
        const DocumentState& s = document_.state;
        const bool editMode = s.mode == InteractionMode::Edit;
        if (editMode)
            ImGui::TextColored(ImVec4(1.0f, 0.65f, 0.25f, 1.0f), "Edit Mode");
        else
            ImGui::TextColored(ImVec4(0.6f, 0.75f, 1.0f, 1.0f), "Object Mode");
        ImGui::Separator();

        // Totals over every mesh; a face of n corners counts as n - 2 triangles.
        size_t verts = 0, faces = 0, tris = 0;
        for (const auto& object : s.scene.objects) {
            if (!object->mesh)
                continue;
            verts += object->mesh->vertices.size();
            faces += object->mesh->faces.size();
            for (const Face& f : object->mesh->faces)
                tris += f.indices.size() > 2 ? f.indices.size() - 2 : 0;
        }
        // Each total in a long and a short form; the short ones let a narrow bar keep all five.
        char full[5][64], brief[5][64];
        const size_t selected = editMode ? document_.selectedVertexCount() : s.selection.ids.size();
        std::snprintf(full[0], sizeof(full[0]), editMode ? "Selected %zu verts" : "Selected %zu", selected);
        std::snprintf(brief[0], sizeof(brief[0]), editMode ? "Sel %zu v" : "Sel %zu", selected);
        std::snprintf(full[1], sizeof(full[1]), "Objects %zu", s.scene.objects.size());
        std::snprintf(brief[1], sizeof(brief[1]), "Obj %zu", s.scene.objects.size());
        std::snprintf(full[2], sizeof(full[2]), "Verts %zu", verts);
        std::snprintf(brief[2], sizeof(brief[2]), "V %zu", verts);
        std::snprintf(full[3], sizeof(full[3]), "Faces %zu", faces);
        std::snprintf(brief[3], sizeof(brief[3]), "F %zu", faces);
        std::snprintf(full[4], sizeof(full[4]), "Tris %zu", tris);
        std::snprintf(brief[4], sizeof(brief[4]), "Tris %zu", tris);
        auto joined = [](const char (*parts)[64], int count, const char* separator) {
            std::string text = parts[0];
            for (int i = 1; i < count; ++i)
                text += std::string(separator) + parts[i];
            return text;
        };

        // The message and the totals share the rest of the bar. The totals keep their place on the
        // right: in full where there is room, else in their short form, and the message is
        // shortened to the room between (its tooltip and the Messages window keep it whole). Only
        // a bar too narrow for every short total drops the last ones.
        const ImGuiStyle& style = ImGui::GetStyle();
        const float gap = ui::em(1.5f);
        const float room = ImGui::GetContentRegionAvail().x - style.ItemSpacing.x;
        const std::string shown = statusBarMessage();
        const float messageRoom = shown.empty() ? 0.0f : ui::em(12.0f);
        const std::string forms[] = {joined(full, 5, "  |  "), joined(full, 5, " | "), joined(brief, 5, " | ")};
        auto fits = [&](const std::string& text, float besides) {
            return ImGui::CalcTextSize(text.c_str()).x + gap + besides <= room;
        };
        std::string stats;
        for (float besides : {messageRoom, 0.0f}) {
            for (const std::string& form : forms)
                if (stats.empty() && fits(form, besides))
                    stats = form;
        }
        if (stats.empty()) {
            int count = 4;
            while (count > 1 && !fits(joined(brief, count, " | "), 0.0f))
                --count;
            stats = ui::elideEnd(joined(brief, count, " | "), room);
        }
        const float statsWidth = ImGui::CalcTextSize(stats.c_str()).x;

        // A message shows for a few seconds (the Messages window keeps it); then Edit Mode's hint
        // for the component type in use takes its place.
        const float messageWidth = room - statsWidth - gap;
        if (!shown.empty() && shown == statusLine_.message()) {
            // The kind first, in the message's colour: "Warning: ...", "Error: ...".
            const std::string text = std::string(messageKindName(statusLine_.kind())) + ": " + shown;
            const std::string fitted = ui::elideEnd(text, messageWidth);
            if (!fitted.empty()) {
                ImGui::TextColored(statusLine_.color(), "%s", fitted.c_str());
                if (ImGui::IsItemHovered())
                    ImGui::SetTooltip("%s\n(View > Messages keeps every message)", shown.c_str());
            }
        } else if (!shown.empty()) {
            const std::string fitted = ui::elideEnd(shown, messageWidth);
            if (!fitted.empty()) {
                ImGui::TextDisabled("%s", fitted.c_str());
                if (fitted != shown && ImGui::IsItemHovered())
                    ImGui::SetTooltip("%s", shown.c_str());
            }
        }

        ImGui::SameLine();
        ImGui::SetCursorPosX(std::max(ImGui::GetWindowWidth() - statsWidth - scaled(16.0f),
                                      ImGui::GetCursorPosX() + gap));
        ImGui::TextDisabled("%s", stats.c_str());
        if (stats != forms[0] && ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", joined(full, 5, "  |  ").c_str());
        ImGui::EndMenuBar();
    }
    ImGui::End();
}

} // namespace orva
