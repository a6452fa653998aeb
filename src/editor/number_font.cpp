/*
 * Finds the atlas font by the name of its first source and pushes it for a scope, popping on
 * destruction.
 */
#include "editor/number_font.h"

#include <cstring>

namespace orva {

ImFont* numberFont() {
    for (ImFont* font : ImGui::GetIO().Fonts->Fonts)
        if (font->Sources.Size > 0 && std::strcmp(font->Sources[0]->Name, kNumberFontName) == 0)
            return font;
    return nullptr;
}

NumberFontScope::NumberFontScope() {
    if (ImFont* font = numberFont()) {
        ImGui::PushFont(font, 0.0f); // 0: the size in use, interface scale included
        pushed_ = true;
    }
}

// Popping only after a successful push keeps the font stack balanced when the font is absent.
NumberFontScope::~NumberFontScope() {
    if (pushed_)
        ImGui::PopFont();
}

} // namespace orva
