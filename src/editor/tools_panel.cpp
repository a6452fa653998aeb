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

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include <imgui.h>

#include "document/document.h"
#include "editor/commands/command_widgets.h"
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

// A checkbox for a toggle command whose label wraps in a narrow panel.
void commandWrappingCheckbox(CommandRegistry& table, const char* id) {
    const Command* command = table.find(id);
    if (!command)
        return;
    bool on = CommandRegistry::checked(*command);
    ImGui::BeginDisabled(!CommandRegistry::available(*command));
    const bool clicked = ui::wrappingCheckbox(ui::commandButtonLabel(*command).c_str(), &on);
    ImGui::EndDisabled();
    ui::commandTooltip(table, *command);
    if (clicked)
        table.run(*command);
}

//-----------------------------------------------------------------------------
// [SECTION] Add Object
//-----------------------------------------------------------------------------

// Two half-width buttons a row, or one when the panel is too narrow for the longest label.
void drawAddObjectSection(CommandRegistry& table) {
    ui::ButtonRow row(2, {"Point Light", "Spawn Point", "Cylinder"});
    for (const char* id : {"object.add_cube", "object.add_plane", "object.add_sphere", "object.add_cylinder",
                           "object.add_cone", "object.add_camera", "object.add_point_light", "object.add_sun_light",
                           "object.add_spawn_point"})
        ui::commandButton(table, id, row.next());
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

void drawGameSection(WebGameController& web, CommandRegistry& table) {
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.16f, 0.45f, 0.24f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.2f, 0.55f, 0.3f, 1.0f));
    ui::commandButton(table, "game.build_and_run", ImVec2(fullWidth(), 0.0f));
    ImGui::PopStyleColor(2);
    commandWrappingCheckbox(table, "game.allow_phones");
    if (!web.server().running())
        return;
    drawServerAddresses(web);
    ui::ButtonRow row(2, {"Open", "Stop Server"});
    ui::commandButton(table, "game.open_in_browser", row.next());
    ui::commandButton(table, "game.stop_server", row.next());
}

// The files of a size report. The sizes keep their whole width, headers included; the path takes
// the rest and loses its start ("...") when long, whole in its tooltip. A panel too narrow for
// that lists each file on two lines.
void drawSizeReportFiles(const game::SizeReport& report) {
    const ImGuiStyle& style = ImGui::GetStyle();
    float sizeWidth = std::max(ImGui::CalcTextSize("Compressed").x, ImGui::CalcTextSize("Raw").x);
    for (const game::SizeReportFile& file : report.files)
        sizeWidth = std::max({sizeWidth, ImGui::CalcTextSize(game::byteSizeText(file.raw).c_str()).x,
                              ImGui::CalcTextSize(game::byteSizeText(file.compressed).c_str()).x});
    const float pathRoom = fullWidth() - 2.0f * sizeWidth - 6.0f * style.CellPadding.x;
    auto path = [](const std::string& text, float width) {
        const std::string shown = ui::elideStart(text, width);
        ImGui::TextUnformatted(shown.c_str());
        if (shown != text && ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", text.c_str());
    };
    if (pathRoom < ui::em(4.0f)) {
        for (const game::SizeReportFile& file : report.files) {
            path(file.path, fullWidth());
            ImGui::Indent();
            ImGui::PushStyleColor(ImGuiCol_Text, style.Colors[ImGuiCol_TextDisabled]);
            ImGui::TextWrapped("%s raw, %s compressed", game::byteSizeText(file.raw).c_str(),
                               game::byteSizeText(file.compressed).c_str());
            ImGui::PopStyleColor();
            ImGui::Unindent();
        }
        return;
    }
    if (!ImGui::BeginTable("##sizefiles", 3, ImGuiTableFlags_RowBg))
        return;
    ImGui::TableSetupColumn("File", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Raw", ImGuiTableColumnFlags_WidthFixed, sizeWidth);
    ImGui::TableSetupColumn("Compressed", ImGuiTableColumnFlags_WidthFixed, sizeWidth);
    ImGui::TableHeadersRow();
    for (const game::SizeReportFile& file : report.files) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        path(file.path, ImGui::GetContentRegionAvail().x);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(game::byteSizeText(file.raw).c_str());
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(game::byteSizeText(file.compressed).c_str());
    }
    ImGui::EndTable();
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
    ImGui::TextWrapped("Download: %s", game::byteSizeText(report.download).c_str());
    ImGui::TextWrapped("Triangles: %zu, draw calls: %zu", report.triangles, report.drawCalls);
    ImGui::TextWrapped("Texture memory: %s", game::byteSizeText(report.textureMemory).c_str());
    for (const std::string& warning : report.warnings) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.72f, 0.3f, 1.0f));
        ImGui::TextWrapped("%s", warning.c_str());
        ImGui::PopStyleColor();
    }
    drawSizeReportFiles(report);
    ImGui::TreePop();
}

//-----------------------------------------------------------------------------
// [SECTION] Transform
//-----------------------------------------------------------------------------

void drawTransformSection(EditorSettings& settings, CommandRegistry& table) {
    ui::commandRadioButton(table, "tools.move");
    ui::sameLineIfFits(ui::toggleWidthFor("Rotate"));
    ui::commandRadioButton(table, "tools.rotate");
    ui::sameLineIfFits(ui::toggleWidthFor("Scale"));
    ui::commandRadioButton(table, "tools.scale");
    ui::commandRadioButton(table, "tools.global_orientation");
    ui::sameLineIfFits(ui::toggleWidthFor("Local"));
    ui::commandRadioButton(table, "tools.local_orientation");
    ui::commandCheckbox(table, "tools.snap");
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
    const char* id; // a command of the table
    ButtonWidth width;
};

void drawUvMappingSection(const Document& document, EditorSettings& settings, CommandRegistry& table) {
    const bool editMode = document.state.mode == InteractionMode::Edit;
    ImGui::TextDisabled(editMode ? "Selected faces (all if none)" : "Selected objects");
    using W = ButtonWidth;
    static constexpr UvButton kButtons[] = {
        {"uv.box", W::Half},       {"uv.reset_per_face", W::Half}, {"uv.planar_y", W::Third}, {"uv.planar_z", W::Third},
        {"uv.planar_x", W::Third}, {"uv.cylinder", W::Half},       {"uv.sphere", W::Half},    {"uv.fit", W::Third},
        {"uv.flip_u", W::Third},   {"uv.flip_v", W::Third},        {"uv.rotate_90", W::Full},
    };
    int inRow = 0;
    int rowOf = 0; // buttons a full row of the current width holds
    float width = 0.0f;
    for (const UvButton& b : kButtons) {
        const Command* command = table.find(b.id);
        if (!command)
            continue;
        // The tile size belongs to the projections above it.
        if (std::strcmp(b.id, "uv.fit") == 0) {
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
        const int perRow = ui::buttonsPerRow(ui::commandButtonLabel(*command).c_str(), int(b.width));
        if (inRow > 0 && inRow < rowOf && perRow == rowOf) {
            ImGui::SameLine(0.0f, spacing());
        } else {
            rowOf = perRow;
            inRow = 0;
            width = ui::shareOfRow(perRow);
        }
        ++inRow;
        ui::commandButton(table, b.id, ImVec2(width, 0.0f));
    }
    ui::hintText("Tiling / offset / rotation per material: Properties.");
}

//-----------------------------------------------------------------------------
// [SECTION] Mesh Tools
//-----------------------------------------------------------------------------

void drawModellingButtons(EditorSettings& settings, CommandRegistry& table);

// A command's button with a value of its own beside it at half width (below it when the label needs
// more room); `value` draws the drag or slider.
template <typename Value> void commandWithValue(CommandRegistry& table, const char* id, Value value) {
    const Command* command = table.find(id);
    if (!command)
        return;
    const float width = pairWidth(ui::commandButtonLabel(*command).c_str());
    ui::commandButton(table, id, ImVec2(width, 0.0f));
    valueBeside(width);
    NumberFontScope numbers;
    value();
}

void drawMeshToolsSection(const Document& document, EditorSettings& settings, CommandRegistry& table) {
    const bool editMode = document.state.mode == InteractionMode::Edit;
    // The mode switch names its key: "Exit Edit Mode (Tab)".
    if (const Command* toggle = table.find("object.toggle_edit_mode")) {
        const std::string label = CommandRegistry::currentLabel(*toggle) + " (" + table.shortcutText(*toggle) + ")";
        ImGui::BeginDisabled(!CommandRegistry::available(*toggle));
        if (ImGui::Button(label.c_str(), ImVec2(fullWidth(), 0.0f)))
            table.run(*toggle);
        ImGui::EndDisabled();
        ui::commandTooltip(table, *toggle);
    }
    if (!editMode)
        ui::hintText("Select a mesh and enter Edit Mode.");
    // Every tool below works on the components of Edit Mode.
    ImGui::BeginDisabled(!editMode);
    ui::commandRadioButton(table, "mesh.vertex_select");
    ui::sameLineIfFits(ui::toggleWidthFor("Edge"));
    ui::commandRadioButton(table, "mesh.edge_select");
    ui::sameLineIfFits(ui::toggleWidthFor("Face"));
    ui::commandRadioButton(table, "mesh.face_select");
    ui::ButtonRow selectRow(2, {"Select All", "Select None"});
    ui::commandButton(table, "edit.select_all", selectRow.next());
    ui::commandButton(table, "edit.deselect_all", selectRow.next());
    ImGui::Separator();
    commandWithValue(table, "mesh.extrude", [&] {
        ImGui::DragFloat("##extrude", &settings.extrudeDistance, 0.01f, -100.0f, 100.0f, "%.2f m",
                         ImGuiSliderFlags_AlwaysClamp);
    });
    ui::commandButton(table, "mesh.merge_at_center", ImVec2(fullWidth(), 0.0f));
    commandWithValue(table, "mesh.merge_by_distance", [&] {
        ImGui::DragFloat("##mergedist", &settings.mergeDistance, 0.0005f, 0.0f, 10.0f, "%.4f m",
                         ImGuiSliderFlags_AlwaysClamp);
    });
    ui::ButtonRow edgeRow(2, {"Split Edges", "Flip Normals"});
    ui::commandButton(table, "mesh.split_edges", edgeRow.next());
    ui::commandButton(table, "mesh.flip_normals", edgeRow.next());
    ui::commandButton(table, "mesh.delete", ImVec2(fullWidth(), 0.0f));
    ImGui::Separator();
    drawModellingButtons(settings, table);
    ImGui::EndDisabled();
}

// [SECTION] Modelling

void drawModellingButtons(EditorSettings& settings, CommandRegistry& table) {
    const auto count = [](const char* id, int* value, int lo, int hi) {
        return [=] { ImGui::SliderInt(id, value, lo, hi, "%d", ImGuiSliderFlags_AlwaysClamp); };
    };
    const auto length = [](const char* id, float* value) {
        return [=] { ImGui::DragFloat(id, value, 0.005f, 0.001f, 100.0f, "%.3f m", ImGuiSliderFlags_AlwaysClamp); };
    };
    commandWithValue(table, "mesh.loop_cut", count("##loopcuts", &settings.loopCutCount, 1, 32));
    commandWithValue(table, "mesh.inset", length("##insetthickness", &settings.insetThickness));
    commandWithValue(table, "mesh.bevel", length("##bevelwidth", &settings.bevelWidth));
    commandWithValue(table, "mesh.subdivide", count("##subdivcuts", &settings.subdivideCuts, 1, 16));
    ui::ButtonRow row(3, {"Bridge", "Fill", "Dissolve"});
    ui::commandButton(table, "mesh.bridge", row.next());
    ui::commandButton(table, "mesh.fill", row.next());
    ui::commandButton(table, "mesh.dissolve", row.next());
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
        drawAddObjectSection(parts.commandTable);
    if (sectionHeader("Game")) {
        drawGameSection(parts.web, parts.commandTable);
        drawSizeReport(parts.web);
    }
    if (sectionHeader("Transform"))
        drawTransformSection(parts.settings, parts.commandTable);
    if (sectionHeader("UV Mapping"))
        drawUvMappingSection(parts.document, parts.settings, parts.commandTable);
    if (sectionHeader("Mesh Tools"))
        drawMeshToolsSection(parts.document, parts.settings, parts.commandTable);
    if (sectionHeader("Adjust Last Operation"))
        drawLastOperationSection(parts.document, parts.commands);
    ImGui::End();
}

} // namespace orva
