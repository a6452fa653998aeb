#include "editor/interface_fit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace orva::test {

namespace {

constexpr float kSlack = 0.5f; // pixels: rounding, not clipping

std::string_view visibleLabel(std::string_view label) { return label.substr(0, label.find("##")); }

bool isMenu(const ImGuiWindow* window) {
    return window->Flags & (ImGuiWindowFlags_ChildMenu | ImGuiWindowFlags_Popup | ImGuiWindowFlags_MenuBar);
}

// The part of the window's inner area that shows on screen: inside its parents too for child
// windows, and on the display.
ImRect visibleInner(const ImGuiWindow* window, const ImRect& screen) {
    ImRect rect = window->InnerClipRect;
    // Submenus are child windows of their menu but are not clipped by it.
    for (const ImGuiWindow* w = window;
         (w->Flags & ImGuiWindowFlags_ChildWindow) && !(w->Flags & ImGuiWindowFlags_Popup) && w->ParentWindow;
         w = w->ParentWindow)
        rect.ClipWithFull(w->ParentWindow->InnerClipRect);
    rect.ClipWithFull(screen);
    return rect;
}

// Where an item at `rect` is visible: the menu bar and the title bar have rectangles of their own.
ImRect visibleFor(const ImGuiWindow* window, const ImRect& rect, const ImRect& screen) {
    const ImVec2 centre = rect.GetCenter();
    for (ImRect bar : {window->MenuBarRect(), window->TitleBarRect()})
        if (bar.GetHeight() > 0.0f && bar.Contains(centre)) {
            bar.ClipWithFull(window->Rect());
            bar.ClipWithFull(screen);
            return bar;
        }
    return visibleInner(window, screen);
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string windowName(const ImGuiWindow* window) { return quoted(window->Name); }

// The label, or where an item without one is.
std::string itemName(const UiItem& item) {
    const std::string_view label = visibleLabel(item.label);
    if (!label.empty())
        return quoted(label);
    return "the unlabelled item at (" + std::to_string(int(item.rect.Min.x)) + ", " +
           std::to_string(int(item.rect.Min.y)) + ")-(" + std::to_string(int(item.rect.Max.x)) + ", " +
           std::to_string(int(item.rect.Max.y)) + ")";
}

// [SECTION] Labelled items
void checkItems(const std::vector<UiItem>& items, const ImRect& screen, std::vector<std::string>& problems) {
    const ImGuiStyle& style = ImGui::GetStyle();
    for (const UiItem& item : items) {
        if (item.isWindow || item.id == 0)
            continue;
        ImGuiWindow* window = ImGui::FindWindowByName(item.window.c_str());
        if (!window || !window->Active || window->Hidden)
            continue;
        const std::string_view label = visibleLabel(item.label);
        // Window chrome (resize borders, the title bar) and unlabelled items have nothing to read.
        if (label.empty() || item.labelWidth <= 0.0f)
            continue;
        const ImRect visible = visibleFor(window, item.rect, screen);
        const std::string name = itemName(item);
        // Scrolled out of view: the window scrolls to it (menus and modals only with a scroll bar).
        const bool canScrollY =
            !(window->Flags & ImGuiWindowFlags_NoScrollbar) && (!isMenu(window) || window->ScrollbarY);
        if (canScrollY && (item.rect.Max.y <= visible.Min.y || item.rect.Min.y >= visible.Max.y))
            continue;
        // Selectables and menu items reach half the item spacing beyond what they show.
        const float spread = 0.5f * style.ItemSpacing.y + kSlack;
        if (!canScrollY && (item.rect.Min.y < visible.Min.y - spread || item.rect.Max.y > visible.Max.y + spread)) {
            problems.push_back("in " + windowName(window) + ", " + name + " is cut off at the top or bottom");
            continue;
        }
        // A label beside its frame (fields, combos) makes the whole item wider than the frame.
        const bool beside = item.inputable || item.totalRect.Max.x > item.rect.Max.x + kSlack;
        // Buttons keep their frame padding on both sides; menu rows, check boxes and tree nodes lay
        // their labels out themselves.
        const bool padded = !isMenu(window) && !item.checkable && !item.openable;
        const float needed = item.labelWidth + (padded ? 2.0f * style.FramePadding.x : 0.0f);
        if (!beside && item.rect.GetWidth() + kSlack < needed) {
            problems.push_back("in " + windowName(window) + ", " + name + " needs " + std::to_string(int(needed)) +
                               " px but has " + std::to_string(int(item.rect.GetWidth())) + " px");
            continue;
        }
        float right = std::max(item.rect.Max.x, item.totalRect.Max.x);
        if (item.inputable)
            right = std::max(right, item.rect.Max.x + style.ItemInnerSpacing.x + item.labelWidth);
        if (!window->ScrollbarX && right > visible.Max.x + kSlack)
            problems.push_back("in " + windowName(window) + ", " + name + " reaches " +
                               std::to_string(int(right - visible.Max.x)) + " px past the window's edge");
    }
}

// [SECTION] Plain text, read back from the draw lists
// Each drawn glyph, found by where it sits in the atlas, with the width of a space in its font
// (spaces draw nothing, so a gap of about that width between two glyphs is read as one).
struct BakedGlyph {
    const ImFontGlyph* glyph;
    float spaceAdvance;
    float size; // the font size it was baked at, in pixels
};
using GlyphMap = std::unordered_map<uint64_t, BakedGlyph>;

uint64_t uvKey(ImVec2 uv) {
    return (uint64_t(std::bit_cast<uint32_t>(uv.x)) << 32) | std::bit_cast<uint32_t>(uv.y);
}

GlyphMap glyphsByUv(ImFontAtlas* atlas) {
    GlyphMap map;
    if (!atlas->Builder)
        return map;
    for (int i = 0; i < atlas->Builder->BakedPool.Size; ++i) {
        const ImFontBaked& baked = atlas->Builder->BakedPool[i];
        if (baked.WantDestroy)
            continue;
        float spaceAdvance = 0.25f * baked.Size;
        for (const ImFontGlyph& glyph : baked.Glyphs)
            if (glyph.Codepoint == ' ')
                spaceAdvance = glyph.AdvanceX;
        for (const ImFontGlyph& glyph : baked.Glyphs)
            if (glyph.Visible)
                map.emplace(uvKey(ImVec2(glyph.U0, glyph.V0)), BakedGlyph{&glyph, spaceAdvance, baked.Size});
    }
    return map;
}

struct TextRun {
    std::string text;
    bool clipped = false;
    float top = 0.0f, bottom = 0.0f, right = 0.0f;
    float lineTop = 0.0f; // the top of the line its glyphs sit on, the same for tall and small ones
};

void appendUtf8(std::string& out, unsigned int codepoint) {
    char buffer[5] = {};
    ImTextCharToUtf8(buffer, codepoint);
    out += buffer;
}

// The lines of text a draw list holds, each marked clipped when one of its glyphs reaches past
// the command's clip rectangle or was trimmed to it.
// Only commands drawn with the atlas's current texture are read: when the atlas grows in the middle
// of a frame (glyphs baked at a new size), the text drawn before holds coordinates in the old,
// smaller texture, which would read as other glyphs. The next frame draws it all again.
std::vector<TextRun> textRuns(const ImDrawList& list, const GlyphMap& glyphs, const ImTextureData* atlasTexture,
                              bool clipX, bool clipY) {
    std::vector<TextRun> runs;
    float penEnd = 0.0f; // where the last glyph's advance ended
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback)
            continue;
        if (cmd.TexRef._TexData && cmd.TexRef._TexData != atlasTexture)
            continue;
        const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
        // Glyphs are quads of two triangles; lone triangles (a tree node's arrow) and fans come
        // between them, so the indices are walked a triangle at a time.
        for (unsigned int i = 0, step = 3; i + 6 <= cmd.ElemCount; i += step) {
            const ImDrawIdx* q = idx + i;
            step = 3;
            if (q[1] != q[0] + 1 || q[2] != q[0] + 2 || q[3] != q[0] || q[4] != q[0] + 2 || q[5] != q[0] + 3)
                continue;
            step = 6;
            const ImDrawVert* v = list.VtxBuffer.Data + cmd.VtxOffset + q[0];
            auto found = glyphs.find(uvKey(v[0].uv));
            if (found == glyphs.end() || v[0].uv.x == v[1].uv.x)
                continue;
            const ImFontGlyph& glyph = *found->second.glyph;
            const float spaceAdvance = found->second.spaceAdvance;
            const float x1 = v[0].pos.x, y1 = v[0].pos.y, x2 = v[2].pos.x, y2 = v[2].pos.y;
            const float scale = glyph.X1 > glyph.X0 ? (x2 - x1) / (glyph.X1 - glyph.X0) : 1.0f;
            const float penStart = x1 - glyph.X0 * scale;
            // Glyphs of one line share the line's top, whatever their own height ("." and "P").
            const float lineTop = y1 - glyph.Y0 * scale;
            const bool sameLine = !runs.empty() && std::abs(lineTop - runs.back().lineTop) < 0.5f * found->second.size * scale &&
                                  penStart >= penEnd - kSlack && penStart - penEnd < 4.0f * glyph.AdvanceX * scale;
            if (!sameLine) {
                runs.push_back({});
                runs.back().top = y1;
                runs.back().lineTop = lineTop;
            } else if (penStart - penEnd > 0.5f * spaceAdvance * scale) {
                runs.back().text += ' ';
            }
            penEnd = penStart + glyph.AdvanceX * scale;
            TextRun& run = runs.back();
            appendUtf8(run.text, glyph.Codepoint);
            run.top = std::min(run.top, y1);
            run.bottom = std::max(run.bottom, y2);
            run.right = std::max(run.right, x2);
            const ImVec4& clip = cmd.ClipRect;
            // A glyph cut at its right edge was clipped sideways; one cut at its bottom lies on the
            // lower edge of a window that scrolls it into view.
            const bool trimmedX = v[2].uv.x != glyph.U1;
            const bool trimmedY = v[2].uv.y != glyph.V1;
            // Glyphs wholly past the edge are not drawn at all, so a line that reaches the edge
            // went on beyond it.
            if ((clipX && (x2 > clip.z - 1.0f || trimmedX)) || (clipY && (y2 > clip.w + kSlack || trimmedY)))
                run.clipped = true;
        }
    }
    return runs;
}

// What a person reads in a run: its letters without the icons (the font's private-use glyphs)
// and the blanks around them.
std::string readableText(const std::string& text) {
    std::string out;
    for (const char* p = text.c_str(); *p;) {
        unsigned int codepoint = 0;
        const int length = ImTextCharFromUtf8(&codepoint, p, nullptr);
        if (!(codepoint >= 0xE000 && codepoint <= 0xF8FF))
            out.append(p, size_t(length));
        p += length;
    }
    const size_t first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// A label shortened so far that none of it is left.
bool shortenedToNothing(const std::string& readable) {
    return !readable.empty() && readable.find_first_not_of(".") == std::string::npos;
}

void checkText(const ImGuiContext& g, std::vector<std::string>& problems) {
    const GlyphMap glyphs = glyphsByUv(g.IO.Fonts);
    for (const ImGuiWindow* window : g.Windows) {
        if (!window->Active || window->Hidden || !window->DrawList)
            continue;
        const bool clipX = !window->ScrollbarX;
        const bool clipY = (window->Flags & ImGuiWindowFlags_NoScrollbar) || (isMenu(window) && !window->ScrollbarY);
        for (const TextRun& run : textRuns(*window->DrawList, glyphs, g.IO.Fonts->TexData, clipX, clipY)) {
            if (run.clipped)
                problems.push_back("in " + windowName(window) + ", the text " + quoted(run.text) + " is clipped");
            else if (shortenedToNothing(readableText(run.text)))
                problems.push_back("in " + windowName(window) + ", a label is shortened to nothing: " +
                                   quoted(run.text));
        }
    }
}

// Rows that stand for something named (an object in the Outliner): each row in view shows at least
// part of its name, not only its icons. A name shortened to nothing leaves nothing on the row to
// read, so it is found by what the row lacks.
struct NamedRows {
    const char* window;
    const char* rowLabel; // the label of each row's item
};
constexpr NamedRows kNamedRows[] = {{"Outliner", "##node"}};

void checkNamedRows(const ImGuiContext& g, const std::vector<UiItem>& items, const ImRect& screen,
                    std::vector<std::string>& problems) {
    const GlyphMap glyphs = glyphsByUv(g.IO.Fonts);
    for (const NamedRows& rows : kNamedRows) {
        ImGuiWindow* window = ImGui::FindWindowByName(rows.window);
        if (!window || !window->Active || window->Hidden || !window->DrawList)
            continue;
        const std::vector<TextRun> runs = textRuns(*window->DrawList, glyphs, g.IO.Fonts->TexData, false, false);
        const ImRect visible = visibleInner(window, screen);
        for (const UiItem& item : items) {
            if (item.window != rows.window || item.label != rows.rowLabel || item.isWindow)
                continue;
            if (item.rect.Min.y < visible.Min.y || item.rect.Max.y > visible.Max.y)
                continue; // scrolled out of view, or partly
            std::string shown;
            for (const TextRun& run : runs) {
                const float middle = 0.5f * (run.top + run.bottom);
                if (middle >= item.rect.Min.y && middle <= item.rect.Max.y)
                    shown += readableText(run.text);
            }
            if (shown.empty() || shortenedToNothing(shown))
                problems.push_back("in " + windowName(window) + ", the row at y " + std::to_string(int(item.rect.Min.y)) +
                                   " shows no name" + (shown.empty() ? std::string() : ", only " + quoted(shown)));
        }
    }
}

// [SECTION] Overlaps and windows

// Inside the window's content area or its menu bar, not on its chrome.
bool insideWindow(const ImGuiWindow* window, const ImRect& rect) {
    ImRect area = window->InnerRect;
    area.Expand(kSlack);
    ImRect bar = window->MenuBarRect();
    bar.Expand(kSlack);
    return area.Contains(rect) || (bar.GetHeight() > 0.0f && bar.Contains(rect));
}

void checkOverlaps(const std::vector<UiItem>& items, const ImRect& screen, std::vector<std::string>& problems) {
    for (size_t a = 0; a < items.size(); ++a) {
        const UiItem& first = items[a];
        if (first.isWindow || first.id == 0 || first.rect.GetWidth() <= 0.0f || first.rect.GetHeight() <= 0.0f)
            continue;
        ImGuiWindow* window = ImGui::FindWindowByName(first.window.c_str());
        if (!window || !window->Active)
            continue;
        for (size_t b = a + 1; b < items.size(); ++b) {
            const UiItem& second = items[b];
            if (second.isWindow || second.id == 0 || second.window != first.window || second.id == first.id)
                continue;
            ImRect shared = first.rect;
            shared.ClipWithFull(second.rect);
            shared.ClipWithFull(visibleFor(window, shared, screen));
            if (shared.GetWidth() <= 1.0f || shared.GetHeight() <= 1.0f)
                continue;
            if (first.rect.Contains(second.rect) || second.rect.Contains(first.rect))
                continue;
            // Splitters cross each other; the window's own borders and grips lie on its edge.
            if (visibleLabel(first.label).empty() && visibleLabel(second.label).empty())
                continue;
            if (!insideWindow(window, first.rect) || !insideWindow(window, second.rect))
                continue;
            problems.push_back("in " + windowName(window) + ", " + itemName(first) + " and " + itemName(second) +
                               " overlap");
        }
    }
}

void checkWindows(const ImGuiContext& g, const ImRect& screen, std::vector<std::string>& problems) {
    for (const ImGuiWindow* window : g.Windows) {
        const bool child = (window->Flags & ImGuiWindowFlags_ChildWindow) && !(window->Flags & ImGuiWindowFlags_Popup);
        if (!window->Active || window->Hidden || child || (window->Flags & ImGuiWindowFlags_Tooltip))
            continue;
        if (!screen.Contains(window->Rect()))
            problems.push_back("the window " + windowName(window) + " reaches past the screen");
    }
}

} // namespace

std::vector<std::string> windowText(ImGuiContext* context, const char* name) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    std::vector<std::string> lines;
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    if (window && window->Active && window->DrawList)
        for (const TextRun& run :
             textRuns(*window->DrawList, glyphsByUv(context->IO.Fonts), context->IO.Fonts->TexData, false, false))
            lines.push_back(run.text);
    ImGui::SetCurrentContext(previous);
    return lines;
}

std::vector<std::string> findFitProblems(ImGuiContext* context, const std::vector<UiItem>& items) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    const ImGuiContext& g = *context;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImRect screen(viewport->Pos, ImVec2(viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y));
    std::vector<std::string> problems;
    checkWindows(g, screen, problems);
    checkItems(items, screen, problems);
    checkText(g, problems);
    checkNamedRows(g, items, screen, problems);
    checkOverlaps(items, screen, problems);
    // One line per problem, however many frames or items repeat it.
    std::sort(problems.begin(), problems.end());
    problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
    ImGui::SetCurrentContext(previous);
    return problems;
}

} // namespace orva::test
