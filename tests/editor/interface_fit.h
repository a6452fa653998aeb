#pragma once

#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/editor_harness.h"

// Finds what a person could not read in the last frame of an ImGui context: text wider than the
// space it is drawn in, and items drawn over each other.
//
// - A labelled item (buttons, menu items, check boxes, fields, tree nodes) is clipped when its
//   label is wider than its frame, or when the label ends past the visible part of its window.
// - Plain text (Text, TextUnformatted, TextDisabled, labels drawn with the draw list) has no item
//   of its own: its glyphs are read back from the window's draw list, and a line is clipped when a
//   glyph reaches past the clip rectangle it is drawn with (horizontally; vertically too in
//   windows that cannot scroll).
// - Two items with ids overlap when their rectangles share more than a pixel each way and neither
//   holds the other (an invisible button under a toolbar is fine, two buttons over each other not).
// - A label shortened to nothing (only "...", or only icons where a row of the Outliner shows its
//   object's name) says nothing to the reader, however well it fits.
// - A window is clipped when it reaches past the screen.
// Windows with a horizontal scroll bar may be wider than they look, so nothing in them is clipped
// sideways. Each problem is one sentence naming the window and the label.
namespace orva::test {

// Call after a whole frame (ImGui::Render has run); `items` are that frame's items.
std::vector<std::string> findFitProblems(ImGuiContext* context, const std::vector<UiItem>& items);

// The lines of text the window named `window` drew in the last frame (labels included), read
// back from its draw list, top to bottom as drawn; empty when it was not drawn.
std::vector<std::string> windowText(ImGuiContext* context, const char* window);

} // namespace orva::test
