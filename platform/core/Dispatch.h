#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The one way into the program's own code from an event: control actions, delegate calls,
// timers and delayed messages all come through here. An error that escapes the work is reported
// (on stderr, and to whatever the running application shows it with) and goes no further, so it
// never runs out through Qt's event handling; the event is then over and the program goes on.
void dispatch(std::string_view what, const std::function<void()>& work);

// Where reports go besides stderr; the application shows them on its screen. Returns the one
// it replaces. An empty function reports to stderr only.
using UnexpectedErrorHandler = std::function<void(const std::string& message)>;
UnexpectedErrorHandler setUnexpectedErrorHandler(UnexpectedErrorHandler handler);

} // namespace platform
