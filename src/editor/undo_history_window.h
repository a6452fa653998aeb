#pragma once

namespace orva {

class Document;

// Edit > "Undo History...": every step of the undo history by its label, oldest first, with the
// steps that can be redone below the current one; clicking a row jumps to the state after it.
struct UndoHistoryWindowState {
    bool open = false;
};

void drawUndoHistoryWindow(UndoHistoryWindowState& state, Document& document);

} // namespace orva
