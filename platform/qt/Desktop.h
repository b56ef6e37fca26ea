#pragma once

#include <string>

namespace platform {

// Tells the desktop which program this is: its version, the desktop file name that ties its
// windows to its menu entry, and the window icon. The icon is looked for where the installed
// layout puts it, share/icons/hicolor next to the resource directory share/sweepgraph (the build
// folder mirrors that), and else in the icon theme.
void identifyToDesktop(const std::string& resourcePath);

} // namespace platform
