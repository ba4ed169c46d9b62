// The event pump: drains the window system's events once per loop pass,
// translates each and hands it to its owner: window events to the display
// state, input events to the input state, lifecycle and device events and
// the overlay key to graphics. It is the only module that reads the event
// queue.
#pragma once

union SDL_Event;

// Drains the event queue once for this pass (only with a window): refreshes
// the display metrics, starts an input pass, routes every event, reads the
// mouse and ends the pass.
void events_pump();

// Hands one event to its owner.
void events_route(const SDL_Event& event);
