#pragma once

#include <imgui.h>

// Numbers in fields drawn with digits of one width (the interface font's digits, each centred in the
// width of the widest), so that the values of a column of fields line up and a value does not shift
// sideways while it is dragged. The application adds the font (app/interface_fonts.h); where it is
// missing (a bare test context) fields keep the interface font.
namespace orva {

// The font's name in the atlas (ImFontConfig::Name of its first source).
inline constexpr const char* kNumberFontName = "Numbers";

// The number font of the current context's atlas, or null.
ImFont* numberFont();

// Draws the fields created during its lifetime with the number font, at the current size.
class NumberFontScope {
public:
    NumberFontScope();
    ~NumberFontScope();
    NumberFontScope(const NumberFontScope&) = delete;
    NumberFontScope& operator=(const NumberFontScope&) = delete;

private:
    bool pushed_ = false;
};

} // namespace orva
