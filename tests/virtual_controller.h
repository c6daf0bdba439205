// A game controller for the desktop platform's tests: SDL's virtual
// joystick with every button and axis a game controller has, so that SDL
// maps it as one and the platform opens it when it sees it plugged in.
#pragma once

#include <SDL.h>

// Plugs the controller in; nullptr if SDL cannot make or open it. `index`
// is its device index, for SDL_JoystickDetachVirtual to pull it out.
inline SDL_Joystick* attach_virtual_controller(int& index) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "Virtual Controller";
    index = SDL_JoystickAttachVirtualEx(&desc);
    return index < 0 ? nullptr : SDL_JoystickOpen(index);
}
