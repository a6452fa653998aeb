#pragma once

#include "document/document_state.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

// The document's undo and redo history of whole-state snapshots, each with the label the Edit
// menu shows after "Undo " or "Redo ". Entries are moved in and out, never copied: the document
// copies its state once, when it takes a checkpoint, and that copy shares every mesh with the
// live scene (meshes are copy-on-write), so a step costs only the meshes its change replaced.
namespace orva {

class UndoStack {
public:
    struct Entry {
        std::string label;
        DocumentState state;
    };

    std::deque<Entry> undoEntries; // oldest first; the back is undone next
    std::deque<Entry> redoEntries; // the back is redone next
    size_t capacity = 100;         // the most undo entries kept
    size_t memoryLimit = 0;        // bytes of unshared meshes the history may hold; 0: no limit

    explicit UndoStack(size_t capacity = 100) : capacity(capacity) {}

    // Records `state` as it was before a change; drops the oldest entries beyond the capacity and
    // ends the redo branch.
    void push(std::string label, DocumentState state);
    // Swap `current` with the most recent snapshot of one side; false (and `current` untouched)
    // when that side is empty. The entry moved to the other side keeps the label.
    bool undo(DocumentState& current);
    bool redo(DocumentState& current);
    void clear();

    // Labels of the next undo and redo, empty when there is none.
    const std::string& undoLabel() const;
    const std::string& redoLabel() const;

    // The bytes of mesh data the history holds beyond `current`: each mesh counted once, in the
    // newest entry that holds it, and not at all when `current` holds it too.
    size_t memoryBytes(const DocumentState& current);
    // Drops the oldest undo entries while memoryBytes exceeds memoryLimit, always keeping the
    // newest one (a single step larger than the limit stays undoable). Returns the bytes held after.
    size_t trimToMemoryLimit(const DocumentState& current);

private:
    struct SizeOf {
        uint64_t revision;
        size_t bytes;
    };
    // Byte counts of history-only meshes by uid; such meshes are immutable, so each is counted once.
    std::unordered_map<uint64_t, SizeOf> sizeCache_;

    // Unshared bytes per undo entry (oldest first) and of the whole redo side, into the arguments.
    void account(const DocumentState& current, std::vector<size_t>& undoBytes, size_t& redoBytes);
};

// The heap bytes of a mesh's vertices and faces (capacities, not sizes: what it really holds).
size_t meshMemoryBytes(const Mesh& mesh);

} // namespace orva
