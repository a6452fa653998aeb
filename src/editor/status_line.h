#pragma once

#include <string>
#include <vector>

#include <imgui.h>

namespace orva {

// How much a message matters: errors stop what the user asked for (and open the error modal),
// warnings say that something was done differently or only in part, information reports an outcome.
enum class MessageKind { Info, Warning, Error };

// One line of the session's message log.
struct LogEntry {
    std::string time; // local wall-clock time, "HH:MM:SS"
    MessageKind kind = MessageKind::Info;
    std::string text;
};

// The status line's message, the session's message log (the Messages window) and the error modal
// behind failed commands. Every part of the editor reports through one of these; only the shell
// draws them.
class StatusLine {
public:
    // Shows `message` and adds it to the log; its age is measured in ImGui time (0 without a
    // context). An empty message clears the line and is not logged.
    void set(const std::string& message, MessageKind kind = MessageKind::Info);
    void warn(const std::string& message) { set(message, MessageKind::Warning); }
    // Adds a line to the log without showing it (the details behind a short status message).
    void log(MessageKind kind, const std::string& text);
    // Reports a failed command: "Error##modal" opens with `title` and `detail` when the modals are
    // next drawn, and both are repeated on the status line.
    void error(const std::string& title, const std::string& detail);

    const std::string& message() const { return message_; }
    MessageKind kind() const { return kind_; }
    // Oldest first; at most kMaxLogEntries, the oldest dropped first.
    const std::vector<LogEntry>& entries() const { return log_; }
    void clearLog() { log_.clear(); }
    // The status bar shows a message for this long after it was set.
    static constexpr double kShowSeconds = 10.0;
    static constexpr size_t kMaxLogEntries = 2000;
    // The message is recent enough to be shown on the status bar.
    bool visible() const;
    // ImGui time at which the message was set.
    double time() const { return time_; }
    // The colour of the message now, by its kind: bright for 8 seconds after it was set, then dim.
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
    MessageKind kind_ = MessageKind::Info;
    double time_ = 0.0;
    std::vector<LogEntry> log_;
    std::string errorTitle_;
    std::string errorDetail_;
    bool openErrorModal_ = false;
};

} // namespace orva
