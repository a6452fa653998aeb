#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "document/mesh_topology.h"
#include "document/picking.h"
#include "scene/math.h"
#include "scene/mesh.h"

// The viewport's interactive loop cut (Ctrl+R): while it runs, the ring of cuts across the edge under
// the mouse is previewed; the wheel or a digit sets the number of cuts; a click fixes the ring, then
// the cuts slide along it with the mouse (factor -1 to 1) until a second click makes the cut. Escape
// or the right button cancels. The tool owns the mouse while it runs. Main thread only.
namespace orva {

class Document;

class LoopCutTool {
public:
    enum class Phase { Off, Preview, Slide };

    // What one frame of the tool reads from the viewport.
    struct FrameInput {
        Document* document = nullptr;
        PickView view;            // the viewport's camera, for projecting the preview
        glm::vec2 panelPos{0.0f}; // screen position of the image's top-left corner
        glm::vec2 mouse{0.0f};    // panel-local mouse position
        bool mouseValid = false;
        bool hovered = false; // the mouse is over the image
        std::optional<Edge> edgeUnderMouse;
    };

    Phase phase() const { return phase_; }
    bool active() const { return phase_ != Phase::Off; }
    int cuts() const { return cuts_; }
    float factor() const { return factor_; }
    // The cut lines as drawn last frame, pairs of world-space points.
    const std::vector<glm::vec3>& previewLines() const { return worldLines_; }

    void start(int cuts);
    void cancel();
    // One frame: reads the keys, wheel and buttons, updates the preview and calls `cut` on the second
    // click (the edge, the number of cuts and the slide factor), then ends.
    void frame(const FrameInput& input, const std::function<void(Edge, int, float)>& cut);
    // The preview lines, projected into `list`-space screen points (pairs).
    std::vector<glm::vec2> screenLines(const FrameInput& input) const;

private:
    Phase phase_ = Phase::Off;
    int cuts_ = 1;
    float factor_ = 0.0f;
    Edge edge_;
    glm::vec2 slideStart_{0.0f};
    // Topology of the edited mesh, rebuilt when the mesh changes.
    meshops::MeshTopology topology_;
    uint64_t topologyUid_ = 0;
    uint64_t topologyRevision_ = 0;
    std::vector<glm::vec3> localLines_;
    std::vector<glm::vec3> worldLines_;
};

} // namespace orva
