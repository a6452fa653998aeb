#include "document/undo_stack.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace orva {

namespace {

// Moves the back entry of `from` onto `to`, carrying its label and the current state, and makes
// the entry's state current. The two sides together never exceed the capacity: only push adds.
bool swapBack(std::deque<UndoStack::Entry>& from, std::deque<UndoStack::Entry>& to, DocumentState& current) {
    if (from.empty())
        return false;
    UndoStack::Entry entry = std::move(from.back());
    from.pop_back();
    to.push_back({std::move(entry.label), std::move(current)});
    current = std::move(entry.state);
    return true;
}

} // namespace

void UndoStack::push(std::string label, DocumentState state) {
    undoEntries.push_back({std::move(label), std::move(state)});
    while (undoEntries.size() > capacity)
        undoEntries.pop_front();
    redoEntries.clear();
}

bool UndoStack::undo(DocumentState& current) { return swapBack(undoEntries, redoEntries, current); }

bool UndoStack::redo(DocumentState& current) { return swapBack(redoEntries, undoEntries, current); }

void UndoStack::clear() {
    undoEntries.clear();
    redoEntries.clear();
}

const std::string& UndoStack::undoLabel() const {
    static const std::string kNone;
    return undoEntries.empty() ? kNone : undoEntries.back().label;
}

const std::string& UndoStack::redoLabel() const {
    static const std::string kNone;
    return redoEntries.empty() ? kNone : redoEntries.back().label;
}

size_t meshMemoryBytes(const Mesh& mesh) {
    size_t bytes = sizeof(Mesh) + mesh.vertices.capacity() * sizeof(Vertex) + mesh.faces.capacity() * sizeof(Face);
    for (const Face& face : mesh.faces)
        bytes += face.indices.capacity() * sizeof(uint32_t) + face.uvs.capacity() * sizeof(glm::vec2);
    return bytes;
}

void UndoStack::account(const DocumentState& current, std::vector<size_t>& undoBytes, size_t& redoBytes) {
    std::unordered_set<const Mesh*> seen;
    std::unordered_map<uint64_t, SizeOf> usedSizes;
    // The bytes of the meshes of `state` that nothing newer holds; every mesh is then seen.
    auto unshared = [&](const DocumentState& state, bool count) {
        size_t bytes = 0;
        for (const auto& object : state.scene.objects) {
            const Mesh* mesh = object->mesh.get();
            if (!mesh || !seen.insert(mesh).second || !count)
                continue;
            auto it = sizeCache_.find(mesh->uid);
            if (it == sizeCache_.end() || it->second.revision != mesh->revision)
                it = sizeCache_.insert_or_assign(mesh->uid, SizeOf{mesh->revision, meshMemoryBytes(*mesh)}).first;
            usedSizes.insert(*it);
            bytes += it->second.bytes;
        }
        return bytes;
    };
    unshared(current, false);
    redoBytes = 0;
    for (auto it = redoEntries.rbegin(); it != redoEntries.rend(); ++it)
        redoBytes += unshared(it->state, true);
    undoBytes.assign(undoEntries.size(), 0);
    for (size_t i = undoEntries.size(); i-- > 0;)
        undoBytes[i] = unshared(undoEntries[i].state, true);
    sizeCache_ = std::move(usedSizes); // forget meshes the history no longer holds
}

size_t UndoStack::memoryBytes(const DocumentState& current) {
    std::vector<size_t> undoBytes;
    size_t total = 0;
    account(current, undoBytes, total);
    for (size_t bytes : undoBytes)
        total += bytes;
    return total;
}

size_t UndoStack::trimToMemoryLimit(const DocumentState& current) {
    std::vector<size_t> undoBytes;
    size_t total = 0;
    account(current, undoBytes, total);
    for (size_t bytes : undoBytes)
        total += bytes;
    if (memoryLimit == 0)
        return total;
    // The oldest entry's unshared meshes are held by nothing newer, so dropping it frees them.
    size_t dropped = 0;
    while (total > memoryLimit && undoEntries.size() > 1) {
        total -= undoBytes[dropped++];
        undoEntries.pop_front();
    }
    return total;
}

} // namespace orva
