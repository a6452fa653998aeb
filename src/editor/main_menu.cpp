// The main menu bar: File, Scene, Edit, Object, Mesh, View, Tools, Game and Help. Every item leads
// into the same commands as the shortcuts; labels of chords with the primary modifier come from
// Editor::shortcut.
//
// Index of this file:
// [SECTION] Menu bar
// [SECTION] File and Scene
// [SECTION] Edit and Object
// [SECTION] Mesh and UV mapping
// [SECTION] View and Tools
// [SECTION] Game and Help

#include "editor/editor.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "editor/ui_scale.h"
#include "editor/window_fit.h"
#include "io/file_utils.h"
#include "version.h"

namespace orva {

namespace {

bool objectMode(const Document& d) { return d.state.mode == InteractionMode::Object; }
bool editMode(const Document& d) { return d.state.mode == InteractionMode::Edit; }
bool hasSelection(const Document& d) { return !d.state.selection.ids.empty(); }

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Menu bar
//-----------------------------------------------------------------------------

void Editor::drawMenuBar() {
    if (!ImGui::BeginMainMenuBar())
        return;
    drawMenuBarIcon();
    // Each menu is at most as tall as the screen; a longer one scrolls.
    for (void (Editor::*menu)() :
         {&Editor::drawFileMenu, &Editor::drawSceneMenu, &Editor::drawEditMenu, &Editor::drawSelectMenu,
          &Editor::drawObjectMenu, &Editor::drawMeshMenu, &Editor::drawViewMenu, &Editor::drawToolsMenu,
          &Editor::drawGameMenu, &Editor::drawHelpMenu}) {
        ui::limitNextWindowToScreen();
        (this->*menu)();
    }
    ImGui::EndMainMenuBar();
}

// The application icon opens the bar, when its texture exists; a click shows the About window.
void Editor::drawMenuBarIcon() {
    if (!panels_.branding.icon.texture)
        return;
    const float frameHeight = ImGui::GetFrameHeight();
    const float side = frameHeight - 4.0f;
    const float y = ImGui::GetCursorPosY();
    ImGui::SetCursorPosY(y + (frameHeight - side) * 0.5f);
    ImGui::Image(ImTextureRef(ImTextureID(panels_.branding.icon.texture)), ImVec2(side, side), ImVec2(0.0f, 0.0f),
                 ImVec2(1.0f, 1.0f));
    if (ImGui::IsItemClicked())
        windows_.help.showAbout = true;
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_DelayShort))
        ImGui::SetTooltip("%s %s", kAppName, kAppVersion);
    ImGui::SetCursorPosY(y);
    ImGui::SameLine(0.0f, scaled(8.0f));
}

//-----------------------------------------------------------------------------
// [SECTION] File and Scene
//-----------------------------------------------------------------------------

void Editor::drawFileMenu() {
    if (!ImGui::BeginMenu("File"))
        return;
    const bool idle = dialogIdle();
    if (ImGui::MenuItem("New Project...", shortcut("N").c_str(), false, idle))
        commandNewProject();
    if (ImGui::MenuItem("New Project from Template...", nullptr, false, idle))
        commandNewProjectFromTemplate();
    if (ImGui::MenuItem("Open Project...", shortcut("O").c_str(), false, idle))
        commandOpenProject();
    if (ImGui::MenuItem("Open...", nullptr, false, idle))
        commandOpen();
    drawOpenRecentMenu();
    if (ImGui::MenuItem("Recover Auto-Save...", nullptr, false, idle))
        commandRecoverAutosave();
    ImGui::Separator();
    if (ImGui::MenuItem("Save", shortcut("S").c_str(), false, idle))
        commandSave();
    // Inside a project Save Scene As adds the copy to the project under a new name.
    if (ImGui::MenuItem("Save Scene As...", shortcut("Shift+S").c_str(), false, idle))
        commandSaveAs(PendingAction::None);
    ImGui::Separator();
    if (ImGui::BeginMenu("Import", idle)) {
        // Short labels: a submenu too wide for the room beside its menu would open over it.
        if (ImGui::MenuItem("3D Model..."))
            showFileDialog(false, DialogTag::ImportModel);
        ImGui::SetItemTooltip("glTF, GLB, FBX, OBJ, DAE, PLY, STL or 3DS");
        if (ImGui::MenuItem("FBX (.fbx)..."))
            showFileDialog(false, DialogTag::ImportFbx);
        if (ImGui::MenuItem("Wavefront OBJ (.obj)..."))
            showFileDialog(false, DialogTag::ImportObj);
        ImGui::Separator();
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetFontSize() * 14.0f);
        ImGui::TextDisabled("Tip: drag & drop 3D model files onto the window");
        ImGui::PopTextWrapPos();
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Export", idle)) {
        const bool selected = hasSelection(document_);
        if (ImGui::BeginMenu("OBJ (.obj)")) {
            if (ImGui::MenuItem("Entire Scene..."))
                commandExport(DialogTag::ExportObjScene);
            if (ImGui::MenuItem("Selected Objects...", nullptr, false, selected))
                commandExport(DialogTag::ExportObjSelected);
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("glTF Binary (.glb)")) {
            if (ImGui::MenuItem("Entire Scene..."))
                commandExport(DialogTag::ExportGlbScene);
            if (ImGui::MenuItem("Selected Objects...", nullptr, false, selected))
                commandExport(DialogTag::ExportGlbSelected);
            ImGui::Separator();
            ImGui::MenuItem("Compress", nullptr, &settings_.compressGlbExport);
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("Smaller files with meshopt compression (EXT_meshopt_compression);\n"
                                  "the program reading them must support it.");
            ImGui::EndMenu();
        }
        ImGui::EndMenu();
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Exit", shortcut("Q").c_str()))
        requestQuit();
    ImGui::EndMenu();
}

void Editor::drawSceneMenu() {
    if (!ImGui::BeginMenu("Scene"))
        return;
    if (ImGui::MenuItem("New Scene...", nullptr, false, dialogIdle()))
        commandNewScene();
    // The open scene's file operations, inside a project.
    const bool inProject = project_.isOpen() && !document_.path.empty();
    if (ImGui::MenuItem("Save Scene As...", nullptr, false, inProject && dialogIdle()))
        commandSaveAs(PendingAction::None);
    if (ImGui::MenuItem("Duplicate Scene...", nullptr, false, inProject))
        commandDuplicateScene(document_.path);
    if (ImGui::MenuItem("Rename Scene...", nullptr, false, inProject))
        commandRenameScene(document_.path);
    if (ImGui::MenuItem("Delete Scene...", nullptr, false, inProject && project_.scenes.size() > 1))
        commandDeleteScene(document_.path);
    ImGui::Separator();
    // The scenes of the open project; the current one is ticked and choosing it does nothing.
    const std::vector<std::string> scenes = project_.scenes; // a switch may change the project
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string path = io::pathToUtf8(io::pathFromUtf8(project_.root) / io::pathFromUtf8(scenes[i]));
        const bool current = path == document_.path;
        ImGui::PushID(int(i));
        if (ImGui::MenuItem(io::fileStem(scenes[i]).c_str(), nullptr, current, dialogIdle()) && !current) {
            flow_.pendingPath = path;
            askFor(PendingAction::SwitchScene);
        }
        ImGui::PopID();
    }
    ImGui::EndMenu();
}

//-----------------------------------------------------------------------------
// [SECTION] Edit and Object
//-----------------------------------------------------------------------------

void Editor::drawEditMenu() {
    if (!ImGui::BeginMenu("Edit"))
        return;
    const UndoStack& undo = document_.undoStack;
    const std::string undoLabel = undo.undoLabel().empty() ? "Undo" : "Undo " + undo.undoLabel();
    const std::string redoLabel = undo.redoLabel().empty() ? "Redo" : "Redo " + undo.redoLabel();
    if (ImGui::MenuItem(undoLabel.c_str(), shortcut("Z").c_str(), false, !undo.undoEntries.empty()))
        document_.undo();
    if (ImGui::MenuItem(redoLabel.c_str(), shortcut("Shift+Z").c_str(), false, !undo.redoEntries.empty()))
        document_.redo();
    if (ImGui::MenuItem("Undo History..."))
        windows_.undoHistory.open = true;
    ImGui::Separator();
    if (ImGui::MenuItem("Select All", "A"))
        commands_.selectAll(true);
    if (ImGui::MenuItem("Deselect All", "Alt+A"))
        commands_.selectAll(false);
    if (ImGui::MenuItem("Invert Selection", shortcut("I").c_str(), false, editMode(document_)))
        document_.invertComponentSelection();
    ImGui::Separator();
    if (ImGui::MenuItem("Duplicate", "Shift+D", false, objectMode(document_) && hasSelection(document_)))
        commands_.duplicateSelection();
    if (ImGui::MenuItem("Delete", "X / Del"))
        commandDelete();
    ImGui::Separator();
    if (ImGui::MenuItem("Preferences..."))
        prefs_.window.open = true;
    ImGui::EndMenu();
}

// Edit Mode selection by topology; the loop and ring items act on the selected edges (Alt+click and
// Ctrl+Alt+click in the viewport pick the edge under the mouse instead).
void Editor::drawSelectMenu() {
    if (!ImGui::BeginMenu("Select"))
        return;
    ImGui::BeginDisabled(!editMode(document_));
    if (ImGui::MenuItem("Edge Loops", "Alt+click"))
        commands_.selectLoops(false);
    if (ImGui::MenuItem("Edge Rings", "Ctrl+Alt+click"))
        commands_.selectLoops(true);
    if (ImGui::MenuItem("Linked", "Ctrl+L"))
        commands_.selectLinked();
    ImGui::Separator();
    if (ImGui::MenuItem("Grow Selection", "Ctrl+Numpad +"))
        commands_.growSelection(true);
    if (ImGui::MenuItem("Shrink Selection", "Ctrl+Numpad -"))
        commands_.growSelection(false);
    ImGui::EndDisabled();
    ImGui::EndMenu();
}

void Editor::drawEditModeToggleItem() {
    const bool edit = editMode(document_);
    if (ImGui::MenuItem(edit ? "Exit Edit Mode" : "Enter Edit Mode", "Tab", false,
                        edit || document_.canEnterEditMode()))
        commandToggleEditMode();
}

void Editor::drawObjectMenu() {
    if (!ImGui::BeginMenu("Object"))
        return;
    const bool usable = objectMode(document_) && hasSelection(document_);
    if (ImGui::BeginMenu("Add")) {
        if (ImGui::BeginMenu("Mesh")) {
            for (PrimitiveType type : {PrimitiveType::Cube, PrimitiveType::Plane, PrimitiveType::Sphere,
                                       PrimitiveType::Cylinder, PrimitiveType::Cone})
                if (ImGui::MenuItem(primitiveName(type)))
                    document_.addPrimitive(type);
            ImGui::EndMenu();
        }
        if (ImGui::MenuItem("Camera"))
            document_.addCamera();
        if (ImGui::MenuItem("Spawn Point"))
            document_.addSpawnPoint();
        if (ImGui::BeginMenu("Light")) {
            for (LightType type : {LightType::Point, LightType::Directional, LightType::Spot})
                if (ImGui::MenuItem(lightTypeName(type)))
                    document_.addLight(type);
            ImGui::EndMenu();
        }
        ImGui::EndMenu();
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Duplicate", "Shift+D", false, usable))
        commands_.duplicateSelection();
    if (ImGui::MenuItem("Delete", "X / Del", false, usable))
        commandDelete();
    if (ImGui::MenuItem("Array...", nullptr, false, usable))
        windows_.array.requestOpen = true;
    ImGui::Separator();
    if (ImGui::BeginMenu("Parent", usable)) {
        // Copies: each call takes a checkpoint, and the selection must not move under the loop.
        const std::vector<uint32_t> ids = document_.state.selection.ids;
        const uint32_t active = document_.state.selection.active;
        if (ImGui::MenuItem("Set Parent to Active", nullptr, false, ids.size() >= 2)) {
            int parented = 0;
            for (uint32_t id : ids)
                if (id != active && document_.setParent(id, active))
                    ++parented;
            status("Parented " + std::to_string(parented) + " object(s)");
        }
        if (ImGui::MenuItem("Clear Parent"))
            for (uint32_t id : ids)
                document_.setParent(id, kInvalidObject);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Clear Transform", usable)) {
        enum class TransformPart { Location, Rotation, Scale };
        std::optional<TransformPart> clear;
        if (ImGui::MenuItem("Location"))
            clear = TransformPart::Location;
        if (ImGui::MenuItem("Rotation"))
            clear = TransformPart::Rotation;
        if (ImGui::MenuItem("Scale"))
            clear = TransformPart::Scale;
        if (clear) {
            const TransformPart part = *clear;
            document_.checkpoint(part == TransformPart::Location   ? "Clear Location"
                                 : part == TransformPart::Rotation ? "Clear Rotation"
                                                                   : "Clear Scale");
            for (uint32_t id : document_.state.selection.ids) {
                SceneObject* object = document_.state.scene.find(id);
                if (!object)
                    continue;
                if (part == TransformPart::Location)
                    object->transform.position = glm::vec3(0.0f);
                else if (part == TransformPart::Rotation)
                    object->transform.rotationEulerDeg = glm::vec3(0.0f);
                else
                    object->transform.scale = glm::vec3(1.0f);
            }
        }
        ImGui::EndMenu();
    }
    ImGui::Separator();
    if (ImGui::MenuItem("Shade Smooth", nullptr, false, hasSelection(document_)))
        document_.setShading(true);
    if (ImGui::MenuItem("Shade Flat", nullptr, false, hasSelection(document_)))
        document_.setShading(false);
    ImGui::Separator();
    drawEditModeToggleItem();
    ImGui::EndMenu();
}

//-----------------------------------------------------------------------------
// [SECTION] Mesh and UV mapping
//-----------------------------------------------------------------------------

void Editor::drawMeshMenu() {
    if (!ImGui::BeginMenu("Mesh"))
        return;
    drawEditModeToggleItem();
    if (ImGui::BeginMenu("UV Mapping")) {
        drawUvMenuItems();
        ImGui::EndMenu();
    }
    const bool edit = editMode(document_);
    if (!edit)
        ImGui::TextDisabled("Enter Edit Mode to use mesh tools.");
    ImGui::BeginDisabled(!edit);
    ImGui::Separator();
    const ComponentType current = document_.state.componentType;
    struct TypeItem {
        const char* label;
        const char* key;
        ComponentType type;
    };
    static constexpr TypeItem kTypes[] = {{"Vertex Select", "1", ComponentType::Vertex},
                                          {"Edge Select", "2", ComponentType::Edge},
                                          {"Face Select", "3", ComponentType::Face}};
    for (const TypeItem& t : kTypes)
        if (ImGui::MenuItem(t.label, t.key, current == t.type))
            document_.setComponentType(t.type);
    ImGui::Separator();
    if (ImGui::MenuItem("Extrude", "E"))
        commands_.extrude(settings_.extrudeDistance);
    if (ImGui::MenuItem("Split Edges"))
        commands_.splitEdges();
    if (ImGui::BeginMenu("Merge")) {
        if (ImGui::MenuItem("At Center", "M"))
            commands_.mergeAtCenter();
        if (ImGui::MenuItem("By Distance"))
            commands_.mergeByDistance(settings_.mergeDistance);
        ImGui::EndMenu();
    }
    if (ImGui::MenuItem("Flip Normals"))
        commands_.flipNormals();
    ImGui::Separator();
    if (ImGui::MenuItem("Loop Cut", "Ctrl+R"))
        commands_.loopCutSelected(settings_.loopCutCount);
    if (ImGui::MenuItem("Inset Faces", "I"))
        commands_.insetFaces(settings_.insetThickness, settings_.insetDepth, settings_.insetIndividual);
    if (ImGui::MenuItem("Bevel Edges", "Ctrl+B"))
        commands_.bevelEdges(settings_.bevelWidth, settings_.bevelSegments);
    if (ImGui::MenuItem("Subdivide"))
        commands_.subdivideFaces(settings_.subdivideCuts);
    if (ImGui::MenuItem("Bridge Edge Loops"))
        commands_.bridgeEdgeLoops();
    if (ImGui::MenuItem("Fill", "F"))
        commands_.fillFaces();
    if (ImGui::MenuItem("Dissolve", "Ctrl+X"))
        commands_.dissolve();
    ImGui::Separator();
    static constexpr const char* kDeleteLabels[] = {"Delete Vertices", "Delete Edges", "Delete Faces"};
    const int typeIndex = std::clamp(int(current), 0, 2);
    if (ImGui::MenuItem(kDeleteLabels[typeIndex], "X / Del"))
        commandDelete();
    ImGui::Separator();
    if (ImGui::MenuItem("Shade Smooth"))
        document_.setShading(true);
    if (ImGui::MenuItem("Shade Flat"))
        document_.setShading(false);
    ImGui::EndDisabled();
    ImGui::EndMenu();
}

void Editor::drawUvMenuItems() {
    using Op = Document::UvOp;
    struct UvItem {
        const char* label;
        Op op;
    };
    // In menu order; the projections first, then the adjustments of existing UVs.
    static constexpr UvItem kItems[] = {
        {"Box Projection", Op::Box},
        {"Planar: Top (Y)", Op::PlanarY},
        {"Planar: Front (Z)", Op::PlanarZ},
        {"Planar: Side (X)", Op::PlanarX},
        {"Cylinder Projection", Op::Cylinder},
        {"Sphere Projection", Op::Sphere},
        {"Reset: Whole Texture per Face", Op::ResetPerFace},
        {nullptr, Op::Box},
        {"Fit to 0-1", Op::FitToUnit},
        {"Flip U", Op::FlipU},
        {"Flip V", Op::FlipV},
        {"Rotate 90\xc2\xb0", Op::Rotate90},
    };
    for (const UvItem& item : kItems) {
        if (!item.label) {
            ImGui::Separator();
            continue;
        }
        if (ImGui::MenuItem(item.label))
            commands_.applyUv(item.op, settings_.uvTileSize);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] View and Tools
//-----------------------------------------------------------------------------

void Editor::drawViewMenu() {
    if (!ImGui::BeginMenu("View"))
        return;
    if (ImGui::MenuItem("Frame Selected", "F"))
        viewportFrameSelected();
    if (ImGui::MenuItem("Frame All", "Home"))
        viewportFrameAll();
    if (ImGui::BeginMenu("Viewpoint")) {
        struct View {
            const char* label;
            std::string shortcut;
            float yaw, pitch;
        };
        const View views[] = {
            {"Front", "Numpad 1", 0.0f, 0.0f},  {"Back", shortcut("Numpad 1"), 180.0f, 0.0f},
            {"Right", "Numpad 3", 90.0f, 0.0f}, {"Left", shortcut("Numpad 3"), -90.0f, 0.0f},
            {"Top", "Numpad 7", 0.0f, 89.5f},   {"Bottom", shortcut("Numpad 7"), 0.0f, -89.5f},
        };
        for (const View& v : views)
            if (ImGui::MenuItem(v.label, v.shortcut.c_str()))
                viewportSetView(v.yaw, v.pitch);
        ImGui::EndMenu();
    }
    ImGui::MenuItem("Orthographic", "Numpad 5", &document_.camera.orthographic);
    ImGui::Separator();
    ImGui::MenuItem("Grid", nullptr, &settings_.showGrid);
    ImGui::MenuItem("Wireframe Overlay", "Z", &settings_.showWireframe);
    ImGui::MenuItem("X-Ray", "Alt+Z", &settings_.xray);
    ImGui::Separator();
    ImGui::MenuItem(ui::kOutlinerWindow, nullptr, &dock_.panels.outliner);
    ImGui::MenuItem(ui::kPropertiesWindow, nullptr, &dock_.panels.properties);
    ImGui::MenuItem(ui::kToolsWindow, nullptr, &dock_.panels.tools);
    ImGui::MenuItem(ui::kUvEditorWindow, nullptr, &dock_.panels.uvEditor);
    ImGui::MenuItem(ui::kExplorerWindow, nullptr, &dock_.panels.explorer);
    ImGui::MenuItem("Messages", nullptr, &dock_.panels.messages);
    if (ImGui::MenuItem("UV Editing Layout", nullptr, dock_.layout.uvLayout))
        toggleUvLayout();
    if (ImGui::MenuItem("Reset Layout")) {
        dock_.layout.uvLayout = false;
        dock_.layout.reset = true;
    }
    ImGui::EndMenu();
}

void Editor::drawToolsMenu() {
    if (!ImGui::BeginMenu("Tools"))
        return;
    if (ImGui::MenuItem("Move", "G", settings_.gizmoOperation == GizmoOperation::Move))
        settings_.gizmoOperation = GizmoOperation::Move;
    if (ImGui::MenuItem("Rotate", "R", settings_.gizmoOperation == GizmoOperation::Rotate))
        settings_.gizmoOperation = GizmoOperation::Rotate;
    if (ImGui::MenuItem("Scale", "S", settings_.gizmoOperation == GizmoOperation::Scale))
        settings_.gizmoOperation = GizmoOperation::Scale;
    ImGui::Separator();
    if (ImGui::MenuItem("Global Orientation", nullptr, settings_.gizmoOrientation == GizmoOrientation::World))
        settings_.gizmoOrientation = GizmoOrientation::World;
    if (ImGui::MenuItem("Local Orientation", nullptr, settings_.gizmoOrientation == GizmoOrientation::Local))
        settings_.gizmoOrientation = GizmoOrientation::Local;
    // The same choice as the viewport toolbar's pivot menu.
    if (ImGui::BeginMenu("Pivot")) {
        if (ImGui::MenuItem("Median Point", nullptr, settings_.pivotPoint == PivotPoint::MedianPoint))
            settings_.pivotPoint = PivotPoint::MedianPoint;
        if (ImGui::MenuItem("Individual Origins", nullptr, settings_.pivotPoint == PivotPoint::IndividualOrigins))
            settings_.pivotPoint = PivotPoint::IndividualOrigins;
        ImGui::EndMenu();
    }
    ImGui::MenuItem("Snap", nullptr, &settings_.snap);
    if (ImGui::BeginMenu("Snap To")) {
        for (SnapTarget target : {SnapTarget::Grid, SnapTarget::Vertex, SnapTarget::EdgeMidpoint, SnapTarget::FaceCentre})
            if (ImGui::MenuItem(snapTargetLabel(target), nullptr, settings_.snapTarget == target))
                settings_.snapTarget = target;
        ImGui::EndMenu();
    }
    ImGui::Separator();
    ImGui::MenuItem("Tool Settings Panel", nullptr, &dock_.panels.tools);
    ImGui::EndMenu();
}

//-----------------------------------------------------------------------------
// [SECTION] Game and Help
//-----------------------------------------------------------------------------

namespace {

// Compression and texture limits for every build and package.
void drawWebBuildOptionsMenu(game::WebBuildOptions& options) {
    if (!ImGui::BeginMenu("Web Build Options"))
        return;
    ImGui::MenuItem("Compress Scene", nullptr, &options.compress);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Meshopt-compressed meshes, textures limited and opaque ones as JPEG");
    ImGui::BeginDisabled(!options.compress);
    static const int kSizes[] = {512, 1024, 2048, 4096, 8192};
    if (ImGui::BeginMenu("Maximum Texture Size")) {
        for (const int size : kSizes)
            if (ImGui::MenuItem(std::to_string(size).c_str(), nullptr, options.maxTextureSize == size))
                options.maxTextureSize = size;
        ImGui::EndMenu();
    }
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 8.0f);
    ImGui::SliderInt("JPEG Quality", &options.jpegQuality, 50, 100);
    ImGui::EndDisabled();
    ImGui::EndMenu();
}

} // namespace

void Editor::drawGameMenu() {
    if (!ImGui::BeginMenu("Game"))
        return;
    if (ImGui::MenuItem("Build and Run (Web)", "F5"))
        commandBuildWeb(true);
    if (ImGui::MenuItem("Build Only (Web)"))
        commandBuildWeb(false);
    if (ImGui::MenuItem("Export Web Package...", nullptr, false, dialogIdle()))
        commandExportWebPackage(false);
    if (ImGui::MenuItem("Export Single HTML File...", nullptr, false, dialogIdle()))
        commandExportWebPackage(true);
    drawWebBuildOptionsMenu(web_.buildOptions());
    ImGui::Separator();
    const bool running = web_.server().running();
    if (ImGui::MenuItem("Open Game in Browser", nullptr, false, running))
        web_.openInBrowser(statusLine_);
    if (ImGui::MenuItem("Stop Game Server", nullptr, false, running))
        web_.stopServer(statusLine_);
    // A running server is rebuilt and restarted with the new setting.
    if (ImGui::MenuItem("Allow Phones on My Network", nullptr, &web_.allowLan()) && web_.server().running())
        commandBuildWeb(true);
    ImGui::Separator();
    if (ImGui::MenuItem("Game Settings..."))
        windows_.gameSettings.openRequested = true;
    if (ImGui::MenuItem("Add Spawn Point"))
        document_.addSpawnPoint();
    ImGui::Separator();
    ImGui::TextDisabled("Target: Web (three.js), first-person player");
    ImGui::EndMenu();
}

void Editor::drawHelpMenu() {
    if (!ImGui::BeginMenu("Help"))
        return;
    if (ImGui::MenuItem("Keyboard & Mouse Controls"))
        windows_.help.showControls = true;
    ImGui::Separator();
    if (ImGui::MenuItem((std::string("About ") + kAppName).c_str()))
        windows_.help.showAbout = true;
    ImGui::EndMenu();
}

} // namespace orva
