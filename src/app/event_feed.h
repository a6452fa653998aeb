#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>

#include <SDL3/SDL.h>
#include <imgui.h>

// How the platform's input reaches ImGui, frame by frame, whatever a frame costs.
//
// Every key, character, click and move is handed over once and in the order it came; none is
// dropped or merged. A frame takes at most one key press or release: ImGui hands the events of
// different keys to the same frame, so a chord released quickly (Ctrl up right after Q down) would
// reach one frame as Q without Ctrl. While the keyboard's owner is changing (a dialog opening, a
// field taking the focus) key and character events wait, so what was typed after the dialog was
// asked for reaches its field and not the frame before it appeared. Double clicks are the
// platform's: ImGui's own count compares frame times, and on slow frames the second press of a
// double click reaches a frame long after the first.
namespace orva {

class EventFeed {
public:
    // Takes an event from SDL's queue (or a test's): its text (typed, dropped) is copied, as SDL
    // frees its own at a later pump.
    void push(const SDL_Event& event);
    // Everything SDL has queued, pushed in order; true when there was any.
    bool pumpPlatform();
    bool pending() const { return !queue_.empty(); }

    // Hands the waiting events to ImGui until one key press or release has gone, or until a key
    // or character meets `holdKeyboard` (it then waits, and so does what came after it). `seen`
    // runs for each event handed over (drops, quit). True when any event was handed over.
    bool deliver(bool holdKeyboard, const std::function<void(const SDL_Event&)>& seen);

    // After ImGui::NewFrame: each press ImGui took in this frame gets the platform's click count.
    void afterNewFrame();

    // SDL's text input stays on for the whole session (ImGui's backend stops it whenever no field is
    // active, and characters typed then never exist). Call once after the backend is set up.
    static void keepTextInputOn(SDL_Window* window);

private:
    struct Queued {
        SDL_Event event{};
        std::string text; // a text or drop event's characters; the event points here when handed over
    };
    static bool isKey(const SDL_Event& e) { return e.type == SDL_EVENT_KEY_DOWN || e.type == SDL_EVENT_KEY_UP; }
    void handOver(Queued& queued);

    std::deque<Queued> queue_;
    int heldFrames_ = 0; // frames in a row the keyboard waited
    // Per ImGui mouse button, the platform's counts of the presses handed over that ImGui has not
    // taken yet (ImGui takes one press of a button per frame).
    std::array<std::deque<int>, ImGuiMouseButton_COUNT> clicks_{};
};

} // namespace orva
