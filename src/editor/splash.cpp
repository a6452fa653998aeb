// The start-up splash: the artwork over a dark veil for 1.6 s, fading out over 0.5 s; a click,
// Escape, Enter or Space ends it at once. It never returns once it has ended.

#include "editor/splash.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "editor/brand_images.h"
#include "version.h"

namespace orva {

namespace {

// The splash is drawn at full opacity for this long; the fade then runs from here to
// kSplashEndSeconds, and the factor 2.0 below turns that 0.5 s gap into a fall from 1 to 0.
constexpr double kSplashHoldSeconds = 1.6;
constexpr double kSplashEndSeconds = 2.1;

} // namespace

void drawSplash(SplashState& state, const BrandImage& image) {
    // Without a texture nothing is drawn and done stays false, so the test is repeated every
    // frame.
    if (state.done || image.texture == 0)
        return;
    const double now = ImGui::GetTime();
    // The clock starts on the first frame the splash is drawn, not when the program starts.
    if (state.start < 0.0)
        state.start = now;
    const double t = now - state.start;
    // Once done is set, the first test returns at once on every later call, so the splash never
    // comes back.
    if (t > kSplashEndSeconds) {
        state.done = true;
        return;
    }
    // At t = 1.85 s, for example, alpha = 1 - 0.25 * 2 = 0.5; the clamp keeps it within 0 and 1
    // near the ends.
    const float alpha =
        t < kSplashHoldSeconds ? 1.0f : std::clamp(float(1.0 - (t - kSplashHoldSeconds) * 2.0), 0.0f, 1.0f);

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    // Focusing the window each frame keeps it in front of the panels for as long as it shows.
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoNav;
    const bool visible = ImGui::Begin("##splash", nullptr, flags);
    // Both style values are used by Begin itself, so they are popped right after it, whether or
    // not the window is visible.
    ImGui::PopStyleVar(2);
    if (visible) {
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const ImVec2 min = viewport->Pos;
        const ImVec2 max(min.x + viewport->Size.x, min.y + viewport->Size.y);
        draw->AddRectFilled(min, max, ImGui::GetColorU32(ImVec4(0.06f, 0.06f, 0.07f, 0.92f * alpha)));

        // The image fits a square half the shorter side: on a 1920 by 1080 viewport that is 540
        // pixels.
        const float side = 0.5f * std::min(viewport->Size.x, viewport->Size.y);
        const ImVec2 size = image.fit(side, side);
        const ImVec2 centre(min.x + 0.5f * viewport->Size.x, min.y + 0.47f * viewport->Size.y);
        const ImVec2 imageMin(centre.x - 0.5f * size.x, centre.y - 0.5f * size.y);
        const ImVec2 imageMax(centre.x + 0.5f * size.x, centre.y + 0.5f * size.y);
        draw->AddImage(ImTextureRef(ImTextureID(image.texture)), imageMin, imageMax, ImVec2(0.0f, 0.0f),
                       ImVec2(1.0f, 1.0f), ImGui::GetColorU32(ImVec4(1.0f, 1.0f, 1.0f, alpha)));

        const std::string caption = std::string("3D Studio ") + kAppVersion;
        const ImVec2 textSize = ImGui::CalcTextSize(caption.c_str());
        const ImVec2 textPos(centre.x - 0.5f * textSize.x, imageMax.y + ImGui::GetTextLineHeight());
        draw->AddText(textPos, ImGui::GetColorU32(ImVec4(0.7f, 0.72f, 0.78f, alpha)), caption.c_str());

        ImGui::SetCursorScreenPos(min);
        // The invisible button covers the whole viewport, so a click anywhere ends the splash.
        const bool clicked = ImGui::InvisibleButton("##dismiss", viewport->Size);
        // Passing false turns off key repeat, so only the first frame of a press counts.
        const bool key = ImGui::IsKeyPressed(ImGuiKey_Escape, false) || ImGui::IsKeyPressed(ImGuiKey_Enter, false) ||
                         ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false) || ImGui::IsKeyPressed(ImGuiKey_Space, false);
        if (clicked || key)
            state.done = true;
    }
    ImGui::End();
}

} // namespace orva
