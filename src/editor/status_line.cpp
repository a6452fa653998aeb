/*
 * Keeps the status bar's message with its kind and ImGui time, a capped log of every non-empty
 * message with the local clock time, and a pending error for the modal. set stores and logs the
 * message; error stores the title and detail, raises the flag and then goes through set. visible
 * and color measure the message's age whenever they are called. The modal opens in two steps:
 * openPendingErrorModal clears the flag and opens the popup, then drawErrorModal draws it on each
 * frame while it stays open.
 */
#include "editor/status_line.h"

#include "editor/ui_scale.h"

#include <ctime>

#include "editor/fit_widgets.h"

namespace orva {

namespace {

// Without an ImGui context the time reads 0, so a message set before the context exists is stamped
// 0.
double imguiTime() { return ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0; }

// How long a status message stays bright.
constexpr double kStatusFreshSeconds = 8.0;

} // namespace

void StatusLine::set(const std::string& message, MessageKind kind) {
    message_ = message;
    kind_ = kind;
    time_ = imguiTime();
    if (!message.empty())
        log(kind, message);
}

void StatusLine::log(MessageKind kind, const std::string& text) {
    // The clock text stays empty when localtime_r fails.
    char clock[16] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(clock, sizeof(clock), "%H:%M:%S", &local);
    // At 2000 entries this erases 2000 - 2000 + 1 = 1 of the oldest, so the push below leaves
    // exactly 2000.
    if (log_.size() >= kMaxLogEntries)
        log_.erase(log_.begin(), log_.begin() + ptrdiff_t(log_.size() - kMaxLogEntries + 1));
    log_.push_back(LogEntry{clock, kind, text});
}

void StatusLine::error(const std::string& title, const std::string& detail) {
    errorTitle_ = title;
    errorDetail_ = detail;
    openErrorModal_ = true;
    set(title + ": " + detail, MessageKind::Error);
}

bool StatusLine::visible() const { return !message_.empty() && imguiTime() - time_ < kShowSeconds; }

ImVec4 StatusLine::color() const {
    const bool fresh = imguiTime() - time_ < kStatusFreshSeconds;
    ImVec4 c = kind_ == MessageKind::Error     ? ImVec4(1.0f, 0.5f, 0.45f, 1.0f)
               : kind_ == MessageKind::Warning ? ImVec4(1.0f, 0.8f, 0.35f, 1.0f)
                                               : ImVec4(0.9f, 0.9f, 0.9f, 1.0f);
    // A message shows for 10 s but is bright for only 8, so from 8 s to 10 s it is drawn at 62%
    // brightness.
    if (!fresh)
        c = ImVec4(c.x * 0.62f, c.y * 0.62f, c.z * 0.62f, 1.0f);
    return c;
}

void StatusLine::openPendingErrorModal() {
    if (!openErrorModal_)
        return;
    openErrorModal_ = false;
    ImGui::OpenPopup("Error##modal");
}

void StatusLine::drawErrorModal() {
    ImGui::SetNextWindowSize(ImVec2(ui::em(32.0f), 0.0f), ImGuiCond_Appearing);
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
    if (ImGui::Button("OK", ImVec2(ui::em(8.0f), 0.0f)) || keyClose)
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

} // namespace orva
