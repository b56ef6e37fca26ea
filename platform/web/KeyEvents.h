#pragma once

#include "platform/View.h"

#include <emscripten/val.h>

namespace platform {

// A page's keydown event as the core hears keys: the arrows, the page keys, Home, End, Enter (as
// Return), Space, Tab and Escape by name, a key that types one printable character as that
// character, a modifier alone as such; Shift apart from Control, Alt and Meta.
KeyEvent keyEventOf(const emscripten::val& event);

} // namespace platform
