#pragma once

#include <string>
#include <vector>

#include <imgui.h>

// The interface's fonts: Inter compiled into the executable for Latin (with Latin Extended), Greek
// and Cyrillic, Fork Awesome's icons merged into it, and a system font found through fontconfig merged in for the scripts Inter lacks
// (Chinese, Japanese, Korean). ImGui rasterises glyphs when they are first drawn, at the size in use,
// so a large fallback font costs only the glyphs shown.
namespace orva {

// The unscaled size of interface text in points; style.FontScaleDpi scales it.
inline constexpr float kInterfaceFontSize = 15.0f;

// The icons merged into the interface font (Fork Awesome's private-use code points); the editor
// names them in editor/icons.h.
inline constexpr ImWchar kIconFirst = 0xF000;
inline constexpr ImWchar kIconLast = 0xF2FF;

// What a glyph missing from every font shows: WHITE SQUARE, a visible box where a character could
// not be drawn (instead of '?', which reads as text).
inline constexpr ImWchar kMissingGlyphChar = 0x25A1;

// An installed font merged in for the scripts the interface font lacks.
struct FallbackFont {
    std::string path;
    int faceIndex = 0; // the face inside a collection (.ttc); 0 for a plain file
};

// Installed scalable fonts that together cover Chinese, Japanese and Korean, best first as
// fontconfig ranks them; a font is listed only when it adds a script the earlier ones lack (a
// Chinese-Japanese font and a separate Korean one, say). Empty when none is installed or fontconfig
// cannot be read. Searched once per process: fonts installed later are seen at the next start.
std::vector<FallbackFont> findSystemFallbackFonts();

// Adds the interface font to `atlas` as its first (default) font and merges in each fallback that
// can be read, in order. Returns the font, or null when the embedded font itself could not be
// added. Needs a current ImGui context. A fallback that is missing or not a TrueType/OpenType font
// is left out; characters no font has show kMissingGlyphChar.
ImFont* loadInterfaceFonts(ImFontAtlas& atlas, const std::vector<FallbackFont>& fallbacks);

// Adds the font of numbers in fields (named kNumberFontName, see editor/number_font.h): the
// interface font with its digits all as wide as the widest of them in `text` (the font
// loadInterfaceFonts returned), each centred in that width, as its tabular figures would be (ImGui
// cannot switch on the OpenType feature). Every other character keeps its own width. Returns it, or
// null when the digits cannot be measured or the font not added; fields then keep the interface font.
ImFont* loadNumberFont(ImFontAtlas& atlas, ImFont& text);

} // namespace orva
