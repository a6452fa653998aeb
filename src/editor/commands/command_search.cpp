// The command search: a text field over a ranked list of every command of the registry.

#include "editor/commands/command_search.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include "editor/commands/command_menus.h"
#include "editor/window_fit.h"

namespace orva {

//-----------------------------------------------------------------------------
// [SECTION] Ranking
//-----------------------------------------------------------------------------

namespace {

// These characters end a word, so the character after one starts a new word for the bonus; '>' is
// among them because the searched path text joins its parts with " > ".
bool isSeparator(char c) { return c == ' ' || c == '/' || c == '.' || c == '_' || c == '-' || c == '>'; }

// The cast to unsigned char keeps std::tolower defined for bytes above 127, such as the parts of a
// UTF-8 label.
char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

// What a character of the text is worth when a query character lands on it.
int startBonus(std::string_view text, size_t i) {
    // A start of the text is worth 10, a word start after a separator or at a lower-to-upper step
    // 8, anything else 0. In "mesh.loop_cut" the 'l' after '.' and the 'c' after '_' earn 8 each.
    if (i == 0)
        return 10;
    const char before = text[i - 1], here = text[i];
    if (isSeparator(before) && !isSeparator(here))
        return 8;
    if (std::isupper(static_cast<unsigned char>(here)) && std::islower(static_cast<unsigned char>(before)))
        return 8;
    return 0;
}

// A space in the query stands for any separator, so "mesh merge" matches across the " > " of a
// path, and "loop cut" matches the id "mesh.loop_cut".
bool sameChar(char t, char q) { return q == ' ' ? isSeparator(t) : lower(t) == lower(q); }

// The mark for "no match ends here" is a quarter of INT_MIN, far below any real score; sums are
// only formed from entries above it.
constexpr int kNone = INT_MIN / 4;
constexpr int kConsecutiveBonus = 6;

} // namespace

// The score comes from dynamic programming over query characters (rows) and text positions: each
// row keeps, for every position, the best score with that query character placed there. A jump
// from any earlier position gains 1 plus the start bonus, and a step from the position just before
// also gains kConsecutiveBonus.
int fuzzyScore(std::string_view text, std::string_view query) {
    if (query.empty())
        return 0;
    const size_t n = text.size(), m = query.size();
    // A query longer than the text cannot have all its characters placed in order.
    if (m > n)
        return -1;
    // best[i]: the best score of the query so far with its last character on text[i].
    std::vector<int> best(n, kNone), next(n, kNone);
    for (size_t i = 0; i < n; ++i)
        if (sameChar(text[i], query[0]))
            best[i] = 1 + startBonus(text, i);
    // Query character j needs j characters of the text before it, so positions start at j.
    for (size_t j = 1; j < m; ++j) {
        int before = kNone; // the best of best[0 .. i-2]
        std::fill(next.begin(), next.end(), kNone);
        for (size_t i = j; i < n; ++i) {
            if (i >= 2)
                before = std::max(before, best[i - 2]);
            if (!sameChar(text[i], query[j]))
                continue;
            const int gain = 1 + startBonus(text, i);
            // A match after a gap builds on the best of all positions up to i-2. Position i-1 is
            // left to the consecutive case below, which is always at least as good there.
            int score = before > kNone ? before + gain : kNone;
            if (best[i - 1] > kNone)
                score = std::max(score, best[i - 1] + gain + kConsecutiveBonus);
            next[i] = score;
        }
        best.swap(next);
    }
    // For example, "sa" against "Save": 's' at 0 gives 1+10 = 11 and 'a' at 1 gives 11+1+6 = 18.
    // The result is 18*4 - (4-2)/4 = 72, while against "Save As..." it is 72 - 8/4 = 70. The floor
    // of 1 keeps every match at or above 1, apart from the 0 of an empty query.
    const int top = *std::max_element(best.begin(), best.end());
    if (top <= kNone)
        return -1;
    // Of two equal matches the shorter text is the closer one ("Save" before "Save As...").
    return std::max(top * 4 - int(n - m) / 4, 1);
}

std::string commandMenuPath(const Command& command) {
    return command.menus.empty() ? std::string() : ui::menuPathText(command.menus.front());
}

// Every command with a label becomes a hit when the query is empty. Otherwise only those that
// match one of its texts do, scored by the best of them.
std::vector<CommandSearchHit> searchCommands(const CommandRegistry& registry, std::string_view query) {
    const std::vector<std::string>& recent = registry.recent();
    // The position in recent(): 0 for the newest, -1 for a command not run lately.
    const auto recentRank = [&](const Command& command) -> int {
        const auto found = std::find(recent.begin(), recent.end(), command.id);
        return found == recent.end() ? -1 : int(found - recent.begin());
    };
    // Spaces around the query are no part of it.
    while (!query.empty() && query.front() == ' ')
        query.remove_prefix(1);
    while (!query.empty() && query.back() == ' ')
        query.remove_suffix(1);

    std::vector<CommandSearchHit> hits;
    for (const Command& command : registry.commands()) {
        // A command with no label cannot be listed as a row.
        if (command.label.empty())
            continue;
        const int rank = recentRank(command);
        int score = 0;
        if (query.empty()) {
            // The recent ones first, newest first; the rest keep the table's order.
            score = rank >= 0 ? int(CommandRegistry::kMaxRecent) - rank : 0;
        } else {
            const std::string label = CommandRegistry::currentLabel(command);
            const std::string path = commandMenuPath(command);
            int best = -1;
            // Each text is scored on its own and weighted, so the label (4) outranks the same
            // match in the path or the id (3).
            const auto consider = [&](std::string_view text, int weight) {
                const int s = fuzzyScore(text, query);
                if (s >= 0)
                    best = std::max(best, s * weight);
            };
            consider(label, 4);
            if (label != command.label)
                consider(command.label, 4);
            if (!path.empty())
                consider(path + " > " + command.label, 3);
            consider(command.id, 3);
            if (best < 0)
                continue;
            score = best;
            // With a query the recency bonus is scaled by 4 to weigh against the weighted match
            // scores: the newest command gains (8-0)*4 = 32, the eighth 4.
            if (rank >= 0)
                score += (int(CommandRegistry::kMaxRecent) - rank) * 4;
        }
        hits.push_back({&command, score, CommandRegistry::unavailableReason(command)});
    }
    // A stable sort keeps the table's order among equal scores, which with an empty query is every
    // command that was not run lately.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const CommandSearchHit& a, const CommandSearchHit& b) { return a.score > b.score; });
    return hits;
}

//-----------------------------------------------------------------------------
// [SECTION] Window
//-----------------------------------------------------------------------------

void openCommandSearch(CommandSearchState& state) {
    // A set focusField makes drawCommandSearch open the popup in the next frame and put the
    // keyboard in the field.
    state.open = true;
    state.query.clear();
    state.chosen = 0;
    state.focusField = true;
    state.scrollToChosen = true;
}

namespace {

// The text after "##" gives the popup an id of its own, apart from the visible title.
constexpr const char* kPopupName = "Search Commands##command-search";

// The id is only stored: runPendingCommandSearch runs it in the next frame, once the popup is
// closed.
void pick(CommandSearchState& state, const Command& command) {
    state.pending = command.id;
    state.open = false;
    ImGui::CloseCurrentPopup();
}

int moveChosen(ImGuiInputTextCallbackData* data) {
    auto& state = *static_cast<CommandSearchState*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackHistory) {
        // Up and Down move the chosen row by one without a bound here; drawCommandSearch clamps it
        // to the list after each search.
        state.chosen += data->EventKey == ImGuiKey_UpArrow ? -1 : data->EventKey == ImGuiKey_DownArrow ? 1 : 0;
        state.scrollToChosen = true;
    }
    return 0;
}

// A line of text from `x` to at most `right`, cut with an ellipsis when it is wider.
void textAt(ImDrawList* draw, float x, float y, float right, ImU32 color, const std::string& text) {
    if (text.empty() || right <= x)
        return;
    const float width = ImGui::CalcTextSize(text.c_str()).x;
    if (x + width <= right) {
        draw->AddText(ImVec2(x, y), color, text.c_str());
        return;
    }
    // RenderTextEllipsis draws in the style's text colour, so the wanted colour is pushed around
    // the call.
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    const float lineHeight = ImGui::GetTextLineHeight();
    ImGui::RenderTextEllipsis(draw, ImVec2(x, y), ImVec2(right, y + lineHeight), right, text.c_str(), nullptr,
                              nullptr);
    ImGui::PopStyleColor();
}

// One row: the label, then the menu path when there is room, and the keys at the right end.
// True when it was clicked.
bool drawRow(const CommandSearchHit& hit, const CommandRegistry& registry, bool chosen, bool scrollHere) {
    const Command& command = *hit.command;
    const bool available = hit.unavailable.empty();
    // The command id scopes the row's ImGui ids, so rows stay apart even when two commands show
    // the same label.
    ImGui::PushID(command.id.c_str());
    const std::string id = "##" + command.id;
    // The row's text stays within the list's content (a selectable reaches half a spacing past it).
    const float left = ImGui::GetCursorScreenPos().x;
    const float contentRight = left + ImGui::GetContentRegionAvail().x;
    ImGuiSelectableFlags flags = ImGuiSelectableFlags_NoAutoClosePopups;
    if (!available)
        flags |= ImGuiSelectableFlags_Disabled;
    // The selectable has an empty visible label and only makes the clickable, highlighted row; its
    // texts are drawn over it below.
    const bool clicked = ImGui::Selectable(id.c_str(), chosen, flags, ImVec2(0.0f, ImGui::GetTextLineHeight()));
    if (scrollHere)
        ImGui::SetScrollHereY(0.5f);
    if (!available)
        ImGui::SetItemTooltip("%s", hit.unavailable.c_str());
    else if (!command.tooltip.empty())
        ImGui::SetItemTooltip("%s", command.tooltip.c_str());
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImU32 strong = ImGui::GetColorU32(available ? ImGuiCol_Text : ImGuiCol_TextDisabled);
    const ImU32 faint = ImGui::GetColorU32(ImGuiCol_TextDisabled);
    const std::string label = CommandRegistry::currentLabel(command);
    const std::string path = commandMenuPath(command);
    const std::string keys = registry.shortcutText(command);
    const float gap = ImGui::GetFontSize();
    const float keysWidth = keys.empty() ? 0.0f : ImGui::CalcTextSize(keys.c_str()).x;
    const float labelWidth = ImGui::CalcTextSize(label.c_str()).x;
    // The keys come first: the label is cut before them when the row is narrow.
    const float x = left + style.FramePadding.x * 0.5f;
    float right = std::min(max.x, contentRight) - style.FramePadding.x * 0.5f;
    // The keys are drawn only when they, a gap and half the label fit, and the label's room then
    // ends before them. On a narrower row the keys are dropped and the label takes the width.
    if (keysWidth > 0.0f && keysWidth + gap + labelWidth * 0.5f < right - x) {
        draw->AddText(ImVec2(right - keysWidth, min.y), faint, keys.c_str());
        right -= keysWidth + gap;
    }
    textAt(draw, x, min.y, right, strong, label);
    // The path starts after the full label width, so it is drawn only when the label was not cut.
    const float pathX = x + labelWidth + gap;
    if (!path.empty() && pathX + ImGui::CalcTextSize(path.c_str()).x <= right)
        draw->AddText(ImVec2(pathX, min.y), faint, path.c_str());
    ImGui::PopID();
    return clicked && available;
}

} // namespace

void drawCommandSearch(CommandSearchState& state, CommandRegistry& registry) {
    if (!state.open)
        return;
    // The popup is opened only in the frame after openCommandSearch, while focusField is still set
    // and the popup is not yet open.
    const bool appearing = state.focusField && !ImGui::IsPopupOpen(kPopupName);
    if (appearing)
        ImGui::OpenPopup(kPopupName);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 room = ui::screenRoom();
    // The width is 34 font sizes, or less on a small screen, so the field and the list keep the
    // padding inside the room.
    const float width = std::min(ImGui::GetFontSize() * 34.0f, room.x - 2.0f * style.WindowPadding.x);
    ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + viewport->WorkSize.x * 0.5f,
                                   viewport->WorkPos.y + std::min(viewport->WorkSize.y * 0.12f, ImGui::GetFontSize() * 4.0f)),
                            ImGuiCond_Appearing, ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), room);
    // BeginPopup returns false once ImGui has closed the popup, so the state is brought in line
    // with it here.
    if (!ImGui::BeginPopup(kPopupName)) {
        state.open = false; // Escape or a click outside closed it
        return;
    }
    ui::keepWindowOnScreen();
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
        state.open = false;
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }

    // The field.
    if (state.focusField) {
        // The keyboard focus goes to the next item, the text field.
        ImGui::SetKeyboardFocusHere();
        state.focusField = false;
    }
    const std::string before = state.query;
    ImGui::SetNextItemWidth(width);
    const bool entered = ImGui::InputTextWithHint(
        "##command-query", "Search commands", &state.query,
        ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackHistory, moveChosen, &state);
    // A changed query ranks a new list, so the choice returns to its first row.
    if (state.query != before) {
        state.chosen = 0;
        state.scrollToChosen = true;
    }
    // The ranking is redone each frame, so availability, current labels and recent commands stay
    // up to date.
    const std::vector<CommandSearchHit> hits = searchCommands(registry, state.query);
    state.chosen = hits.empty() ? 0 : std::clamp(state.chosen, 0, int(hits.size()) - 1);

    // The list: as many rows as fit on the screen, scrolling beyond.
    const float rowHeight = ImGui::GetTextLineHeight() + style.ItemSpacing.y;
    const float footerHeight = ImGui::GetTextLineHeightWithSpacing() * 2.0f;
    const float chrome = 2.0f * style.WindowPadding.y + ImGui::GetFrameHeightWithSpacing() + footerHeight +
                         style.ItemSpacing.y;
    const float listRoom = std::max(room.y - chrome, rowHeight);
    // Between 1 and 12 rows are shown, within the screen's room. For example, 20 hits give 12 rows
    // that scroll, and no hits still give one row's height for the "No command matches" line.
    const float listHeight =
        std::min(std::max(float(std::min<size_t>(hits.size(), 12)), 1.0f) * rowHeight + style.ItemSpacing.y, listRoom);
    const Command* picked = nullptr;
    // NoNavInputs keeps ImGui's keyboard navigation out of the list, so Up and Down act through
    // the field's history callback alone.
    if (ImGui::BeginChild("##command-list", ImVec2(width, listHeight), ImGuiChildFlags_None,
                          ImGuiWindowFlags_NoNavInputs)) {
        if (hits.empty())
            ImGui::TextDisabled("No command matches");
        for (int i = 0; i < int(hits.size()); ++i)
            if (drawRow(hits[size_t(i)], registry, i == state.chosen, state.scrollToChosen && i == state.chosen))
                picked = hits[size_t(i)].command;
        // The scroll to the chosen row happens once, in the frame after a move or a new query.
        state.scrollToChosen = false;
    }
    ImGui::EndChild();

    // What the chosen command does, or why it cannot run now.
    if (!hits.empty()) {
        const CommandSearchHit& chosen = hits[size_t(state.chosen)];
        // The footer shows the chosen command's tooltip, or its reason in the disabled colour when
        // it cannot run.
        const std::string& note = chosen.unavailable.empty() ? chosen.command->tooltip : chosen.unavailable;
        if (!note.empty()) {
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
            if (!chosen.unavailable.empty())
                ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetColorU32(ImGuiCol_TextDisabled));
            ImGui::TextWrapped("%s", note.c_str());
            if (!chosen.unavailable.empty())
                ImGui::PopStyleColor();
            ImGui::PopTextWrapPos();
        }
    }

    // The Enter that the EnterReturnsTrue flag reports picks the chosen row, which the clamp above
    // keeps within the hits.
    if (entered) {
        if (!hits.empty() && hits[size_t(state.chosen)].unavailable.empty())
            picked = hits[size_t(state.chosen)].command;
        else
            state.focusField = true; // Enter on a greyed row: the field keeps the keyboard
    }
    if (picked)
        pick(state, *picked);
    ImGui::EndPopup();
}

bool runPendingCommandSearch(CommandSearchState& state, CommandRegistry& registry, std::string* why) {
    if (why)
        why->clear();
    if (state.pending.empty())
        return false;
    // Moving the id out leaves pending with an unspecified value, and clearing it makes sure the
    // command runs only once.
    const std::string id = std::move(state.pending);
    state.pending.clear();
    return registry.run(id, why);
}

} // namespace orva
