#include "editor/status_line.h"

namespace orva {

namespace {

double imguiTime() { return ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0; }

// How long a status message stays bright.
constexpr double kStatusFreshSeconds = 8.0;

} // namespace

void StatusLine::set(const std::string& message) {
    message_ = message;
    time_ = imguiTime();
}

void StatusLine::error(const std::string& title, const std::string& detail) {
    errorTitle_ = title;
    errorDetail_ = detail;
    openErrorModal_ = true;
    set(title + ": " + detail);
}

ImVec4 StatusLine::color() const {
    const bool fresh = imguiTime() - time_ < kStatusFreshSeconds;
    return fresh ? ImVec4(0.9f, 0.9f, 0.9f, 1.0f) : ImVec4(0.55f, 0.55f, 0.57f, 1.0f);
}

void StatusLine::openPendingErrorModal() {
    if (!openErrorModal_)
        return;
    openErrorModal_ = false;
    ImGui::OpenPopup("Error##modal");
}

void StatusLine::drawErrorModal() {
    ImGui::SetNextWindowSize(ImVec2(480.0f, 0.0f), ImGuiCond_Appearing);
    if (!ImGui::BeginPopupModal("Error##modal", nullptr, ImGuiWindowFlags_NoSavedSettings))
        return;
    ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", errorTitle_.c_str());
    ImGui::TextWrapped("%s", errorDetail_.c_str());
    ImGui::Spacing();
    // The Enter that confirmed a prompt and caused the error is still down in the frame the modal
    // appears: keys count only from the next frame, or the message would vanish unseen.
    const bool keyClose = !ImGui::IsWindowAppearing() &&
                          (ImGui::IsKeyPressed(ImGuiKey_Enter, false) ||
                           ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false) || ImGui::IsKeyPressed(ImGuiKey_Escape, false));
    if (ImGui::Button("OK", ImVec2(120.0f, 0.0f)) || keyClose)
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

} // namespace orva
