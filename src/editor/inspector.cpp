/*
 * Draws the Properties panel for the document's active object: a name field, the transform, then
 * sections picked by the object's type (mesh counts and shading, the Edit Mode vertex selection,
 * material and texture, camera, light, spawn point or group). Widgets write into the scene in
 * place; ui::trackEdit after a field, or document.checkpoint before a one-shot change, makes the
 * undo step. Loading and relinking a texture are handed to the requestTexture and requestRelink
 * callbacks, and the renderer is asked only for a preview handle.
 */
#include "editor/inspector.h"
#include "editor/number_font.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <vector>

#include "document/document.h"
#include "document/mesh_ops.h"
#include "editor/fit_widgets.h"
#include "editor/property_rows.h"
#include "editor/track_edit.h"
#include "io/image.h"
#include "render/renderer.h"

// Index of this file:
// - Helpers
// - Panel
// - Transform, Edit Mode selection and mesh
// - Material and texture
// - Camera and light

namespace orva {

// [SECTION] Helpers
namespace {

#define ORVA_DEGREE "\xC2\xB0"

using ui::propertyLabel;
using ui::propertyText;
using ui::sectionHeader;

// The material that "New" copies when the object has no valid material; only its name is set, the
// rest keeps Material's defaults.
const Material kDefaultMaterial = [] {
    Material m;
    m.name = "Material";
    return m;
}();

// Three numbers in the number font, with as many digits as fit: `formats` runs from the fullest,
// and a drag rounds to the fullest, not to what is shown.
bool dragNumbers3(const char* id, float* values, float speed, std::initializer_list<const char*> formats) {
    NumberFontScope numbers;
    const char* format = ui::fittingFormat(values, 3, formats);
    return ImGui::DragFloat3(id, values, speed, 0.0f, 0.0f, format, ui::roundingFor(format, *formats.begin()));
}

} // namespace

// [SECTION] Panel

void Inspector::draw(bool* open, ImGuiWindowFlags extraFlags) {
    // Called before Begin, so it runs even on frames where the panel is collapsed or hidden and
    // returns early.
    ui::endStaleEdit(document);
    // Begin and End must pair even when Begin returns false, hence the End before the early
    // return.
    if (!ImGui::Begin("Properties", open, extraFlags)) {
        ImGui::End();
        return;
    }
    SceneObject* object = document.activeObject();
    // An active object that is not in the selection also gets the empty panel; nameFieldActive is
    // cleared because the field is not drawn this frame.
    if (!object || !document.state.selection.contains(object->id)) {
        nameFieldActive = false;
        ImGui::TextDisabled("No active object.");
        ImGui::TextDisabled("Select an object in the viewport or outliner.");
        ImGui::End();
        return;
    }

    drawName(*object);
    ImGui::Spacing();

    drawTransform(*object);
    switch (object->type) {
    case ObjectType::Mesh:
        // The vertex section appears only while this very object is the one in Edit Mode; any
        // other mesh shows just its mesh data.
        if (document.state.mode == InteractionMode::Edit && document.state.editObjectId == object->id)
            drawEditSelection(*object);
        drawMesh(*object);
        drawMaterial(*object);
        drawGame(*object);
        break;
    case ObjectType::Camera:
        drawCamera(*object);
        break;
    case ObjectType::Light:
        drawLight(*object);
        break;
    case ObjectType::SpawnPoint:
        drawSpawnPoint();
        break;
    case ObjectType::Group:
        ui::hintText("A group: its transform moves the objects under it.");
        // A role on a parent applies to it with all its children, so a group can be one prop.
        drawGame(*object);
        break;
    }
    ImGui::End();
}

void Inspector::drawName(SceneObject& object) {
    // Follow renames made elsewhere, but never while the user is typing here: text typed for one
    // object is applied to that object when the field lets go, even if the selection moved on.
    const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    if ((object.id != nameObjectId || !focused) && !nameFieldActive) {
        nameBuffer = object.name;
        nameObjectId = object.id;
    }
    propertyLabel("Name");
    const bool enter = ImGui::InputText("##name", &nameBuffer, ImGuiInputTextFlags_EnterReturnsTrue);
    if (enter || ImGui::IsItemDeactivatedAfterEdit()) {
        // Looked up by nameObjectId, not by `object`, so the text goes to the object it was typed
        // for; an empty name or an unchanged one makes no undo step.
        SceneObject* target = document.state.scene.find(nameObjectId);
        if (target && !nameBuffer.empty() && nameBuffer != target->name) {
            document.checkpoint("Rename");
            target->name = nameBuffer;
        }
    }
    // Read right after InputText so it describes this field; the next frame's reload test depends
    // on it.
    nameFieldActive = ImGui::IsItemActive();

    propertyText("Type", objectTypeName(object.type), true);
    // The Parent row shows only when find locates the parent id in the scene.
    if (const SceneObject* parent = document.state.scene.find(object.parent))
        propertyText("Parent", parent->name.c_str(), true);
}

void Inspector::drawSpawnPoint() {
    if (!sectionHeader("Spawn Point"))
        return;
    ImGui::TextWrapped("The first-person player starts here when the game is built (Game > Build and Run). Location "
                       "is the player's feet; the green arrow (local -Z) is the initial view direction. Rotate around "
                       "Y to turn.");
    // Counts every visible spawn point, this one included, so the warning appears from two upward.
    int visibleSpawns = 0;
    for (const auto& other : document.state.scene.objects)
        if (other->type == ObjectType::SpawnPoint && other->visible)
            ++visibleSpawns;
    if (visibleSpawns > 1)
        ImGui::TextColored(ImVec4(1.0f, 0.7f, 0.3f, 1.0f),
                           "%d visible spawn points: the first one in the Outliner is used.", visibleSpawns);
}

// [SECTION] Transform, Edit Mode selection and mesh

void Inspector::drawTransform(SceneObject& object) {
    if (!sectionHeader("Transform"))
        return;
    Transform& t = object.transform;
    propertyLabel("Location");
    dragNumbers3("##location", &t.position.x, 0.01f, {"%.3f m", "%.3f", "%.2f", "%.1f"});
    // Each field is followed by its own trackEdit with the name its undo step gets.
    ui::trackEdit(document, "Edit Location");
    propertyLabel("Rotation");
    dragNumbers3("##rotation", &t.rotationEulerDeg.x, 0.5f, {"%.1f" ORVA_DEGREE, "%.1f", "%.0f"});
    ui::trackEdit(document, "Edit Rotation");
    propertyLabel("Scale");
    dragNumbers3("##scale", &t.scale.x, 0.01f, {"%.3f", "%.2f", "%.1f"});
    ui::trackEdit(document, "Edit Scale");
    ui::hintText("Rotation order: XYZ Euler");
}

void Inspector::drawEditSelection(SceneObject& object) {
    if (!object.mesh || !sectionHeader("Selected Vertices"))
        return;
    const Mesh& mesh = *object.mesh;
    std::vector<uint8_t>& flags = document.state.vertexSelection;
    // The flags are resized to the mesh first, since the loop below reads mesh.vertices at every
    // index of flags.
    meshops::resizeSelection(mesh, flags);

    int selected = 0;
    glm::vec3 sum(0.0f);
    for (size_t i = 0; i < flags.size(); ++i) {
        if (flags[i]) {
            ++selected;
            sum += mesh.vertices[i].position;
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d / %zu vertices", selected, mesh.vertices.size());
    propertyText("Selected", text);
    if (selected > 0) {
        // Example: selected vertices at (0,0,0) and (2,0,0) give a median of (1,0,0); dragging it
        // to (1,1,0) moves both by (0,1,0).
        const glm::vec3 median = sum / float(selected);
        glm::vec3 edited = median;
        propertyLabel(selected == 1 ? "Vertex" : "Median");
        // The field edits a copy of the median; the change is then applied as one delta to each
        // selected vertex, keeping their spacing.
        const bool changed = dragNumbers3("##median", &edited.x, 0.01f, {"%.3f", "%.2f", "%.1f"});
        ui::trackEdit(document, "Move Vertices");
        // A change report that leaves the value equal skips the write, so the mesh is not taken
        // for writing and its revision stays.
        if (changed && edited != median) {
            const glm::vec3 delta = edited - median;
            Mesh& own = *object.mutableMesh(); // after trackEdit took its snapshot of the old mesh
            for (size_t i = 0; i < flags.size(); ++i)
                if (flags[i])
                    own.vertices[i].position += delta;
            ++own.revision; // the renderer re-uploads a mesh on a new revision
        }
    }
    ui::hintText("Local (object) coordinates");
}

void Inspector::drawMesh(SceneObject& object) {
    if (!object.mesh || !sectionHeader("Mesh"))
        return;
    const Mesh& mesh = *object.mesh;
    size_t triangles = 0;
    // A face of n corners counts as n - 2 triangles, e.g. a quad as 2; faces with fewer than three
    // indices count none.
    for (const Face& face : mesh.faces)
        triangles += face.indices.size() > 2 ? face.indices.size() - 2 : 0;
    char text[96];
    std::snprintf(text, sizeof text, "%zu", mesh.vertices.size());
    propertyText("Vertices", text);
    std::snprintf(text, sizeof text, "%zu", mesh.edges().size());
    propertyText("Edges", text);
    std::snprintf(text, sizeof text, "%zu  (%zu triangles)", mesh.faces.size(), triangles);
    propertyText("Faces", text);
    propertyText("UVs", mesh.hasUVs() ? "Yes" : "No");

    ui::propertyRowLabel("Shading");
    ui::ButtonRow row(2, {"Smooth", "Flat"});
    if (row.button("Smooth"))
        document.setShading(true);
    if (row.button("Flat"))
        document.setShading(false);
}

// [SECTION] Material and texture

namespace {

// A colour's row: the label and a swatch as wide as the rest of the row. The colour's fields,
// drawn next, get a row of their own below it, so each is wide enough for its value.
void colorSwatchRow(const char* label, const ImVec4& color) {
    propertyLabel(label);
    ImGui::PushID(label);
    ImGui::ColorButton("##swatch", color, ImGuiColorEditFlags_AlphaPreviewHalf,
                       ImVec2(ImGui::GetContentRegionAvail().x, ImGui::GetFrameHeight()));
    ImGui::PopID();
    ImGui::SetNextItemWidth(-FLT_MIN);
}

} // namespace

void Inspector::drawMaterial(SceneObject& object) {
    if (!sectionHeader("Material"))
        return;
    Scene& scene = document.state.scene;
    const int count = int(scene.materials.size());
    // False both for -1 and for an index past the list; both show as "None".
    const bool assigned = object.material >= 0 && object.material < count;

    // The combo leaves room for the "New" button on the same line, or the button goes below it
    // when the combo would be narrower than a readable field.
    const ImGuiStyle& style = ImGui::GetStyle();
    ui::propertyRowLabel("Material");
    const float comboWidth = ImGui::GetContentRegionAvail().x - ui::buttonWidthFor("New") - style.ItemSpacing.x;
    // Example: with 200 px free and "New" 50 px wide plus 8 px spacing, the combo gets 142 px; if
    // that is under ui::em(6) the combo takes the whole row and the button goes below.
    const bool newBeside = comboWidth >= ui::em(6.0f);
    ImGui::SetNextItemWidth(newBeside ? comboWidth : -FLT_MIN);
    const char* preview = assigned ? scene.materials[size_t(object.material)].name.c_str() : "None";
    if (ImGui::BeginCombo("##material", preview)) {
        // Picking the entry already current makes no checkpoint, here and for each material below.
        if (ImGui::Selectable("None", !assigned) && assigned) {
            document.checkpoint("Assign Material");
            object.material = -1;
        }
        // Each index is pushed as an ID because two materials may share a name.
        for (int i = 0; i < int(scene.materials.size()); ++i) {
            ImGui::PushID(i);
            const bool current = object.material == i;
            if (ImGui::Selectable(scene.materials[size_t(i)].name.c_str(), current) && !current) {
                document.checkpoint("Assign Material");
                object.material = i;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    if (newBeside)
        ImGui::SameLine();
    if (ImGui::Button("New")) {
        document.checkpoint("New Material");
        // The new material copies the current one's values, then is named by the list size, e.g.
        // with three materials it becomes "Material.003".
        Material material = object.material >= 0 && object.material < int(scene.materials.size())
                                ? scene.materials[size_t(object.material)]
                                : kDefaultMaterial;
        char name[32];
        std::snprintf(name, sizeof name, "Material.%03d", int(scene.materials.size()));
        material.name = name;
        scene.materials.push_back(std::move(material));
        object.material = int(scene.materials.size()) - 1;
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Create a new material (copy of the current one) and assign it");

    // Read again because the combo or "New" may have changed it this frame.
    const int index = object.material;
    if (index < 0 || index >= int(scene.materials.size()))
        return;
    Material& material = scene.materials[size_t(index)];
    propertyLabel("Name");
    ImGui::InputText("##matname", &material.name);
    ui::trackEdit(document, "Rename Material");
    colorSwatchRow("Base Color", ImVec4(material.baseColor.x, material.baseColor.y, material.baseColor.z,
                                        material.baseColor.w));
    // Four numbers side by side, or one hex field when the row is too narrow for them.
    const bool hex = ui::fittingFormat(&material.baseColor.x, 4, {"%.3f", ""})[0] == '\0';
    ImGui::ColorEdit4("##basecolor", &material.baseColor.x,
                      ImGuiColorEditFlags_Float | (hex ? ImGuiColorEditFlags_DisplayHex : 0));
    ui::trackEdit(document, "Edit Base Color");
    propertyLabel("Metallic");
    ImGui::SliderFloat("##metallic", &material.metallic, 0.0f, 1.0f, "%.3f", ImGuiSliderFlags_AlwaysClamp);
    ui::trackEdit(document, "Edit Metallic");
    propertyLabel("Roughness");
    ImGui::SliderFloat("##roughness", &material.roughness, 0.0f, 1.0f, "%.3f", ImGuiSliderFlags_AlwaysClamp);
    ui::trackEdit(document, "Edit Roughness");

    // Counts every object whose material index equals this one, the current object included.
    int users = 0;
    for (const auto& other : scene.objects)
        if (other->material == index)
            ++users;
    if (users > 1)
        ImGui::TextDisabled("Shared by %d objects", users);
    drawTexture(index);
}

// The material's texture has no image: the file the scene linked is gone, or the imported model
// named a file that was not found. A badge with the name, the link's path when there is one, and
// "Relink..." to pick the file (every material that used it gets it).
void Inspector::drawMissingTexture(int materialIndex, const std::string& missing, const std::string& path) {
    // All three button states get the same colour, so the badge does not react to hover or click.
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.70f, 0.22f, 0.18f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.70f, 0.22f, 0.18f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.70f, 0.22f, 0.18f, 1.0f));
    // The click result is not used; the button only serves as a badge whose hover shows the path.
    ImGui::SmallButton(("Missing: " + missing).c_str());
    ImGui::PopStyleColor(3);
    if (!path.empty() && ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", path.c_str());
    // Without a requestRelink callback the click does nothing.
    if (ImGui::Button("Relink...") && requestRelink)
        requestRelink(materialIndex);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Pick the image file; every material that used %s gets it", missing.c_str());
}

void Inspector::drawTexture(int materialIndex) {
    Scene& scene = document.state.scene;
    if (materialIndex < 0 || materialIndex >= int(scene.materials.size()))
        return;
    ui::groupHeader("Base Color Texture");

    // A texture is shown only when the material's index is in range and that entry has image data;
    // otherwise this returns null.
    const auto shownTexture = [&]() -> const Texture* {
        const int t = scene.materials[size_t(materialIndex)].baseColorTexture;
        if (t < 0 || t >= int(scene.textures.size()) || !scene.textures[size_t(t)].data)
            return nullptr;
        return &scene.textures[size_t(t)];
    };

    const Texture* texture = shownTexture();
    if (texture) {
        const float side = 3.2f * ImGui::GetFrameHeight();
        // Without GL (the renderer not initialised) there is no handle: an empty square instead.
        const uint32_t handle = renderer.initialized ? renderer.textureHandle(texture->data) : 0;
        if (handle != 0) {
            ImGui::Image(ImTextureRef(ImTextureID(handle)), ImVec2(side, side), ImVec2(0, 0), ImVec2(1, 1));
        } else {
            const ImVec2 corner = ImGui::GetCursorScreenPos();
            ImGui::Dummy(ImVec2(side, side));
            ImGui::GetWindowDrawList()->AddRect(corner, ImVec2(corner.x + side, corner.y + side),
                                                ImGui::GetColorU32(ImGuiCol_Border));
        }
        ImGui::SameLine();
        ImGui::BeginGroup();
        ImGui::TextUnformatted(texture->name.c_str());
        ImGui::TextDisabled("%d x %d  %s", texture->data->width, texture->data->height,
                            texture->data->mimeType == "image/jpeg" ? "JPEG" : "PNG");
        ImGui::EndGroup();
    } else if (const int32_t linked = scene.materials[size_t(materialIndex)].baseColorTexture;
               linked >= 0 && size_t(linked) < scene.textures.size()) {
        const Texture lost = scene.textures[size_t(linked)]; // Relink may replace the list
        drawMissingTexture(materialIndex, lost.name, lost.path);
    } else if (!scene.materials[size_t(materialIndex)].missingTexture.empty()) {
        const std::string missing = scene.materials[size_t(materialIndex)].missingTexture;
        drawMissingTexture(materialIndex, missing, std::string());
    } else {
        ui::hintText("None: the material uses its color only.");
    }

    // The buttons may replace the texture list: nothing below keeps `texture` across them.
    // A link whose file is missing can be removed too.
    const int32_t linked = scene.materials[size_t(materialIndex)].baseColorTexture;
    // Taken before the buttons, so "Remove" is offered for a working texture and for a link whose
    // image is missing, but not for a missingTexture name alone.
    const bool hadTexture = texture != nullptr || (linked >= 0 && size_t(linked) < scene.textures.size());
    ImGui::BeginGroup();
    // Loading goes through requestTexture; with no callback set the click is ignored.
    if (ImGui::Button("Load...") && requestTexture)
        requestTexture(materialIndex);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("PNG, JPG, TGA, BMP, ... (you can also drag & drop an image onto the window)");
    ImGui::SameLine();
    if (ImGui::Button("Checker"))
        document.setMaterialTexture(materialIndex, io::makeCheckerTexture(512, 8), "Checker");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("A checker pattern to inspect the UV mapping");
    if (hadTexture) {
        ImGui::SameLine();
        if (ImGui::Button("Remove"))
            document.setMaterialTexture(materialIndex, nullptr, std::string());
    }
    ImGui::EndGroup();

    if (!scene.textures.empty()) {
        // Looked up again because the buttons above may have changed the list or the link this
        // frame.
        texture = shownTexture();
        const int current = scene.materials[size_t(materialIndex)].baseColorTexture;
        propertyLabel("Image");
        // The preview reads "None" whenever the linked texture has no image, even though a link
        // exists.
        if (ImGui::BeginCombo("##texture", texture ? texture->name.c_str() : "None")) {
            int chosen = -1;
            for (int i = 0; i < int(scene.textures.size()); ++i) {
                ImGui::PushID(i);
                // A texture without an image cannot be applied (it would remove the texture).
                const bool usable = scene.textures[size_t(i)].data != nullptr;
                if (ImGui::Selectable(scene.textures[size_t(i)].name.c_str(), i == current,
                                      usable ? 0 : ImGuiSelectableFlags_Disabled) &&
                    i != current)
                    chosen = i;
                ImGui::PopID();
            }
            ImGui::EndCombo();
            if (chosen >= 0) {
                const Texture choice = scene.textures[size_t(chosen)]; // the list may grow below
                document.setMaterialTexture(materialIndex, choice.data, choice.name);
            }
        }
    }

    // Tiling, offset and rotation appear only when the material has a texture with an image, which
    // may differ after the buttons above.
    if (!shownTexture())
        return;
    Material& material = scene.materials[size_t(materialIndex)];
    propertyLabel("Tiling");
    const char* format = ui::fittingFormat(&material.uvScale.x, 2, {"%.3f", "%.2f", "%.1f"});
    ImGui::DragFloat2("##uvscale", &material.uvScale.x, 0.01f, -1000.0f, 1000.0f, format,
                      ImGuiSliderFlags_AlwaysClamp | ui::roundingFor(format, "%.3f"));
    ui::trackEdit(document, "Edit Texture Tiling");
    propertyLabel("Offset");
    format = ui::fittingFormat(&material.uvOffset.x, 2, {"%.3f", "%.2f", "%.1f"});
    ImGui::DragFloat2("##uvoffset", &material.uvOffset.x, 0.005f, -1000.0f, 1000.0f, format,
                      ImGuiSliderFlags_AlwaysClamp | ui::roundingFor(format, "%.3f"));
    ui::trackEdit(document, "Edit Texture Offset");
    propertyLabel("Rotation");
    ImGui::DragFloat("##uvrot", &material.uvRotationDeg, 0.5f, -360.0f, 360.0f, "%.1f" ORVA_DEGREE,
                     ImGuiSliderFlags_AlwaysClamp);
    ui::trackEdit(document, "Edit Texture Rotation");
    // The reset button appears only when any placement value differs from scale 1, offset 0 and
    // rotation 0.
    if (material.uvScale != glm::vec2(1.0f) || material.uvOffset != glm::vec2(0.0f) || material.uvRotationDeg != 0.0f) {
        if (ImGui::SmallButton("Reset texture placement")) {
            // One checkpoint before all three writes, so a single undo restores the whole
            // placement.
            document.checkpoint("Reset Texture Placement");
            material.uvScale = glm::vec2(1.0f);
            material.uvOffset = glm::vec2(0.0f);
            material.uvRotationDeg = 0.0f;
        }
    }
}

// [SECTION] Camera and light

void Inspector::drawCamera(SceneObject& object) {
    if (!sectionHeader("Camera"))
        return;
    propertyLabel("Field of View");
    ImGui::SliderFloat("##fov", &object.yfovDeg, 1.0f, 170.0f, "%.1f" ORVA_DEGREE, ImGuiSliderFlags_AlwaysClamp);
    ui::trackEdit(document, "Edit Field of View");
    propertyLabel("Clip Start");
    // Clip Start's upper bound is the current zfar and Clip End's lower bound the current znear,
    // so neither can be dragged past the other; e.g. with zfar 100, znear stops at 100.
    ImGui::DragFloat("##znear", &object.znear, 0.01f, 0.0001f, object.zfar, "%.3f m", ImGuiSliderFlags_AlwaysClamp);
    ui::trackEdit(document, "Edit Clip Start");
    propertyLabel("Clip End");
    ImGui::DragFloat("##zfar", &object.zfar, 1.0f, object.znear, 1000000.0f, "%.1f m", ImGuiSliderFlags_AlwaysClamp);
    ui::trackEdit(document, "Edit Clip End");
}

void Inspector::drawLight(SceneObject& object) {
    if (!sectionHeader("Light"))
        return;
    propertyLabel("Type");
    if (ImGui::BeginCombo("##lighttype", lightTypeName(object.lightType))) {
        for (LightType type : {LightType::Point, LightType::Directional, LightType::Spot}) {
            // Reselecting the current type makes no undo step.
            if (ImGui::Selectable(lightTypeName(type), type == object.lightType) && type != object.lightType) {
                document.checkpoint("Change Light Type");
                object.lightType = type;
            }
        }
        ImGui::EndCombo();
    }
    colorSwatchRow("Color", ImVec4(object.color.x, object.color.y, object.color.z, 1.0f));
    ImGui::ColorEdit3("##lightcolor", &object.color.x, ImGuiColorEditFlags_Float);
    ui::trackEdit(document, "Edit Light Color");
    propertyLabel("Intensity");
    // Directional lights are labelled in lux, the others in candela.
    ImGui::DragFloat("##intensity", &object.intensity, 0.5f, 0.0f, 1000000.0f,
                     object.lightType == LightType::Directional ? "%.2f lux" : "%.2f cd", ImGuiSliderFlags_AlwaysClamp);
    ui::trackEdit(document, "Edit Light Intensity");
    // Directional lights have no range row; a range of 0 or less shows as "Infinite".
    if (object.lightType != LightType::Directional) {
        propertyLabel("Range");
        ImGui::DragFloat("##range", &object.range, 0.1f, 0.0f, 1000000.0f, object.range <= 0.0f ? "Infinite" : "%.2f m",
                         ImGuiSliderFlags_AlwaysClamp);
        ui::trackEdit(document, "Edit Light Range");
    }
    if (object.lightType == LightType::Spot) {
        // Each cone bounds the other, so the inner cone never exceeds the outer one.
        const float outerMax = 90.0f;
        propertyLabel("Inner Cone");
        // Example: with outer 40 the inner slider stops at 40, and with inner 25 the outer slider
        // starts at 25; both bounds are capped at 90.
        ImGui::SliderFloat("##inner", &object.innerConeDeg, 0.0f, std::clamp(object.outerConeDeg, 0.0f, outerMax),
                           "%.1f" ORVA_DEGREE, ImGuiSliderFlags_AlwaysClamp);
        ui::trackEdit(document, "Edit Spot Cone");
        propertyLabel("Outer Cone");
        ImGui::SliderFloat("##outer", &object.outerConeDeg, std::clamp(object.innerConeDeg, 0.0f, outerMax), outerMax,
                           "%.1f" ORVA_DEGREE, ImGuiSliderFlags_AlwaysClamp);
        ui::trackEdit(document, "Edit Spot Cone");
    }
    ImGui::TextDisabled("Units follow glTF KHR_lights_punctual.");
}

} // namespace orva
