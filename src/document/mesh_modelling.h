#pragma once

#include "document/mesh_topology.h"
#include "scene/mesh.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The modelling operations of Edit Mode beyond mesh_ops.h: loop and ring selection, selection
// growth, loop cut, inset, bevel, subdivide, bridge, fill and dissolve. They share its contracts: the
// selection is one byte per vertex (non-zero = selected), a false result means the mesh is unchanged
// (the selection may have been fitted to it), a true result means it changed and its `revision`
// went up. Operations that can be refused for the user's reasons fill `error` (when given) with one
// readable sentence. New corners take the UVs that the face they lie in has at their position;
// faces that lie in no old face get UVs spanning their own extent.
namespace orva::meshops {

// [SECTION] Selection

// Selects (adds to `selection`) the vertices of the loop or ring through `edge`. Return the number of
// edges selected; 0, with the selection only fitted, when the mesh has no such edge.
size_t selectEdgeLoop(const Mesh& mesh, const MeshTopology& topology, Edge edge, std::vector<uint8_t>& selection);
size_t selectEdgeRing(const Mesh& mesh, const MeshTopology& topology, Edge edge, std::vector<uint8_t>& selection);
// Everything connected through faces to a selected vertex. True when the selection grew.
bool selectLinked(const Mesh& mesh, std::vector<uint8_t>& selection);
// One step of adjacency: with `byFaces`, every face touching the selection joins it (shrinking keeps
// only vertices all of whose faces are fully selected); otherwise vertices one edge away join it
// (shrinking drops the selected vertices that have an unselected neighbour). True when it changed.
bool growSelection(const Mesh& mesh, std::vector<uint8_t>& selection, bool byFaces);
bool shrinkSelection(const Mesh& mesh, std::vector<uint8_t>& selection, bool byFaces);

// [SECTION] Loop cut

// The cut lines of a loop cut through the ring of `edge`, as pairs of points (object space) for the
// viewport preview, written into `segments` (cleared first, capacity kept). `cuts` parallel lines
// cross every quad of the ring; `factor` (-1 to 1) slides them towards either side of the ring.
// False when the edge has no ring of quads.
bool loopCutPreview(const Mesh& mesh, const MeshTopology& topology, Edge edge, int cuts, float factor,
                    std::vector<glm::vec3>& segments);
// Cuts every quad of the ring through `edge` into cuts + 1 quads; faces beyond the ends of an open
// ring receive the new vertices on their side. Only the new vertices end up selected. `cuts` from 1
// to 100; `factor` from -1 to 1 (0 cuts evenly).
bool loopCut(Mesh& mesh, std::vector<uint8_t>& selection, Edge edge, int cuts, float factor,
             std::string* error = nullptr);

// [SECTION] Inset, bevel, subdivide

// Insets the selected faces by `thickness` (metres, > 0) within their planes and moves the inset
// faces by `depth` along their normals. As a region, only the border of the selection gets walls;
// `individual` insets every face on its own. Only the inset faces' vertices end up selected.
bool insetFaces(Mesh& mesh, std::vector<uint8_t>& selection, float thickness, float depth, bool individual,
                std::string* error = nullptr);
// Bevels the selected edges (each between two faces) with `width` (metres, > 0) and `segments`
// (1 to 8) rounded steps. Where three or more bevelled edges meet, a patch face closes the corner.
// The bevel faces' vertices end up selected.
bool bevelEdges(Mesh& mesh, std::vector<uint8_t>& selection, float width, int segments, std::string* error = nullptr);
// Splits every selected quad into (cuts + 1)^2 quads and every selected triangle into (cuts + 1)^2
// triangles (cuts from 1 to 16). Edges are cut once, so neighbours that share a cut edge (selected or
// not, any size) receive its new vertices and stay connected. The selection grows by the new vertices.
bool subdivideFaces(Mesh& mesh, std::vector<uint8_t>& selection, int cuts, std::string* error = nullptr);

// [SECTION] Bridge, fill, dissolve

// Joins two selected edge loops (chains or closed loops) with the same number of edges by a band of
// quads, matched to keep the band untwisted. The selection is kept.
bool bridgeEdgeLoops(Mesh& mesh, std::vector<uint8_t>& selection, std::string* error = nullptr);
// Makes one new face: from the selected edges when they form one closed loop; from two selected edges
// that share no vertex (a quad); otherwise from three or more selected vertices, ordered around their
// centre. The winding follows the faces beside it. The selection is kept.
bool fillFaces(Mesh& mesh, std::vector<uint8_t>& selection, std::string* error = nullptr);

enum class DissolveMode { Vertices, Edges, Faces };
// Removes the selected vertices (merging the faces around each), the selected edges (merging the two
// faces beside each) or the edges inside the selected faces (merging each connected group into one
// face), keeping the outline. Groups whose merged outline would not be one simple polygon are left
// as they are. Clears the selection.
bool dissolve(Mesh& mesh, std::vector<uint8_t>& selection, DissolveMode mode, std::string* error = nullptr);

} // namespace orva::meshops
