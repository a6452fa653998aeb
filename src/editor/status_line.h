#pragma once

#include <string>

#include <imgui.h>

namespace orva {

// The status line's message and the error modal behind failed commands. Every part of the editor
// reports through one of these; only the shell draws them.
class StatusLine {
public:
    // Shows `message`; its age is measured in ImGui time (0 without a context).
    void set(const std::string& message);
    // Reports a failed command: "Error##modal" opens with `title` and `detail` when the modals are
    // next drawn, and both are repeated on the status line.
    void error(const std::string& title, const std::string& detail);

    const std::string& message() const { return message_; }
    // ImGui time at which the message was set.
    double time() const { return time_; }
    // The colour of the message now: bright for 8 seconds after it was set, then dim.
    ImVec4 color() const;
    const std::string& errorTitle() const { return errorTitle_; }
    const std::string& errorDetail() const { return errorDetail_; }
    // An error was reported and its modal has not been opened yet.
    bool errorPending() const { return openErrorModal_; }

    // Opens the error modal when an error waits for it (call where popups may open).
    void openPendingErrorModal();
    // Draws the error modal while it is open; OK, Enter or Escape closes it.
    void drawErrorModal();

private:
    std::string message_;
    double time_ = 0.0;
    std::string errorTitle_;
    std::string errorDetail_;
    bool openErrorModal_ = false;
};

} // namespace orva
