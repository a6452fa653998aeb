// The "Tools" panel: quick buttons for adding objects, the web game, the gizmo and snap settings,
// UV projections and the Edit Mode mesh tools. It calls the same commands as the menus and edits
// the editor settings.
//
// Index of this file:
// [SECTION] Layout helpers
// [SECTION] Add Object
// [SECTION] Game
// [SECTION] Transform
// [SECTION] UV Mapping
// [SECTION] Mesh Tools
// [SECTION] Modelling
// [SECTION] Adjust Last Operation
// [SECTION] Panel

#include "editor/tools_panel.h"
#include "editor/number_font.h"

#include <cfloat>
#include <cmath>
#include <string>

#include <imgui.h>

#include "document/document.h"
#include "editor/dock_layout.h"
#include "editor/document_commands.h"
#include "editor/editor_settings.h"
#include "editor/fit_widgets.h"
#include "editor/property_rows.h"
#include "editor/status_line.h"
#include "editor/web_game.h"
#include "scene/primitives.h"

namespace orva {

namespace {

#define ORVA_DEGREE "\xC2\xB0"

//-----------------------------------------------------------------------------
// [SECTION] Layout helpers
//-----------------------------------------------------------------------------

float fullWidth() { return ImGui::GetContentRegionAvail().x; }
float halfWidth() { return (ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) * 0.5f; }
float spacing() { return ImGui::GetStyle().ItemSpacing.x; }

// A button and its value share a row half and half when the label fits in half; else each takes
// the whole row. pairWidth gives the button's width; valueBeside places the value after it.
float pairWidth(const char* label) { return ui::buttonsPerRow(label, 2) == 2 ? halfWidth() : fullWidth(); }
void valueBeside(float buttonWidth) {
    if (buttonWidth < ImGui::GetContentRegionAvail().x - 0.5f) {
        ImGui::SameLine(0.0f, spacing());
        ImGui::SetNextItemWidth(buttonWidth);
    } else {
        ImGui::SetNextItemWidth(-FLT_MIN);
    }
}

// A labelled number: the label, then the field beside it or below it in a narrow panel.
void valueLabel(const char* label) { ui::propertyLabel(label, ui::kScalarFieldFonts); }

void tooltip(const char* text) {
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", text);
}

using ui::sectionHeader;

// A radio button that sets `value` to `choice` when clicked.
template <typename Enum> void radioChoice(const char* label, Enum& value, Enum choice) {
    if (ImGui::RadioButton(label, value == choice))
        value = choice;
}

//-----------------------------------------------------------------------------
// [SECTION] Add Object
//-----------------------------------------------------------------------------

// Two half-width buttons a row, or one when the panel is too narrow for the longest label.
void drawAddObjectSection(Document& document) {
    ui::ButtonRow row(2, {"Point Light", "Spawn Point", "Cylinder"});
    auto add = [&](const char* label) { return row.button(label); };
    const PrimitiveType primitives[] = {PrimitiveType::Cube, PrimitiveType::Plane, PrimitiveType::Sphere,
                                        PrimitiveType::Cylinder, PrimitiveType::Cone};
    for (PrimitiveType type : primitives)
        if (add(primitiveName(type)))
            document.addPrimitive(type);
    if (add("Camera"))
        document.addCamera();
    if (add("Point Light"))
        document.addLight(LightType::Point);
    if (add("Sun Light"))
        document.addLight(LightType::Directional);
    if (add("Spawn Point"))
        document.addSpawnPoint();
    tooltip("Where the first-person player starts in a built game");
}

//-----------------------------------------------------------------------------
// [SECTION] Game
//-----------------------------------------------------------------------------

// The running server's addresses: the local one, and the phone's as text and QR code.
void drawServerAddresses(WebGameController& web) {
    ImGui::TextDisabled("Running at:");
    ImGui::TextWrapped("%s", web.server().localUrl().c_str());
    const std::string lan = web.server().lanUrl();
    if (!lan.empty()) {
        ImGui::TextWrapped("Phone: %s", lan.c_str());
        // Up to 6 pixels a module at a 16-pixel font, fewer when the panel is narrow.
        const QrCode& code = web.lanQrCode();
        const int modulePixels =
            qrModulePixels(code.size, fullWidth(), 2, static_cast<int>(std::lround(ImGui::GetFontSize() * 0.375f)));
        qrCodeImage("##phoneqr", code, modulePixels);
        tooltip("Scan with a phone's camera to open the game");
    } else if (web.allowLan()) {
        // Served to the network, but this machine's address on it is not known.
        ImGui::TextDisabled("Phone: no network address found");
    }
}

void drawGameSection(WebGameController& web, StatusLine& status, const std::function<void(bool run)>& buildWeb) {
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.16f, 0.45f, 0.24f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.2f, 0.55f, 0.3f, 1.0f));
    const bool build = ImGui::Button("Build and Run (Web)", ImVec2(fullWidth(), 0.0f));
    ImGui::PopStyleColor(2);
    tooltip("Build the game and open it in the browser (F5)");
    if (build && buildWeb)
        buildWeb(true);
    // A running server is rebuilt and restarted so that its bind address follows the setting.
    if (ui::wrappingCheckbox("Allow phones on my network", &web.allowLan()) && web.server().running() && buildWeb)
        buildWeb(true);
    tooltip("Serve the game to other devices on your Wi-Fi so you can test touch controls on a phone.\n"
            "Only enable this on networks you trust.");
    if (!web.server().running())
        return;
    drawServerAddresses(web);
    ui::ButtonRow row(2, {"Open", "Stop Server"});
    if (row.button("Open"))
        web.openInBrowser(status);
    if (row.button("Stop Server"))
        web.stopServer(status);
}

// What the last build or package costs a player: the totals, the warnings in colour, and each file
// raw and compressed on demand.
void drawSizeReport(const WebGameController& web) {
    const game::SizeReport& report = web.lastReport();
    if (report.files.empty())
        return;
    if (!ImGui::TreeNode("Size Report"))
        return;
    ImGui::TextWrapped("%s", web.lastReportTarget().c_str());
    ImGui::Text("Download: %s", game::byteSizeText(report.download).c_str());
    ImGui::Text("Triangles: %zu, draw calls: %zu", report.triangles, report.drawCalls);
    ImGui::Text("Texture memory: %s", game::byteSizeText(report.textureMemory).c_str());
    for (const std::string& warning : report.warnings) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.72f, 0.3f, 1.0f));
        ImGui::TextWrapped("%s", warning.c_str());
        ImGui::PopStyleColor();
    }
    if (ImGui::BeginTable("##sizefiles", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
        ImGui::TableSetupColumn("File");
        ImGui::TableSetupColumn("Raw");
        ImGui::TableSetupColumn("Compressed");
        ImGui::TableHeadersRow();
        for (const game::SizeReportFile& file : report.files) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(file.path.c_str());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(game::byteSizeText(file.raw).c_str());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(game::byteSizeText(file.compressed).c_str());
        }
        ImGui::EndTable();
    }
    ImGui::TreePop();
}

//-----------------------------------------------------------------------------
// [SECTION] Transform
//-----------------------------------------------------------------------------

void drawTransformSection(EditorSettings& settings) {
    radioChoice("Move", settings.gizmoOperation, GizmoOperation::Move);
    ui::sameLineIfFits(ui::toggleWidthFor("Rotate"));
    radioChoice("Rotate", settings.gizmoOperation, GizmoOperation::Rotate);
    ui::sameLineIfFits(ui::toggleWidthFor("Scale"));
    radioChoice("Scale", settings.gizmoOperation, GizmoOperation::Scale);
    radioChoice("Global", settings.gizmoOrientation, GizmoOrientation::World);
    ui::sameLineIfFits(ui::toggleWidthFor("Local"));
    radioChoice("Local", settings.gizmoOrientation, GizmoOrientation::Local);
    ImGui::Checkbox("Snap", &settings.snap);
    // The steps keep their values while snapping is off; they are only greyed out.
    ImGui::BeginDisabled(!settings.snap);
    valueLabel("Move step");
    {
        NumberFontScope numbers;
        ImGui::DragFloat("##snapmove", &settings.snapMove, 0.01f, 0.001f, 100.0f, "%.3f m", ImGuiSliderFlags_AlwaysClamp);
    }
    valueLabel("Rotate step");
    {
        NumberFontScope numbers;
        ImGui::DragFloat("##snaprot", &settings.snapRotate, 0.5f, 0.1f, 180.0f, "%.1f" ORVA_DEGREE,
                         ImGuiSliderFlags_AlwaysClamp);
    }
    valueLabel("Scale step");
    {
        NumberFontScope numbers;
        ImGui::DragFloat("##snapscale", &settings.snapScale, 0.01f, 0.001f, 10.0f, "%.3f", ImGuiSliderFlags_AlwaysClamp);
    }
    ImGui::EndDisabled();
}

//-----------------------------------------------------------------------------
// [SECTION] UV Mapping
//-----------------------------------------------------------------------------

// How much of a row a button takes; buttons of one width share a row until it is full.
enum class ButtonWidth { Full = 1, Half = 2, Third = 3 };

struct UvButton {
    const char* label;
    ButtonWidth width;
    Document::UvOp op;
    const char* tooltip; // null for none
};

void drawUvMappingSection(const Document& document, EditorSettings& settings, DocumentCommands& commands) {
    const bool editMode = document.state.mode == InteractionMode::Edit;
    ImGui::TextDisabled(editMode ? "Selected faces (all if none)" : "Selected objects");
    using W = ButtonWidth;
    const UvButton buttons[] = {
        {"Box", W::Half, Document::UvOp::Box, "Project from 6 sides: good for walls, floors, crates, buildings"},
        {"Per Face", W::Half, Document::UvOp::ResetPerFace, "Every face shows the whole texture"},
        {"Top", W::Third, Document::UvOp::PlanarY, "Planar projection from above (Y)"},
        {"Front", W::Third, Document::UvOp::PlanarZ, "Planar projection from the front (Z)"},
        {"Side", W::Third, Document::UvOp::PlanarX, "Planar projection from the side (X)"},
        {"Cylinder##uv", W::Half, Document::UvOp::Cylinder, "Wrap around the Y axis: poles, bottles, trunks"},
        {"Sphere##uv", W::Half, Document::UvOp::Sphere, "Wrap around a sphere: balls, planets, heads"},
        {"Fit 0-1", W::Third, Document::UvOp::FitToUnit, "Scale the UVs so they fill the texture once"},
        {"Flip U", W::Third, Document::UvOp::FlipU, nullptr},
        {"Flip V", W::Third, Document::UvOp::FlipV, nullptr},
        {"Rotate 90" ORVA_DEGREE, W::Full, Document::UvOp::Rotate90, nullptr},
    };
    int inRow = 0;
    int rowOf = 0; // buttons a full row of the current width holds
    float width = 0.0f;
    for (const UvButton& b : buttons) {
        if (b.op == Document::UvOp::FitToUnit) {
            valueLabel("Tile size");
            {
                NumberFontScope numbers;
                ImGui::DragFloat("##uvtile", &settings.uvTileSize, 0.01f, 0.01f, 1000.0f, "%.2f m",
                                 ImGuiSliderFlags_AlwaysClamp);
            }
            tooltip("Size of one texture repeat for Box / Top / Front / Side projection");
            inRow = 0;
        }
        // Fewer buttons a row when the panel is too narrow for the label.
        const int perRow = ui::buttonsPerRow(b.label, int(b.width));
        if (inRow > 0 && inRow < rowOf && perRow == rowOf) {
            ImGui::SameLine(0.0f, spacing());
        } else {
            rowOf = perRow;
            inRow = 0;
            width = ui::shareOfRow(perRow);
        }
        ++inRow;
        if (ImGui::Button(b.label, ImVec2(width, 0.0f)))
            commands.applyUv(b.op, settings.uvTileSize);
        if (b.tooltip)
            tooltip(b.tooltip);
    }
    ui::hintText("Tiling / offset / rotation per material: Properties.");
}

//-----------------------------------------------------------------------------
// [SECTION] Mesh Tools
//-----------------------------------------------------------------------------

void drawModellingButtons(EditorSettings& settings, DocumentCommands& commands);

void drawMeshToolsSection(Document& document, EditorSettings& settings, DocumentCommands& commands) {
    const bool editMode = document.state.mode == InteractionMode::Edit;
    if (ImGui::Button(editMode ? "Exit Edit Mode (Tab)" : "Enter Edit Mode (Tab)", ImVec2(fullWidth(), 0.0f)))
        commands.toggleEditMode();
    if (!editMode)
        ui::hintText("Select a mesh and enter Edit Mode.");
    ImGui::BeginDisabled(!editMode);
    int type = int(document.state.componentType);
    bool changed = ImGui::RadioButton("Vertex", &type, int(ComponentType::Vertex));
    ui::sameLineIfFits(ui::toggleWidthFor("Edge"));
    changed |= ImGui::RadioButton("Edge", &type, int(ComponentType::Edge));
    ui::sameLineIfFits(ui::toggleWidthFor("Face"));
    changed |= ImGui::RadioButton("Face", &type, int(ComponentType::Face));
    if (changed && editMode)
        document.setComponentType(ComponentType(type));
    ui::ButtonRow selectRow(2, {"Select All", "Select None"});
    if (selectRow.button("Select All"))
        document.selectAllComponents(true);
    if (selectRow.button("Select None"))
        document.selectAllComponents(false);
    ImGui::Separator();
    float width = pairWidth("Extrude");
    if (ImGui::Button("Extrude", ImVec2(width, 0.0f)))
        commands.extrude(settings.extrudeDistance);
    valueBeside(width);
    {
        NumberFontScope numbers;
        ImGui::DragFloat("##extrude", &settings.extrudeDistance, 0.01f, -100.0f, 100.0f, "%.2f m",
                         ImGuiSliderFlags_AlwaysClamp);
    }
    if (ImGui::Button("Merge at Center", ImVec2(fullWidth(), 0.0f)))
        commands.mergeAtCenter();
    width = pairWidth("Merge by Dist.");
    if (ImGui::Button("Merge by Dist.", ImVec2(width, 0.0f)))
        commands.mergeByDistance(settings.mergeDistance);
    tooltip("Merge selected vertices closer than the given distance");
    valueBeside(width);
    {
        NumberFontScope numbers;
        ImGui::DragFloat("##mergedist", &settings.mergeDistance, 0.0005f, 0.0f, 10.0f, "%.4f m",
                         ImGuiSliderFlags_AlwaysClamp);
    }
    ui::ButtonRow edgeRow(2, {"Split Edges", "Flip Normals"});
    if (edgeRow.button("Split Edges"))
        commands.splitEdges();
    if (edgeRow.button("Flip Normals"))
        commands.flipNormals();
    if (ImGui::Button("Delete Selected", ImVec2(fullWidth(), 0.0f)))
        commands.deleteSelection();
    ImGui::Separator();
    drawModellingButtons(settings, commands);
    ImGui::EndDisabled();
}

// [SECTION] Modelling

// A button with its main value beside it at half width (below it when the label needs more).
bool buttonWithValue(const char* label, const char* valueId, float* value, float speed, float lo, float hi,
                     const char* format) {
    const float width = pairWidth(label);
    const bool clicked = ImGui::Button(label, ImVec2(width, 0.0f));
    valueBeside(width);
    NumberFontScope numbers;
    ImGui::DragFloat(valueId, value, speed, lo, hi, format, ImGuiSliderFlags_AlwaysClamp);
    return clicked;
}

bool buttonWithCount(const char* label, const char* valueId, int* value, int lo, int hi) {
    const float width = pairWidth(label);
    const bool clicked = ImGui::Button(label, ImVec2(width, 0.0f));
    valueBeside(width);
    NumberFontScope numbers;
    ImGui::SliderInt(valueId, value, lo, hi, "%d", ImGuiSliderFlags_AlwaysClamp);
    return clicked;
}

void drawModellingButtons(EditorSettings& settings, DocumentCommands& commands) {
    if (buttonWithCount("Loop Cut", "##loopcuts", &settings.loopCutCount, 1, 32))
        commands.loopCutSelected(settings.loopCutCount);
    tooltip("Ctrl+R over an edge cuts across its ring of quads; the button cuts through the selected edge");
    if (buttonWithValue("Inset", "##insetthickness", &settings.insetThickness, 0.005f, 0.001f, 100.0f, "%.3f m"))
        commands.insetFaces(settings.insetThickness, settings.insetDepth, settings.insetIndividual);
    if (buttonWithValue("Bevel", "##bevelwidth", &settings.bevelWidth, 0.005f, 0.001f, 100.0f, "%.3f m"))
        commands.bevelEdges(settings.bevelWidth, settings.bevelSegments);
    if (buttonWithCount("Subdivide", "##subdivcuts", &settings.subdivideCuts, 1, 16))
        commands.subdivideFaces(settings.subdivideCuts);
    ui::ButtonRow row(3, {"Bridge", "Fill", "Dissolve"});
    if (row.button("Bridge"))
        commands.bridgeEdgeLoops();
    tooltip("Join two selected edge loops with a band of quads");
    if (row.button("Fill"))
        commands.fillFaces();
    if (row.button("Dissolve"))
        commands.dissolve();
}

// [SECTION] Adjust Last Operation

// The parameters of the last Extrude, Loop Cut, Inset, Bevel, Subdivide or Merge by Distance; a
// change re-runs it from the state before it, in place of its undo step.
void drawLastOperationSection(Document& document, DocumentCommands& commands) {
    if (!drawLastOperationControls(document, commands))
        ui::hintText("Run Extrude, Loop Cut, Inset, Bevel, Subdivide or Merge by Distance to adjust it here.");
}

} // namespace

bool drawLastOperationControls(Document& document, DocumentCommands& commands) {
    LastOperation& last = commands.lastOperation();
    if (!last.adjustable(document))
        return false;
    ImGui::TextUnformatted(adjustableLabel(last.op));
    AdjustableParams p = last.params;
    bool changed = false;
    switch (last.op) {
    case AdjustableOp::Extrude:
        changed |= ImGui::DragFloat("Distance##lastop", &p.distance, 0.01f, -100.0f, 100.0f, "%.2f m");
        break;
    case AdjustableOp::MergeByDistance:
        changed |= ImGui::DragFloat("Distance##lastop", &p.distance, 0.0005f, 0.0f, 10.0f, "%.4f m");
        break;
    case AdjustableOp::LoopCut:
        changed |= ImGui::SliderInt("Cuts##lastop", &p.cuts, 1, 32, "%d", ImGuiSliderFlags_AlwaysClamp);
        changed |= ImGui::SliderFloat("Slide##lastop", &p.factor, -1.0f, 1.0f, "%.2f", ImGuiSliderFlags_AlwaysClamp);
        break;
    case AdjustableOp::Inset:
        changed |= ImGui::DragFloat("Thickness##lastop", &p.thickness, 0.005f, 0.001f, 100.0f, "%.3f m",
                                    ImGuiSliderFlags_AlwaysClamp);
        changed |= ImGui::DragFloat("Depth##lastop", &p.depth, 0.005f, -100.0f, 100.0f, "%.3f m");
        changed |= ImGui::Checkbox("Individual##lastop", &p.individual);
        break;
    case AdjustableOp::Bevel:
        changed |=
            ImGui::DragFloat("Width##lastop", &p.width, 0.005f, 0.001f, 100.0f, "%.3f m", ImGuiSliderFlags_AlwaysClamp);
        changed |= ImGui::SliderInt("Segments##lastop", &p.segments, 1, 8, "%d", ImGuiSliderFlags_AlwaysClamp);
        break;
    case AdjustableOp::Subdivide:
        changed |= ImGui::SliderInt("Cuts##lastop", &p.cuts, 1, 16, "%d", ImGuiSliderFlags_AlwaysClamp);
        break;
    case AdjustableOp::None:
        break;
    }
    if (changed)
        commands.adjustLastOperation(p);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Panel
//-----------------------------------------------------------------------------

void drawToolsPanel(bool* open, ImGuiWindowFlags dockFlags, ToolsPanelParts& parts) {
    if (!ImGui::Begin(ui::kToolsWindow, open, dockFlags)) {
        ImGui::End();
        return;
    }
    if (sectionHeader("Add Object"))
        drawAddObjectSection(parts.document);
    if (sectionHeader("Game")) {
        drawGameSection(parts.web, parts.status, parts.buildWeb);
        drawSizeReport(parts.web);
    }
    if (sectionHeader("Transform"))
        drawTransformSection(parts.settings);
    if (sectionHeader("UV Mapping"))
        drawUvMappingSection(parts.document, parts.settings, parts.commands);
    if (sectionHeader("Mesh Tools"))
        drawMeshToolsSection(parts.document, parts.settings, parts.commands);
    if (sectionHeader("Adjust Last Operation"))
        drawLastOperationSection(parts.document, parts.commands);
    ImGui::End();
}

} // namespace orva
