#pragma once

#include "io/import_options.h"
#include "io/model_data.h"

#include <string>

// The import options applied to a model once it is read, before it meets a scene.
namespace orva::io {

// Scales and turns `model` as `options` say (placements stay free of the scale and the turn,
// which go into the vertices, as the file's own unit conversion does), then merges its meshes
// into one object named `mergedName` and/or moves the placements into the vertices. A placement
// that mirrors reverses its faces' corner order once it is in the vertices, so fronts stay
// fronts. A merge of meshes with different materials keeps the first and adds a warning. A
// scale that is not positive and finite counts as 1, an up axis other than 'z' as 'y'.
void applyImportOptions(ModelData& model, const ImportOptions& options, const std::string& mergedName);

} // namespace orva::io
