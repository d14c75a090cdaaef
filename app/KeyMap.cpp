/*
 * Searches kPanelKeys in order, and the first entry with a matching code wins; out is left
 * untouched when nothing matches.
 */
#include "app/KeyMap.h"

#include "app/PanelKeys.h"

bool KeyToEvent(uint16_t code, Event* out) {
    for (const PanelKey& k : kPanelKeys) {
        if (k.code == code) {
            *out = Event(k.event, k.step, 0);
            return true;
        }
    }
    return false;
}
