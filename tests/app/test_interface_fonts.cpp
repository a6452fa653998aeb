#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/interface_font_files.h"
#include "app/interface_fonts.h"
#include "io/file_utils.h"

namespace {

// A bare ImGui context: fonts need no window to be loaded and looked into.
class InterfaceFonts : public ::testing::Test {
protected:
    void SetUp() override { context = ImGui::CreateContext(); }
    void TearDown() override { ImGui::DestroyContext(context); }
    ImFontAtlas& atlas() { return *ImGui::GetIO().Fonts; }
    ImGuiContext* context = nullptr;
};

// The codepoint drawn for `c` at the interface size: `c` itself when a font has it, otherwise the
// fallback character.
ImWchar drawnAs(ImFont* font, ImWchar c) {
    ImFontBaked* baked = font->GetFontBaked(orva::kInterfaceFontSize);
    const ImFontGlyph* glyph = baked ? baked->FindGlyph(c) : nullptr;
    return glyph ? ImWchar(glyph->Codepoint) : 0;
}

constexpr ImWchar kHan = 0x65E5; // 日, the first character of "日本"

} // namespace

// The interface font is compiled in and covers Latin with its extensions, Greek and Cyrillic on
// its own, whatever the machine has installed.
TEST_F(InterfaceFonts, EmbeddedFontCoversLatinGreekAndCyrillic) {
    size_t count = 0;
    const orva::InterfaceFontFile* files = orva::interfaceFontFiles(&count);
    ASSERT_GE(count, 1u);
    EXPECT_STREQ(files[0].name, "ui.otf");
    EXPECT_GT(files[0].size, 100000u) << "a whole font, not a stub";

    ImFont* font = orva::loadInterfaceFonts(atlas(), {});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(atlas().Fonts[0], font) << "the interface font is the default font";
    struct Case {
        ImWchar c;
        const char* what;
    };
    const Case cases[] = {
        {'A', "Basic Latin"},         {0x00E9, "e acute (Latin-1)"}, {0x0142, "l stroke (Latin Extended-A)"},
        {0x0219, "s comma (Latin Extended-B)"}, {0x03A9, "Greek capital omega"}, {0x03BB, "Greek small lambda"},
        {0x0416, "Cyrillic capital zhe"},      {0x044F, "Cyrillic small ya"},    {0x2026, "ellipsis"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(font->IsGlyphInFont(c.c)) << c.what;
        EXPECT_EQ(drawnAs(font, c.c), c.c) << c.what;
    }
}

// The icons are merged into the same font, so an icon and its label share one line.
TEST_F(InterfaceFonts, IconsAreInTheInterfaceFont) {
    ImFont* font = orva::loadInterfaceFonts(atlas(), {});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(atlas().Fonts.Size, 1);
    for (ImWchar c : {ImWchar(0xF1B2), ImWchar(0xF03D), ImWchar(0xF0EB), ImWchar(0xF183)})
        EXPECT_EQ(drawnAs(font, c), c) << "U+" << std::hex << int(c);
}

// Without a system font for a script, its characters show a box: visibly not text (today's "?"
// read as a question mark in a name), and never an empty gap.
TEST_F(InterfaceFonts, UnknownScriptWithoutSystemFontShowsABox) {
    ImFont* font = orva::loadInterfaceFonts(atlas(), {});
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->IsGlyphInFont(kHan));
    EXPECT_EQ(font->FallbackChar, orva::kMissingGlyphChar);
    EXPECT_EQ(drawnAs(font, kHan), orva::kMissingGlyphChar);
    EXPECT_EQ(drawnAs(font, 0x0E01), orva::kMissingGlyphChar) << "Thai is not in the font either";
}

// A fallback that is missing, unreadable or not a font is left out instead of stopping the program
// (ImGui asserts on bad font data).
TEST_F(InterfaceFonts, UnusableFallbackIsLeftOut) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "orva_interface_fonts";
    std::filesystem::create_directories(dir);
    const std::string text = (dir / "not-a-font.ttf").string();
    const std::string tiny = (dir / "tiny.ttf").string();
    ASSERT_TRUE(orva::io::writeFileAtomic(text, "hello, world\n", 13));
    ASSERT_TRUE(orva::io::writeFileAtomic(tiny, "OTTO", 4));
    for (const std::string& path : {(dir / "missing.ttf").string(), text, tiny, dir.string()}) {
        ImGui::DestroyContext(context);
        context = ImGui::CreateContext();
        ImFont* font = orva::loadInterfaceFonts(atlas(), {{path, 0}});
        ASSERT_NE(font, nullptr) << path;
        EXPECT_EQ(atlas().Sources.Size, 2) << path << ": the text and the icons only";
        EXPECT_EQ(drawnAs(font, kHan), orva::kMissingGlyphChar) << path;
        EXPECT_EQ(drawnAs(font, 0x03A9), 0x03A9) << path;
    }
}

// With CJK fonts installed (Debian's fonts-droid-fallback for Chinese and Japanese, fonts-nanum for
// Korean, or fonts-noto-cjk for all three), fontconfig finds them and the characters are drawn from
// them, while Latin still comes from the interface font.
TEST_F(InterfaceFonts, SystemFontsDrawWhatTheyHave) {
    const std::vector<orva::FallbackFont> fallbacks = orva::findSystemFallbackFonts();
    if (fallbacks.empty())
        GTEST_SKIP() << "no font with Chinese, Japanese or Korean characters is installed";
    ImFont* font = orva::loadInterfaceFonts(atlas(), fallbacks);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(atlas().Sources.Size, 2 + int(fallbacks.size())) << "the text, the icons and the fallbacks";
    std::string paths;
    for (const orva::FallbackFont& f : fallbacks) {
        EXPECT_GE(f.faceIndex, 0) << f.path;
        paths += f.path + " ";
    }
    int drawn = 0;
    for (ImWchar c : {kHan, ImWchar(0x672C), ImWchar(0x3042), ImWchar(0xD55C)}) {
        const ImWchar got = drawnAs(font, c);
        EXPECT_TRUE(got == c || got == orva::kMissingGlyphChar) << paths << " U+" << std::hex << int(c);
        drawn += got == c;
    }
    EXPECT_GE(drawn, 1) << "a font is only listed when it adds a script: " << paths;
    EXPECT_EQ(drawnAs(font, 'A'), 'A');
}

// Numbers in fields: every digit as wide as the widest digit of the interface font, at every size
// the interface is drawn at, so a column of values lines up ("1" is narrow in Inter); the other
// characters keep the interface font's widths.
TEST_F(InterfaceFonts, NumberFontHasDigitsOfOneWidth) {
    ImFont* text = orva::loadInterfaceFonts(atlas(), {});
    ASSERT_NE(text, nullptr);
    ImFont* numbers = orva::loadNumberFont(atlas(), *text);
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(atlas().Fonts[0], text) << "the interface font stays the default";
    for (float size : {orva::kInterfaceFontSize, orva::kInterfaceFontSize * 2.0f}) {
        SCOPED_TRACE(size);
        ImFontBaked* plain = text->GetFontBaked(size);
        ImFontBaked* tabular = numbers->GetFontBaked(size);
        float widest = 0.0f, narrowest = 1e9f;
        for (ImWchar c = '0'; c <= '9'; ++c) {
            widest = std::max(widest, plain->FindGlyph(c)->AdvanceX);
            narrowest = std::min(narrowest, plain->FindGlyph(c)->AdvanceX);
        }
        EXPECT_LT(narrowest, widest) << "the interface font's digits differ in width, or this font is not needed";
        for (ImWchar c = '0'; c <= '9'; ++c)
            EXPECT_NEAR(tabular->FindGlyph(c)->AdvanceX, widest, 0.01f) << char(c);
        for (ImWchar c : {ImWchar('.'), ImWchar('-'), ImWchar('m'), ImWchar(0x00B0)})
            EXPECT_EQ(tabular->FindGlyph(c)->AdvanceX, plain->FindGlyph(c)->AdvanceX) << "U+" << std::hex << int(c);
    }
}
