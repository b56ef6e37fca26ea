/*
 * Ends the base-class fallback of PLATFORM_BINDINGS: an outlet name that no table knows gets false
 * here.
 */
#include "Object.h"

namespace platform {

bool Object::setOutlet(std::string_view, Object*) { return false; }

// Overrides append their own names to this empty list.
std::vector<std::string> Object::unconnectedOutlets() const { return {}; }

bool Object::respondsToAction(std::string_view) const { return false; }

bool Object::performAction(std::string_view, Object*) { return false; }

Application* Object::application() const { return m_application; }

} // namespace platform
