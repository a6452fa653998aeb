#pragma once

#include "editor/status_line.h"

namespace orva {

// The filters of the Messages window, kept between frames.
struct MessagesWindowState {
    bool showInfo = true;
    bool showWarnings = true;
    bool showErrors = true;
    size_t seenEntries = 0; // the log's length when last drawn; more means scroll to the newest
};

// The "Messages" window: the session's log with time, kind and text, newest at the bottom,
// filtered by kind; the full text of every line wraps and can be copied. Closable through `open`.
void drawMessagesWindow(MessagesWindowState& state, StatusLine& status, bool* open);

// The label of a message kind in the log ("Info", "Warning", "Error").
const char* messageKindName(MessageKind kind);

} // namespace orva
