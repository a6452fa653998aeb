// The editor shell: construction, the order of work in a frame, the window title, the status bar
// and the dock layout.
//
// Index of this file:
// [SECTION] Life
// [SECTION] Title, shortcuts, layout toggle
// [SECTION] Frame
// [SECTION] Dock layout
// [SECTION] Panels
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
#include "editor/shortcut_label.h"
#include "editor/tools_panel.h"
#include "editor/ui_scale.h"
#include "editor/uv_editor.h"
#include "editor/viewport.h"
#include "io/file_utils.h"
#include "version.h"

namespace orva {

namespace {

// The dockable panels with their open flags, in drawing order.
struct PanelFlag {
    const char* name;
    bool PanelVisibility::*open;
};
constexpr PanelFlag kPanelFlags[] = {
    {ui::kOutlinerWindow, &PanelVisibility::outliner}, {ui::kPropertiesWindow, &PanelVisibility::properties},
    {ui::kToolsWindow, &PanelVisibility::tools},       {ui::kExplorerWindow, &PanelVisibility::explorer},
    {ui::kUvEditorWindow, &PanelVisibility::uvEditor},
};

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Life
//-----------------------------------------------------------------------------

Editor::Editor(AppServices services)
    : services_(std::move(services)), web_(services_.openUrl, services_.encodeQrCode) {
    registerCommands();
}

Editor::~Editor() { shutdown(); }

bool Editor::initialize(std::string* error) {
    gpuResourcesReleased_ = false;
    if (!renderer_.initialize(error))
        return false;
    // No splash without its artwork.
    if (!services_.loadBranding || !services_.loadBranding(branding_))
        splash_.done = true;

    viewport_ = std::make_unique<Viewport>(document_, renderer_, settings_);
    outliner_ = std::make_unique<Outliner>(document_);
    inspector_ = std::make_unique<Inspector>(document_, renderer_);
    uvEditor_ = std::make_unique<UvEditor>(document_, renderer_);
    uvEditor_->statusCallback = [this](const std::string& message) { status(message); };
    uvEditor_->layoutCallback = [this] { toggleUvLayout(); };
    inspector_->requestTexture = [this](int materialIndex) {
        flow_.pendingTextureIndex = materialIndex;
        showFileDialog(false, DialogTag::MaterialTexture);
    };
    inspector_->requestRelink = [this](int materialIndex) {
        flow_.pendingTextureIndex = materialIndex;
        showFileDialog(false, DialogTag::RelinkTexture);
    };

    // Every panel window is declared before the first ImGui frame reads "layout.ini": a saved
    // layout is only taken when it holds exactly these windows.
    dock_.bindWindow(ui::kViewportWindow, nullptr);
    for (const PanelFlag& p : kPanelFlags)
        dock_.bindWindow(p.name, &(panels_.*p.open));
    if (ImGuiContext* context = ImGui::GetCurrentContext())
        dock_.registerSettingsHandler(context);

    status(std::string("Welcome to ") + kAppName + " " + kAppVersion);
    // A broken preferences file leaves the defaults in place; the warning replaces the welcome.
    std::string warning;
    preferences_ = io::loadPreferences(services_.preferencesFile ? services_.preferencesFile() : std::string(), &warning);
    if (!warning.empty())
        status(warning);
    // The user's keys: an unknown command or a chord that is not read keeps the defaults, said once.
    std::string keyWarning;
    applyKeyBindings(commandRegistry_, preferences_.keyBindings, &keyWarning);
    if (!keyWarning.empty())
        status(keyWarning);
    return true;
}

void Editor::savePreferences() {
    const std::string path = services_.preferencesFile ? services_.preferencesFile() : std::string();
    if (path.empty())
        return;
    preferences_.keyBindings = keyBindingsOf(commandRegistry_);
    std::string error;
    if (!io::savePreferences(path, preferences_, &error))
        status("Preferences not saved: " + error);
}

void Editor::shutdown() {
    // A shutdown is the end of a confirmed quit: the session's copies and its lock go.
    endSession();
    if (gpuResourcesReleased_)
        return;
    gpuResourcesReleased_ = true;
    // Order: the panels (Viewport, Outliner, Inspector, UV Editor), which hold references to the
    // renderer, then the branding textures, then the renderer, all while the GL context is current.
    viewport_.reset();
    outliner_.reset();
    inspector_.reset();
    uvEditor_.reset();
    if (services_.releaseBranding)
        services_.releaseBranding(branding_);
    renderer_.shutdown();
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

std::string Editor::shortcut(const char* key) const { return shortcutLabel(key); }

void Editor::toggleUvLayout() {
    const bool wasOn = layout_.uvLayout;
    layout_.uvLayout = !layout_.uvLayout;
    layout_.reset = true;
    status(wasOn ? "Default layout" : "UV Editing layout: View > Reset Layout (or Small View) goes back");
}

//-----------------------------------------------------------------------------
// [SECTION] Frame
//-----------------------------------------------------------------------------

void Editor::frame() {
    processDialogResults();
    // A command picked in the command search last frame runs now that its window is closed.
    if (std::string why; !runPendingCommandSearch(commandSearch_, commandRegistry_, &why) && !why.empty())
        status(why);
    // Escape closes an open menu (of the menu bar, or a context menu) and does nothing else; modal
    // windows handle their own Escape.
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const bool menuOpen = !g.OpenPopupStack.empty() && g.OpenPopupStack.back().Window &&
                          !(g.OpenPopupStack.back().Window->Flags & ImGuiWindowFlags_Modal);
    if (menuOpen && ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
        ImGui::ClosePopupsExceptModals();
    } else if (!importJob_ && !keyRecordingActive(preferencesWindow_)) {
        // No shortcut changes the document while an import works on a copy of its scene, and while
        // the Preferences window records a key the chord pressed is that key, no command.
        handleShortcutOverlayKeys(shortcutOverlay_);
        handleShortcuts();
    }
    drawMenuBar();
    drawStatusBar();

    // The layout: the default one on a first start (or when the saved one was not usable), again
    // after View > Reset Layout and the UV Editing toggle.
    bool build = false;
    if (!layout_.initDone) {
        layout_.initDone = true;
        build = !dock_.hasWindow(ui::kUvEditorWindow) || !dock_.hasWindow(ui::kExplorerWindow);
    }
    if (build || layout_.reset || dock_.empty())
        setupDockLayout();
    // The panels share what the menu bar and the status bar leave of the window, this frame.
    const ImRect area = static_cast<ImGuiViewportP*>(ImGui::GetMainViewport())->GetBuildWorkRect();
    dock_.beginFrame(area.Min, area.GetSize());

    drawViewportPanel();
    drawDockedPanels();

    // A restored layout in which the UV Editor has its own node is the UV Editing layout.
    if (!layout_.uvLayoutDetected && dock_.hasWindow(ui::kUvEditorWindow) && dock_.hasWindow(ui::kOutlinerWindow)) {
        layout_.uvLayout = dock_.isSeparateUvNode();
        layout_.uvLayoutDetected = true;
    }
    dock_.endFrame();

    drawHelpWindows(help_, branding_);
    if (drawPreferencesWindow(preferencesWindow_, preferences_, commandRegistry_))
        savePreferences();
    drawArrayDialog(arrayDialog_, document_, statusLine_);
    document_.undoStack.memoryLimit = size_t(preferences_.undoMemoryLimitMiB) << 20;
    document_.backupCount = preferences_.backupCount;
    drawUndoHistoryWindow(undoHistoryWindow_, document_);
    web_.drawPhoneWindow();
    drawMessagesWindow(messagesWindow_, statusLine_, &panels_.messages);
    drawRecoveryWindow();
    drawShortcutOverlay(shortcutOverlay_, document_.state.mode);
    drawCommandSearch(commandSearch_, commandRegistry_);
    drawModals();
    drawImportProgress();
    drawSplash(splash_, branding_.splash);
    trackRecentFiles();
    tickAutosave();
}

//-----------------------------------------------------------------------------
// [SECTION] Dock layout
//-----------------------------------------------------------------------------

void Editor::setupDockLayout() {
    // Building opens all five panels and puts the Outliner in front of the UV Editor's tab.
    // Side panels wide enough for their labels at the interface's font size.
    dock_.buildDefault(layout_.uvLayout, ImGui::GetMainViewport()->WorkSize.x / ImGui::GetFontSize());
    layout_.reset = false;
    layout_.focusOutlinerFrames = 3;
}

//-----------------------------------------------------------------------------
// [SECTION] Panels
//-----------------------------------------------------------------------------

void Editor::drawViewportPanel() {
    ImGuiWindowFlags dockFlags = 0;
    if (!viewport_ || !dock_.placeWindow(ui::kViewportWindow, &dockFlags))
        return;
    viewport_->onStatus = [this](const std::string& message) { status(message); };
    viewport_->onPlay = [this] { commandBuildWeb(true); };
    viewport_->onLoopCut = [this](Edge edge, int cuts, float factor) {
        settings_.loopCutCount = cuts;
        commands_.loopCut(edge, cuts, factor);
    };
    viewport_->canAdjustLastOperation = [this] { return commands_.lastOperation().adjustable(document_); };
    viewport_->drawLastOperation = [this] { drawLastOperationControls(document_, commands_); };
    viewport_->draw(dockFlags);
}

// The docked panels other than the viewport, each with what it draws and changes.
void Editor::drawDockedPanels() {
    if (panels_.outliner) {
        ImGuiWindowFlags f = 0;
        if (dock_.placeWindow(ui::kOutlinerWindow, &f)) {
            if (layout_.focusOutlinerFrames > 0) {
                ImGui::SetNextWindowFocus();
                --layout_.focusOutlinerFrames;
            }
            if (outliner_)
                outliner_->draw(&panels_.outliner, f);
        }
    }
    if (panels_.properties) {
        ImGuiWindowFlags f = 0;
        if (dock_.placeWindow(ui::kPropertiesWindow, &f))
            if (inspector_)
                inspector_->draw(&panels_.properties, f);
    }
    if (panels_.tools) {
        ImGuiWindowFlags f = 0;
        if (dock_.placeWindow(ui::kToolsWindow, &f)) {
            ToolsPanelParts parts{document_, settings_,   commands_,
                                  web_,      statusLine_, [this](bool run) { commandBuildWeb(run); }};
            drawToolsPanel(&panels_.tools, f, parts);
        }
    }
    if (panels_.explorer) {
        ImGuiWindowFlags f = 0;
        if (dock_.placeWindow(ui::kExplorerWindow, &f))
            drawExplorer(&panels_.explorer, f, explorer_, project_, document_, statusLine_,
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
    if (panels_.uvEditor) {
        ImGuiWindowFlags f = 0;
        if (dock_.placeWindow(ui::kUvEditorWindow, &f) && uvEditor_) {
            uvEditor_->separateDock = layout_.uvLayout;
            uvEditor_->draw(&panels_.uvEditor, f);
        }
    }
}

// The view commands of the menus and shortcuts; the shortcuts act while the viewport's image was
// hovered in the last frame.
bool Editor::viewportHovered() const { return viewport_ && viewport_->hovered; }

void Editor::viewportFrameSelected() {
    if (viewport_)
        viewport_->frameSelected();
}

void Editor::viewportFrameAll() {
    if (viewport_)
        viewport_->frameAll();
}

void Editor::viewportSetView(float yawDegrees, float pitchDegrees) {
    if (viewport_)
        viewport_->setView(yawDegrees, pitchDegrees);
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
        char parts[5][64];
        if (editMode)
            std::snprintf(parts[0], sizeof(parts[0]), "Selected %zu verts", document_.selectedVertexCount());
        else
            std::snprintf(parts[0], sizeof(parts[0]), "Selected %zu", s.selection.ids.size());
        std::snprintf(parts[1], sizeof(parts[1]), "Objects %zu", s.scene.objects.size());
        std::snprintf(parts[2], sizeof(parts[2]), "Verts %zu", verts);
        std::snprintf(parts[3], sizeof(parts[3]), "Faces %zu", faces);
        std::snprintf(parts[4], sizeof(parts[4]), "Tris %zu", tris);
        auto joined = [&](int count) {
            std::string text = parts[0];
            for (int i = 1; i < count; ++i)
                text += std::string("  |  ") + parts[i];
            return text;
        };

        // The message and the totals share the rest of the bar. The totals keep their place on the
        // right and drop their last parts when the bar is narrow; the message is shortened to the
        // room between (its tooltip and the Messages window keep it whole).
        const ImGuiStyle& style = ImGui::GetStyle();
        const float gap = ui::em(1.5f);
        const float room = ImGui::GetContentRegionAvail().x - style.ItemSpacing.x;
        const std::string shown = statusBarMessage();
        const float messageRoom = shown.empty() ? 0.0f : ui::em(12.0f);
        int statsParts = 5;
        while (statsParts > 1 && ImGui::CalcTextSize(joined(statsParts).c_str()).x + gap + messageRoom > room)
            --statsParts;
        const std::string stats = ui::elideEnd(joined(statsParts), room);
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
        if (statsParts < 5 && ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", joined(5).c_str());
        ImGui::EndMenuBar();
    }
    ImGui::End();
}

} // namespace orva
