// Floor 5 of the front end, the actions: whatever the person at the controls
// asks of the emulator itself (pause, one frame, reset, screenshot, save
// and load states, slots, volume, another ROM image, a cartridge in or out,
// the trail), one table that maps each kind onto its handler, defined here
// beside it. The platforms' requests are actions (the loop takes them,
// frontend/loop.h); an adapter without a platform queue (the libretro
// core's reset) calls core_act directly. The handlers change the session
// (frontend/core.h) and the machine through the floors below.
#pragma once

#include "frontend/core.h"
#include "platform/platform.h"

using core_action = platform_request;
using core_action_kind = platform_request_kind;

// Carries out one action; false when the table has no entry for its kind.
bool core_act(const core_action& action);

// The action's name as messages and the help name it ("pause", "reset", ...).
const char* core_action_name(core_action_kind kind);
