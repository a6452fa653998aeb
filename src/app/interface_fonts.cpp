#include "app/interface_fonts.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include <fontconfig/fontconfig.h>

#include "app/interface_font_files.h"
#include "editor/number_font.h"
#include "io/file_utils.h"

namespace orva {

namespace {

// One character of each script a fallback font is searched for. ImGui draws characters one by one,
// without shaping, so only scripts that read right that way are listed.
constexpr FcChar32 kFallbackSample[] = {
    0x65E5, // Han (日)
    0x3042, // Hiragana (あ)
    0x30A2, // Katakana (ア)
    0xD55C, // Hangul (한)
};
constexpr int kMaxFallbackFonts = 3;

// ImGui's TrueType reader takes TrueType and CFF outlines, alone or in a collection. Anything else
// (a bitmap font, WOFF, Type 1) is refused before ImGui sees it, since ImGui asserts on bad data.
bool isReadableOutlineFont(std::string_view bytes) {
    if (bytes.size() < 12)
        return false;
    const std::string_view tag = bytes.substr(0, 4);
    return tag == std::string_view("\x00\x01\x00\x00", 4) || tag == "OTTO" || tag == "true" || tag == "ttcf";
}

const InterfaceFontFile* embeddedFont(const char* name) {
    size_t count = 0;
    const InterfaceFontFile* files = interfaceFontFiles(&count);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(files[i].name, name) == 0)
            return &files[i];
    return nullptr;
}

} // namespace

namespace {

std::vector<FallbackFont> searchSystemFallbackFonts() {
    std::vector<FallbackFont> found;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return found;
    FcCharSet* wanted = FcCharSetCreate();
    for (FcChar32 c : kFallbackSample)
        FcCharSetAddChar(wanted, c);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The sorted list rather than the single best match: no one font may have every script, and
    // the best sans-serif font may have none of them.
    bool covered[std::size(kFallbackSample)] = {};
    if (FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result)) {
        for (int i = 0; i < fonts->nfont && int(found.size()) < kMaxFallbackFonts; ++i) {
            FcPattern* font = fonts->fonts[i];
            FcCharSet* charset = nullptr;
            FcChar8* file = nullptr;
            FcChar8* format = nullptr;
            FcBool scalable = FcFalse;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
                FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
                FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
                continue;
            if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0 &&
                std::strcmp(reinterpret_cast<const char*>(format), "CFF") != 0)
                continue;
            bool adds = false;
            for (size_t k = 0; k < std::size(kFallbackSample); ++k)
                if (!covered[k] && FcCharSetHasChar(charset, kFallbackSample[k]))
                    covered[k] = adds = true;
            if (!adds)
                continue;
            int index = 0;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            found.push_back({reinterpret_cast<const char*>(file), index & 0xFFFF}); // high bits: a variable instance
        }
        FcFontSetDestroy(fonts);
    }
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    FcConfigDestroy(config);
    return found;
}

} // namespace

std::vector<FallbackFont> findSystemFallbackFonts() {
    // Reading fontconfig's cache once keeps every later interface (the tests make many) from paying
    // for it again.
    static const std::vector<FallbackFont> fonts = searchSystemFallbackFonts();
    return fonts;
}

ImFont* loadInterfaceFonts(ImFontAtlas& atlas, const std::vector<FallbackFont>& fallbacks) {
    const InterfaceFontFile* ui = embeddedFont("ui.otf");
    if (!ui || !isReadableOutlineFont(std::string_view(reinterpret_cast<const char*>(ui->data), ui->size)))
        return nullptr;
    ImFontConfig config;
    config.FontData = const_cast<unsigned char*>(ui->data);
    config.FontDataSize = int(ui->size);
    config.FontDataOwnedByAtlas = false; // the atlas copies it
    config.SizePixels = kInterfaceFontSize;
    std::strncpy(config.Name, "Inter", sizeof(config.Name) - 1);
    ImFont* font = atlas.AddFont(&config);
    if (!font)
        return nullptr;

    // Icons share the text's line: the same size, each at least as wide as it is high so that a
    // column of them lines up.
    if (const InterfaceFontFile* icons = embeddedFont("icons.ttf")) {
        static const ImWchar kIconRange[] = {kIconFirst, kIconLast, 0};
        ImFontConfig merge;
        merge.MergeMode = true;
        merge.FontData = const_cast<unsigned char*>(icons->data);
        merge.FontDataSize = int(icons->size);
        merge.FontDataOwnedByAtlas = false; // copied by the atlas
        merge.SizePixels = kInterfaceFontSize;
        merge.GlyphMinAdvanceX = kInterfaceFontSize;
        merge.GlyphRanges = kIconRange;
        std::strncpy(merge.Name, "Fork Awesome", sizeof(merge.Name) - 1);
        if (isReadableOutlineFont(std::string_view(reinterpret_cast<const char*>(icons->data), icons->size)))
            atlas.AddFont(&merge);
    }

    for (const FallbackFont& fallback : fallbacks) {
        std::string bytes;
        if (!io::readFile(fallback.path, bytes) || !isReadableOutlineFont(bytes) || fallback.faceIndex < 0)
            continue;
        ImFontConfig merge;
        merge.MergeMode = true;
        merge.FontData = bytes.data();
        merge.FontDataSize = int(bytes.size());
        merge.FontDataOwnedByAtlas = false; // copied by the atlas, as above
        merge.FontNo = ImU32(fallback.faceIndex);
        std::strncpy(merge.Name, "System fallback", sizeof(merge.Name) - 1);
        atlas.AddFont(&merge);
    }
    if (font->IsGlyphInFont(kMissingGlyphChar))
        font->FallbackChar = kMissingGlyphChar;
    return font;
}

ImFont* loadNumberFont(ImFontAtlas& atlas, ImFont& text) {
    const InterfaceFontFile* file = embeddedFont("ui.otf");
    if (!file)
        return nullptr;
    const InterfaceFontFile& ui = *file;
    // The digits are measured in the loaded interface font, at its unscaled size.
    ImFontBaked* baked = text.GetFontBaked(kInterfaceFontSize);
    float widest = 0.0f;
    for (ImWchar c = '0'; baked && c <= '9'; ++c)
        if (const ImFontGlyph* glyph = baked->FindGlyphNoFallback(c))
            widest = std::max(widest, glyph->AdvanceX);
    if (!(widest > 0.0f))
        return nullptr;
    // Only the digits come from this source; ImGui takes every other character from the next one.
    static const ImWchar kAllButDigits[] = {1, '0' - 1, '9' + 1, IM_UNICODE_CODEPOINT_MAX, 0};
    ImFontConfig digits;
    digits.FontData = const_cast<unsigned char*>(ui.data);
    digits.FontDataSize = int(ui.size);
    digits.FontDataOwnedByAtlas = false;
    digits.SizePixels = kInterfaceFontSize;
    digits.GlyphExcludeRanges = kAllButDigits;
    digits.GlyphMinAdvanceX = widest; // at kInterfaceFontSize; ImGui scales it with the size drawn
    digits.GlyphMaxAdvanceX = widest;
    std::strncpy(digits.Name, kNumberFontName, sizeof(digits.Name) - 1);
    ImFont* font = atlas.AddFont(&digits);
    if (!font)
        return nullptr;
    ImFontConfig rest;
    rest.MergeMode = true;
    rest.FontData = const_cast<unsigned char*>(ui.data);
    rest.FontDataSize = int(ui.size);
    rest.FontDataOwnedByAtlas = false;
    rest.SizePixels = kInterfaceFontSize;
    std::strncpy(rest.Name, "Inter", sizeof(rest.Name) - 1);
    atlas.AddFont(&rest);
    if (font->IsGlyphInFont(kMissingGlyphChar))
        font->FallbackChar = kMissingGlyphChar;
    return font;
}

} // namespace orva
