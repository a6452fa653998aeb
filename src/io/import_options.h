#pragma once

#include <string>

// The choices a user makes before a model is imported, remembered per file format.
namespace orva::io {

struct ImportOptions {
    // Uniform scale applied after the file's own unit conversion (FBX files carry their unit and
    // are converted to metres first): 0.01 turns a centimetre OBJ into metres. Positive, finite.
    float scale = 1.0f;
    // The file's up axis once its own axis settings are applied: 'y' keeps it, 'z' turns +Z up
    // into +Y up (a quarter turn about X, as CAD tools and most STL files need).
    char upAxis = 'y';
    // Every mesh becomes one object named after the file, in world space, using the first mesh's
    // material; cameras and lights stay objects of their own at the top level.
    bool mergeMeshes = false;
    // Object placements go into the vertices: every object ends up at the origin with no rotation
    // and unit scale, its mesh where it was. Cameras and lights keep their placement.
    bool applyTransforms = false;

    bool operator==(const ImportOptions&) const = default;
};

inline constexpr float kMinImportScale = 1e-6f;
inline constexpr float kMaxImportScale = 1e6f;

// The key a format's options are remembered under: the lower-case extension without the dot
// ("fbx"), or empty for a path that is not an importable model.
std::string importOptionsKey(const std::string& path);

// A file's own length unit as metres per file unit, read cheaply from the start of the file
// without the model reader: FBX "UnitScaleFactor" (centimetres per unit, ASCII or binary) and
// Collada <unit meter="..."/>; glTF is always metres. False when the file does not say (OBJ, STL,
// PLY, 3DS) or cannot be read; `metres` is then 1.
bool probeFileUnit(const std::string& path, double& metres);

// How the file's unit is shown next to the scale: "centimetres -> metres: 0.01", "metres",
// "inches -> metres: 0.0254", or "file units -> metres: 0.5" for others.
std::string unitLabel(double metres);

} // namespace orva::io
