#pragma once

// What clicks and edits act on in Edit Mode, and which parts of the edited mesh the viewport marks.
// The selection itself is always stored per vertex.
namespace orva {

enum class ComponentType : int { Vertex = 0, Edge = 1, Face = 2 };

} // namespace orva
