#pragma once

#include <linux/input-event-codes.h>

#include <cstdint>

#include "gui/Event.h"

// The front panel's keys, listed once: the name key scripts and the simulator's buttons use, the
// Linux key code, and the event the key makes. F7, F6, F9 and F10 are second codes of the same
// keys (cancel, accept, down, up); the simulator draws no button for them.
struct PanelKey {
    const char* name;
    uint16_t code;
    EventType event;
    int64_t step;  // evStep's direction
    bool button;   // a button of the simulator's panel strip, in this order
};

inline constexpr PanelKey kPanelKeys[] = {
    {"ESC", KEY_ESC, evCancel, 0, true},    {"F7", KEY_F7, evCancel, 0, false},
    {"ENTER", KEY_ENTER, evEnter, 0, true}, {"F6", KEY_F6, evEnter, 0, false},
    {"F1", KEY_F1, evKeyF1, 0, true},       {"F9", KEY_F9, evStep, +1, false},
    {"F10", KEY_F10, evStep, -1, false},    {"UP", KEY_UP, evStep, -1, true},
    {"DOWN", KEY_DOWN, evStep, +1, true},
};
