#pragma once

namespace platform {

// Lets screen readers see views as the platform describes them: labels, hints, roles, and
// containers with elements of their own. Call after the Qt application object exists (it
// installs Qt's own factory, which would otherwise answer first) and before any window is shown.
void installAccessibility();

} // namespace platform
