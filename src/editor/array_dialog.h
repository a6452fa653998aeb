#pragma once

#include "document/document.h"

// The "Array" dialog of Object > "Array...": how many copies, the offset and rotation step between
// them, and whether they are merged into each object's mesh. "OK" runs Document::arraySelectedObjects
// and reports on the status line; the values are kept for the next time.
namespace orva {

class StatusLine;

struct ArrayDialogState {
    bool requestOpen = false; // set by the menu; the dialog opens on the next draw
    Document::ArrayOptions options;
};

void drawArrayDialog(ArrayDialogState& state, Document& document, StatusLine& status);

} // namespace orva
