#pragma once

namespace platform {

// Lets screen readers see views as the platform describes them: labels, hints, roles, and
// containers with elements of their own. Call once, before the Qt application object exists.
void installAccessibility();

} // namespace platform
