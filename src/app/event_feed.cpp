#include "app/event_feed.h"

#include <backends/imgui_impl_sdl3.h>

namespace orva {

namespace {

// The window whose text input stays on, and the backend's own handler that keepTextInputOn wraps.
SDL_Window* gTextWindow = nullptr;
void (*gBackendSetImeData)(ImGuiContext*, ImGuiViewport*, ImGuiPlatformImeData*) = nullptr;

void setImeDataKeepingTextInput(ImGuiContext* context, ImGuiViewport* viewport, ImGuiPlatformImeData* data) {
    if (gBackendSetImeData)
        gBackendSetImeData(context, viewport, data);
    if (gTextWindow && !SDL_TextInputActive(gTextWindow))
        SDL_StartTextInput(gTextWindow);
}

// ImGui's number of an SDL mouse button, as the SDL3 backend maps it; -1 for none.
int imguiButton(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return ImGuiMouseButton_Left;
    case SDL_BUTTON_RIGHT: return ImGuiMouseButton_Right;
    case SDL_BUTTON_MIDDLE: return ImGuiMouseButton_Middle;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

} // namespace

void EventFeed::keepTextInputOn(SDL_Window* window) {
    ImGuiPlatformIO& platform = ImGui::GetPlatformIO();
    if (platform.Platform_SetImeDataFn != setImeDataKeepingTextInput) {
        gBackendSetImeData = platform.Platform_SetImeDataFn;
        platform.Platform_SetImeDataFn = setImeDataKeepingTextInput;
    }
    gTextWindow = window;
    if (window && !SDL_TextInputActive(window))
        SDL_StartTextInput(window);
}

void EventFeed::push(const SDL_Event& event) {
    if (event.type == SDL_EVENT_POLL_SENTINEL)
        return; // SDL's own marker, no input
    Queued queued;
    queued.event = event;
    if (event.type == SDL_EVENT_TEXT_INPUT && event.text.text)
        queued.text = event.text.text;
    else if ((event.type == SDL_EVENT_DROP_FILE || event.type == SDL_EVENT_DROP_TEXT) && event.drop.data)
        queued.text = event.drop.data;
    // Nothing keeps SDL's own copy of other strings (the drop's source, an editing text): no one reads them.
    if (event.type == SDL_EVENT_DROP_FILE || event.type == SDL_EVENT_DROP_TEXT || event.type == SDL_EVENT_DROP_BEGIN ||
        event.type == SDL_EVENT_DROP_COMPLETE || event.type == SDL_EVENT_DROP_POSITION)
        queued.event.drop.source = nullptr;
    queue_.push_back(std::move(queued));
}

bool EventFeed::pumpPlatform() {
    SDL_PumpEvents();
    bool any = false;
    SDL_Event event{};
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_EVENT_FIRST, SDL_EVENT_LAST) == 1) {
        push(event);
        any = true;
    }
    return any;
}

void EventFeed::handOver(Queued& queued) {
    SDL_Event& e = queued.event;
    if (e.type == SDL_EVENT_TEXT_INPUT)
        e.text.text = queued.text.c_str();
    else if ((e.type == SDL_EVENT_DROP_FILE || e.type == SDL_EVENT_DROP_TEXT) && e.drop.data)
        e.drop.data = queued.text.c_str();
    ImGui_ImplSDL3_ProcessEvent(&e);
    if (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
        const int button = imguiButton(e.button.button);
        if (button >= 0 && button < ImGuiMouseButton_COUNT) {
            std::deque<int>& counts = clicks_[size_t(button)];
            counts.push_back(e.button.clicks);
            // A press ImGui never took (it saw the button down already) must not shift the rest.
            while (counts.size() > 4)
                counts.pop_front();
        }
    }
}

bool EventFeed::deliver(bool holdKeyboard, const std::function<void(const SDL_Event&)>& seen) {
    // A panel that asked for the keyboard in every frame would hold it for ever: a few frames at
    // most, then the keys go on.
    constexpr int kMostHeldFrames = 4;
    bool any = false;
    bool held = false;
    while (!queue_.empty()) {
        Queued& next = queue_.front();
        const bool key = isKey(next.event);
        if (holdKeyboard && heldFrames_ < kMostHeldFrames && (key || next.event.type == SDL_EVENT_TEXT_INPUT)) {
            held = true;
            break;
        }
        handOver(next);
        if (seen)
            seen(next.event);
        any = true;
        queue_.pop_front();
        if (key)
            break;
    }
    heldFrames_ = held ? heldFrames_ + 1 : 0;
    return any;
}

void EventFeed::afterNewFrame() {
    ImGuiIO& io = ImGui::GetIO();
    for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) {
        std::deque<int>& counts = clicks_[size_t(b)];
        if (!io.MouseClicked[b] || counts.empty())
            continue;
        const int count = counts.front() > 0 ? counts.front() : 1;
        counts.pop_front();
        io.MouseClickedCount[b] = ImU16(count);
        io.MouseClickedLastCount[b] = ImU16(count);
        io.MouseDoubleClicked[b] = count == 2;
    }
}

} // namespace orva
