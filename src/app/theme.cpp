/*
 * Defines the editor's look: a small palette of greys and the accent, the sizes and colour
 * assignments applied over ImGui's dark preset, and the interface scale. applyEditorTheme always
 * starts from a default style. setUpEditorInterface loads the fonts and then applies the theme,
 * and updateInterfaceScale reapplies it only when the computed scale changes. Static asserts tie
 * the docking values kept by the dock layout to this palette, so changing one side without the
 * other fails to compile.
 */
#include "app/theme.h"

#include "app/interface_fonts.h"
#include "editor/dock_layout.h"
#include "io/preferences.h"

#include <vector>

namespace orva {

namespace {

// The palette: a few greys and the accent.
constexpr ImVec4 kPanel{0.145f, 0.145f, 0.153f, 1.0f};  // window and child backgrounds
constexpr ImVec4 kChrome{0.11f, 0.11f, 0.118f, 1.0f};   // title bars, menu bar, tabs, empty dock space
constexpr ImVec4 kControl{0.235f, 0.235f, 0.25f, 1.0f}; // frames, buttons, scrollbar grabs
// Hover lifts a control clearly off its neighbours; a focused (active) field takes a tint of the accent.
constexpr ImVec4 kControlHover{0.33f, 0.33f, 0.355f, 1.0f};
constexpr ImVec4 kControlFocus{0.2f, 0.27f, 0.39f, 1.0f};
constexpr ImVec4 kPressed{0.2f, 0.38f, 0.7f, 1.0f}; // pressed buttons and headers, hovered separators
constexpr ImVec4 kLine{0.06f, 0.06f, 0.07f, 1.0f};  // borders and separators
// Fully transparent; hides the border shadow, the resize grip and the dimmed selected tab's
// overline.
constexpr ImVec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};

// Keeps the colour and replaces its opacity. Being constexpr, it lets derived constants such as
// kDockingPreview be checked by the static asserts.
constexpr ImVec4 withAlpha(ImVec4 c, float a) { return ImVec4(c.x, c.y, c.z, a); }
// Compares all four channels exactly; being constexpr, it can be used in the static asserts below.
constexpr bool sameColor(ImVec4 a, ImVec4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// ImGui's master branch has no docking style fields; the dock layout keeps the theme's values itself.
constexpr float kDockingSeparatorSize = 2.0f;
constexpr ImVec4 kDockingEmptyBg = kChrome;
constexpr ImVec4 kDockingPreview = withAlpha(kThemeAccent, 0.5f);
// Changing ui::kDockSeparatorSize or either dock colour in editor/dock_layout.h without the
// matching value here, or the reverse, stops the build.
static_assert(ui::kDockSeparatorSize == kDockingSeparatorSize, "the dock splitter width follows the theme");
static_assert(sameColor(ui::kDockEmptyBgColor, kDockingEmptyBg), "empty dock space follows the theme");
static_assert(sameColor(ui::kDockPreviewColor, kDockingPreview), "the dragged splitter follows the theme");

// Sizes for a scale of 1. applyEditorTheme scales them afterwards with ScaleAllSizes, so they must
// not be prescaled.
void applySizes(ImGuiStyle& style) {
    style.WindowPadding = ImVec2(8.0f, 8.0f);
    style.WindowRounding = 4.0f;
    style.WindowBorderSize = 1.0f;
    // ImGuiDir_None removes the window menu button from title bars.
    style.WindowMenuButtonPosition = ImGuiDir_None;
    style.ChildRounding = 4.0f;
    style.PopupRounding = 4.0f;
    style.FramePadding = ImVec2(6.0f, 4.0f);
    style.FrameRounding = 3.0f;
    style.FrameBorderSize = 0.0f;
    style.ItemSpacing = ImVec2(8.0f, 5.0f);
    style.ItemInnerSpacing = ImVec2(5.0f, 4.0f);
    style.IndentSpacing = 14.0f;
    style.ScrollbarSize = 12.0f;
    style.ScrollbarRounding = 6.0f;
    style.GrabRounding = 3.0f;
    style.TabRounding = 4.0f;
}

// c is the style's Colors array, indexed by ImGuiCol_. Colours not set here keep the dark preset's
// values, because applyEditorTheme applies the preset first.
void applyColors(ImVec4* c) {
    c[ImGuiCol_Text] = ImVec4(0.88f, 0.88f, 0.89f, 1.0f);
    c[ImGuiCol_TextDisabled] = ImVec4(0.5f, 0.5f, 0.52f, 1.0f);

    c[ImGuiCol_WindowBg] = kPanel;
    c[ImGuiCol_ChildBg] = kPanel;
    c[ImGuiCol_ScrollbarBg] = kPanel;
    c[ImGuiCol_TabDimmedSelected] = kPanel;
    c[ImGuiCol_PopupBg] = ImVec4(0.12f, 0.12f, 0.128f, 0.98f);

    c[ImGuiCol_Border] = kLine;
    c[ImGuiCol_Separator] = kLine;
    c[ImGuiCol_BorderShadow] = kClear;
    c[ImGuiCol_ResizeGrip] = kClear;
    c[ImGuiCol_TabDimmedSelectedOverline] = kClear;

    c[ImGuiCol_FrameBg] = kControl;
    c[ImGuiCol_ScrollbarGrab] = kControl;
    c[ImGuiCol_Button] = kControl;
    c[ImGuiCol_TabHovered] = kControlHover;
    c[ImGuiCol_FrameBgHovered] = kControlHover;
    c[ImGuiCol_ScrollbarGrabHovered] = kControlHover;
    c[ImGuiCol_ButtonHovered] = kControlHover;
    c[ImGuiCol_FrameBgActive] = kControlFocus;
    c[ImGuiCol_ScrollbarGrabActive] = ImVec4(0.36f, 0.36f, 0.38f, 1.0f);

    c[ImGuiCol_TitleBg] = kChrome;
    c[ImGuiCol_TitleBgActive] = kChrome;
    c[ImGuiCol_TitleBgCollapsed] = kChrome;
    c[ImGuiCol_MenuBarBg] = kChrome;
    c[ImGuiCol_Tab] = kChrome;
    c[ImGuiCol_TabDimmed] = kChrome;

    c[ImGuiCol_CheckMark] = kThemeAccent;
    c[ImGuiCol_SliderGrab] = kThemeAccent;
    c[ImGuiCol_SliderGrabActive] = kThemeAccent;
    c[ImGuiCol_SeparatorActive] = kThemeAccent;
    c[ImGuiCol_ResizeGripActive] = kThemeAccent;
    c[ImGuiCol_TabSelectedOverline] = kThemeAccent;
    c[ImGuiCol_NavCursor] = kThemeAccent;

    c[ImGuiCol_ButtonActive] = kPressed;
    c[ImGuiCol_HeaderActive] = kPressed;
    c[ImGuiCol_SeparatorHovered] = kPressed;
    c[ImGuiCol_ResizeGripHovered] = kPressed;
    c[ImGuiCol_Header] = ImVec4(0.23f, 0.33f, 0.52f, 0.85f);
    c[ImGuiCol_HeaderHovered] = ImVec4(0.27f, 0.38f, 0.6f, 0.8f);
    c[ImGuiCol_TabSelected] = ImVec4(0.188f, 0.188f, 0.2f, 1.0f);

    c[ImGuiCol_TextSelectedBg] = withAlpha(kThemeAccent, 0.35f);
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.45f);
}

} // namespace

void applyEditorTheme(float scale) {
    // The negated test also catches NaN, which fails every comparison: 0, negatives and NaN all
    // give 1.
    if (!(scale > 0.0f))
        scale = 1.0f;
    ImGuiStyle& style = ImGui::GetStyle();
    // The order matters: the default style, then the preset, then the editor's values, then
    // ScaleAllSizes last, so that every size is scaled exactly once.
    style = ImGuiStyle();
    ImGui::StyleColorsDark(&style);
    applySizes(style);
    applyColors(style.Colors);
    style.ScaleAllSizes(scale);
    // Text is drawn from the vector font at the scaled size, never a stretched bitmap.
    style.FontSizeBase = kInterfaceFontSize;
    style.FontScaleDpi = scale;
}

void setUpEditorInterface(float scale, const InterfaceFontOptions& fonts) {
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigWindowsMoveFromTitleBarOnly = true;
    // Without the compiled-in font (which cannot happen in a good build) the interface still has text.
    ImFont* text = loadInterfaceFonts(*io.Fonts, fonts.systemFallback ? findSystemFallbackFonts() : std::vector<FallbackFont>());
    // The number font is built from the interface font, so it is added only when that font exists.
    // Otherwise ImGui's built-in font keeps the atlas from being empty.
    if (text)
        loadNumberFont(*io.Fonts, *text);
    else
        io.Fonts->AddFontDefault();
    // The theme comes after the fonts, so FontSizeBase and FontScaleDpi apply to the fonts just
    // added.
    applyEditorTheme(scale);
}

float interfaceScale(float displayScale, int percent) {
    // Display scales above 8 are treated as unusable, like non-positive ones and NaN. For example,
    // displayScale 2 with a percent of 125 gives 2.5 when 125 lies in the preference range.
    if (!(displayScale > 0.0f) || displayScale > 8.0f)
        displayScale = 1.0f;
    if (percent < io::Preferences::kMinInterfaceScalePercent || percent > io::Preferences::kMaxInterfaceScalePercent)
        percent = 100;
    return displayScale * float(percent) / 100.0f;
}

bool updateInterfaceScale(float displayScale, int percent, float& applied) {
    const float scale = interfaceScale(displayScale, percent);
    // Exact comparison works because interfaceScale gives the same value for the same inputs, so
    // unchanged settings never reapply the theme each frame.
    if (scale == applied)
        return false;
    applyEditorTheme(scale);
    // Stored only after the theme is applied, so applied always names the scale now in effect.
    applied = scale;
    return true;
}

} // namespace orva
