#pragma once

#include <algorithm>
#include <cfloat>

#include <imgui.h>

// Floating windows and modals that stay on the screen at every window size and interface scale:
// never larger than the work area (the window less the menu bar and the status bar), centred on it
// when they appear, and a modal's body that scrolls while its row of buttons stays in view.
namespace orva::ui {

// The work area less a small margin, so a window's border never touches the screen's edge.
inline ImVec2 screenRoom() {
    const ImVec2 work = ImGui::GetMainViewport()->WorkSize;
    const float margin = 2.0f * ImGui::GetStyle().WindowBorderSize + 2.0f;
    return ImVec2(std::max(work.x - margin, 1.0f), std::max(work.y - margin, 1.0f));
}

// `size` in pixels, at most the screen's room.
inline ImVec2 atMostScreen(ImVec2 size) {
    const ImVec2 room = screenRoom();
    return ImVec2(std::min(size.x, room.x), std::min(size.y, room.y));
}

// The next window is centred on the work area when it appears and never grows past the screen;
// `minWidth` (pixels) holds unless the screen is narrower.
inline void fitNextWindowToScreen(float minWidth = 0.0f) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 room = screenRoom();
    ImGui::SetNextWindowPos(viewport->GetWorkCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(minWidth, room.x), 0.0f), room);
}

// The next window never grows past the screen (it keeps its place; see keepWindowOnScreen).
inline void limitNextWindowToScreen() { ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), screenRoom()); }

// A window that appeared partly off the screen (its place from an earlier, larger window, say)
// moves back onto it. Call between Begin and End.
inline void keepWindowOnScreen() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    const ImVec2 low = viewport->WorkPos;
    const ImVec2 high(viewport->WorkPos.x + viewport->WorkSize.x - size.x,
                      viewport->WorkPos.y + viewport->WorkSize.y - size.y);
    const ImVec2 fixed(std::max(low.x, std::min(pos.x, high.x)), std::max(low.y, std::min(pos.y, high.y)));
    if (fixed.x != pos.x || fixed.y != pos.y)
        ImGui::SetWindowPos(fixed);
}

// The body of a modal above `footerRows` rows of buttons: as tall as its content while that fits
// on the screen, else as tall as fits, scrolling. Always pair with endModalBody.
// With `fitWidth` the body is as wide as its content too (for modals that size themselves).
inline void beginModalBody(int footerRows = 1, bool fitWidth = false) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float chrome = ImGui::GetFrameHeight() + 2.0f * style.WindowPadding.y + style.ItemSpacing.y +
                         float(footerRows) * ImGui::GetFrameHeightWithSpacing();
    const float room = std::max(screenRoom().y - chrome, ImGui::GetFrameHeightWithSpacing());
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(FLT_MAX, room));
    ImGuiChildFlags flags = ImGuiChildFlags_AutoResizeY | ImGuiChildFlags_NavFlattened;
    if (fitWidth)
        flags |= ImGuiChildFlags_AutoResizeX;
    ImGui::BeginChild("##modal-body", ImVec2(0.0f, 0.0f), flags);
}

inline void endModalBody() { ImGui::EndChild(); }

} // namespace orva::ui
