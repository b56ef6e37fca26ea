#pragma once

#include "platform/View.h"

#include <emscripten/val.h>

namespace platform {

// A page's keydown event as the views hear keys: the arrows, Home, End and Escape by name, a key
// that types one printable character as that character, Shift apart from Control, Alt and Meta.
KeyPress keyPressOf(const emscripten::val& event);

// Whether the event is for a modifier key alone (which does not show where the focus is).
bool isModifierKey(const emscripten::val& event);

} // namespace platform
