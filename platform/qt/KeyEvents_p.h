#pragma once

// Qt's key events as the core hears keys. Only the Qt backend includes this.

#include "platform/View.h"

class QKeyEvent;

namespace platform {

// The arrows, the page keys, Home, End, Return, Space, Tab and Escape by name, a key that types
// one printable character as that character, a modifier alone as such; Shift apart from Control,
// Alt and Meta (the keypad's own flag is no modifier).
KeyEvent keyEventOf(const QKeyEvent& event);

} // namespace platform
